#include "Panels/QuickAddPanel.h"
#include "Panels/QuickAddText.h"
#include "Panels/QuickAddView.h"
#include "Panels/QuickAddWindow.h"

#include "LibraryFixture.h"
#include "UI/AppearanceSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QPaintEngine>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QFrame>
#include <QWindow>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A paint device that keeps the texts drawn on it, in order: what a control shows, read without
// guessing at pixels.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size)
        : m_size(size)
    {
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }
    QStringList texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
        Type type() const override { return User; }
        QStringList texts;
    };

    QSize m_size;
    mutable Engine m_engine;
};

class QuickAddTest : public LibraryFixture
{
protected:
    QuickAddTest()
        : appearance(defaults())
    {
    }

    std::unique_ptr<QuickAddView> makeForm(const QString &text = QStringLiteral("Kind regards,\nAda"))
    {
        return std::make_unique<QuickAddView>(
            store, loc, appearance, text, [this] { ++closes; }, [this](const Snippet &snippet) { added.append(snippet); });
    }

    static QLineEdit *abbreviation(QuickAddView &form) { return form.findChild<QLineEdit *>(QStringLiteral("abbreviation")); }
    static QComboBox *groups(QuickAddView &form) { return form.findChild<QComboBox *>(QStringLiteral("group")); }
    static QPushButton *addButton(QuickAddView &form) { return form.findChild<QPushButton *>(QStringLiteral("add")); }
    static QString prefixShown(QuickAddView &form)
    {
        return form.findChild<QLabel *>(QStringLiteral("prefix"))->text();
    }

    // Picks the group at `index` of the picker as the user would.
    static void choose(QuickAddView &form, int index)
    {
        groups(form)->setCurrentIndex(index);
        Q_EMIT groups(form)->activated(index);
    }

    AppearanceSettings appearance;
    int closes = 0;
    QList<Snippet> added;
};

TEST_F(QuickAddTest, AbbreviationLosesItsWhitespaceAndTheTypedPrefixOnce)
{
    store.setGroups({named(QStringLiteral("Work"), {})});
    auto form = makeForm();
    const struct {
        const char *typed;
        const char *expected;
    } cases[] = {
        {" s i\ng\t", "sig"},
        {"\\sig", "sig"},
        {"\\\\sig", "\\sig"},
        {"si\\g", "si\\g"},
        {" \\ sig", "sig"},
        {"\u00a0sig\u2003", "sig"},
    };
    for (const auto &c : cases) {
        abbreviation(*form)->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(form->trimmed(), QString::fromUtf8(c.expected)) << c.typed;
    }
}

TEST_F(QuickAddTest, ChoosingAnotherGroupRecomputesPrefixAndTakenTrigger)
{
    store.setGroups({named(QStringLiteral("Own prefix"), {}, true, QStringLiteral(";")),
                     named(QStringLiteral("Library prefix"), {modified(QStringLiteral("sig"), 1, {}, QStringLiteral("Signature"))})});
    auto form = makeForm();
    EXPECT_EQ(groups(*form)->count(), 3);
    EXPECT_EQ(groups(*form)->currentText(), QStringLiteral("Own prefix"));
    EXPECT_EQ(prefixShown(*form), QStringLiteral(";"));

    abbreviation(*form)->setText(QStringLiteral("sig"));
    EXPECT_EQ(form->taken(), std::nullopt);
    EXPECT_TRUE(addButton(*form)->isEnabled());

    choose(*form, 1);
    EXPECT_EQ(prefixShown(*form), QStringLiteral("\\"));
    ASSERT_TRUE(form->taken().has_value());
    EXPECT_EQ(form->taken()->snippet.abbreviation, QStringLiteral("sig"));
    EXPECT_FALSE(form->findChild<QWidget *>(QStringLiteral("takenNotice"))->isHidden());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("takenText"))->text(),
              QStringLiteral("\\sig already triggers \u201cSignature\u201d"));
    EXPECT_FALSE(addButton(*form)->isEnabled());
}

TEST_F(QuickAddTest, TriggerOfADisabledSnippetCountsAsTaken)
{
    store.setGroups({named(QStringLiteral("Off"), {modified(QStringLiteral("sig"), 1, {Fixtures::Disabled})}, false)});
    auto form = makeForm();
    abbreviation(*form)->setText(QStringLiteral("sig"));
    EXPECT_TRUE(form->taken().has_value());
    EXPECT_FALSE(form->canAdd());
}

TEST_F(QuickAddTest, AddNeedsAnAbbreviationAndAnyText)
{
    store.setGroups({named(QStringLiteral("Work"), {})});
    auto form = makeForm(QString());
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("content"));
    EXPECT_FALSE(form->canAdd());
    abbreviation(*form)->setText(QStringLiteral("  \\ "));
    text->setPlainText(QStringLiteral("x"));
    EXPECT_FALSE(form->canAdd()) << "only the prefix and blanks";
    abbreviation(*form)->setText(QStringLiteral("x"));
    text->setPlainText(QStringLiteral("   "));
    EXPECT_TRUE(form->canAdd()) << "a text of blanks is still text";
    EXPECT_TRUE(addButton(*form)->isEnabled());
}

TEST_F(QuickAddTest, AddStoresTheSnippetAsTypedThenReportsAndCloses)
{
    store.setGroups({named(QStringLiteral("Work"), {}), named(QStringLiteral("Home"), {})});
    auto form = makeForm(QStringLiteral("  Kind regards,\nAda\n"));
    choose(*form, 1);
    abbreviation(*form)->setText(QStringLiteral("\\kr"));
    form->findChild<QLineEdit *>(QStringLiteral("label"))->setText(QStringLiteral("  Regards \t"));
    QTest::keyClick(abbreviation(*form), Qt::Key_Return);

    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(closes, 1);
    const Snippet &snippet = added.first();
    EXPECT_EQ(store.groups().at(1).snippets, QList<Snippet>{snippet});
    EXPECT_TRUE(store.groups().at(0).snippets.isEmpty());
    EXPECT_EQ(snippet.abbreviation, QStringLiteral("kr"));
    EXPECT_EQ(snippet.label, QStringLiteral("Regards"));
    EXPECT_EQ(snippet.content, QStringLiteral("  Kind regards,\nAda\n"));
    EXPECT_TRUE(snippet.caseSensitive);
    EXPECT_FALSE(snippet.adaptCase);
    EXPECT_TRUE(snippet.enabled);
    EXPECT_FALSE(snippet.id.isNull());
    EXPECT_EQ(snippet.createdAt, snippet.modifiedAt);
    EXPECT_LE(std::abs(snippet.createdAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
}

// The hint says Return adds: so it does on the closed group pop-up, with either Return key.
TEST_F(QuickAddTest, ReturnOnTheGroupPopUpAdds)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        store.setGroups({named(QStringLiteral("Work"), {}), named(QStringLiteral("Home"), {})});
        added.clear();
        auto form = makeForm();
        abbreviation(*form)->setText(QStringLiteral("kr"));
        choose(*form, 1);
        QTest::keyClick(groups(*form), key);
        ASSERT_EQ(added.size(), 1) << key;
        EXPECT_EQ(store.groups().at(1).snippets.value(0).abbreviation, QStringLiteral("kr")) << key;
    }
}

// Return presses the button the keyboard is on: on Cancel it closes and adds nothing.
TEST_F(QuickAddTest, ReturnOnAButtonPressesThatButton)
{
    const struct {
        const char *button;
        int added;
    } cases[] = {{"cancel", 0}, {"add", 1}};
    for (const auto &c : cases) {
        store.setGroups({named(QStringLiteral("Work"), {})});
        added.clear();
        closes = 0;
        auto form = makeForm();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        abbreviation(*form)->setText(QStringLiteral("kr"));
        auto *button = form->findChild<QPushButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(added.size(), c.added) << c.button;
        EXPECT_EQ(closes, 1) << c.button;
    }
}

TEST_F(QuickAddTest, NewGroupChoiceMakesAQuickAddGroupEvenWhenOneExists)
{
    store.setGroups({named(QStringLiteral("Quick Add"), {})});
    auto form = makeForm();
    choose(*form, 1);
    EXPECT_EQ(form->groupID(), std::nullopt);
    abbreviation(*form)->setText(QStringLiteral("kr"));
    form->add();
    ASSERT_EQ(store.groups().size(), 2);
    EXPECT_EQ(store.groups().at(1).name, QStringLiteral("Quick Add"));
    EXPECT_EQ(store.groups().at(1).snippets.size(), 1);
}

TEST_F(QuickAddTest, EmptyLibraryOffersOnlyANewGroup)
{
    auto form = makeForm();
    ASSERT_EQ(groups(*form)->count(), 1);
    EXPECT_EQ(groups(*form)->currentText(), QStringLiteral("New Group"));
    abbreviation(*form)->setText(QStringLiteral("kr"));
    form->add();
    ASSERT_EQ(store.groups().size(), 1);
    EXPECT_EQ(store.groups().first().name, QStringLiteral("Quick Add"));
    EXPECT_EQ(store.groups().first().snippets.first().abbreviation, QStringLiteral("kr"));
}

TEST_F(QuickAddTest, RefusedAddChangesNothingAndSaysSo)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("kr"), 1)})});
    const QList<SnippetGroup> before = store.groups();
    auto form = makeForm();
    QSignalSpy refused(form.get(), &QuickAddView::refused);
    abbreviation(*form)->setText(QStringLiteral("kr"));
    QTest::keyClick(abbreviation(*form), Qt::Key_Return);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(store.groups(), before);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(QuickAddTest, GroupRemovedWhileTheFormIsOpenIsMadeAgainForTheSnippet)
{
    store.setGroups({named(QStringLiteral("Work"), {}), named(QStringLiteral("Home"), {modified(QStringLiteral("h"), 1)})});
    auto form = makeForm();
    abbreviation(*form)->setText(QStringLiteral("kr"));
    store.removeGroup(store.groups().first().id);
    ASSERT_EQ(store.groups().size(), 1);

    form->add();
    ASSERT_EQ(added.size(), 1);
    ASSERT_EQ(store.groups().size(), 2);
    EXPECT_EQ(store.groups().at(1).name, QStringLiteral("Work"));
    EXPECT_EQ(store.groups().at(1).snippets, QList<Snippet>{added.first()});
}

TEST_F(QuickAddTest, UnreadableLibraryTakesNoSnippet)
{
    const QString unreadable = folder.filePath(QStringLiteral("unreadable.json"));
    QFile file(unreadable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    Store readOnly(unreadable, defaults());
    ASSERT_TRUE(readOnly.isReadOnlyUntilRecovered());

    QuickAddView form(readOnly, loc, appearance, QStringLiteral("text"), [] {}, [](const Snippet &) {});
    abbreviation(form)->setText(QStringLiteral("kr"));
    EXPECT_FALSE(form.canAdd());
    form.add();
    EXPECT_TRUE(readOnly.groups().isEmpty());
}

TEST_F(QuickAddTest, EscapeCancels)
{
    store.setGroups({named(QStringLiteral("Work"), {})});
    auto form = makeForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::keyClick(abbreviation(*form), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(QuickAddTest, PresentingAgainClosesTheOpenPanel)
{
    QPointer<QWidget> first = QuickAddPanel::present(QStringLiteral("one"), store, loc, appearance, [](const Snippet &) {});
    EXPECT_EQ(QuickAddPanel::window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->objectName(), QStringLiteral("ortixapp.quickAddToolbar"));

    QPointer<QWidget> second = QuickAddPanel::present(QStringLiteral("two"), store, loc, appearance, [](const Snippet &) {});
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(QuickAddPanel::window(), second);
    auto *text = second->findChild<QPlainTextEdit *>(QStringLiteral("content"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("two"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return second->findChild<QLineEdit *>(QStringLiteral("abbreviation"))->hasFocus(); }, 1000))
        << "the abbreviation takes the focus";
    second->close();
    EXPECT_EQ(QuickAddPanel::window(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

} // namespace

namespace {

TEST(QuickAddTextTest, LongTextsAreShownAsAnExcerptAndHugeOnesRefused)
{
    const QString longLine(QuickAddText::longestEditableLine + 1, u'x');
    const QString manyShortLines = QString(QStringLiteral("a short line\n")).repeated(5'000);
    const struct {
        const char *what;
        QString text;
        bool editable;
    } cases[] = {
        {"a line at the limit", QString(QuickAddText::longestEditableLine, u'x'), true},
        {"one line past it", longLine, false},
        {"a long line after short ones", QStringLiteral("hello\n") + longLine, false},
        {"a long line before a CR LF", longLine + QStringLiteral("\r\nend"), false},
        {"many short lines", manyShortLines, true},
        {"past the editable length", QString(QStringLiteral("a short line\n")).repeated(10'000), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuickAddText::isEditable(c.text), c.editable) << c.what;

    // The cap counts bytes of UTF-8: three-byte characters reach it at a third of the length.
    const qsizetype cap = QuickAddText::maximumBytes;
    EXPECT_FALSE(QuickAddText::isTooLong(QString(cap, u'a')));
    EXPECT_TRUE(QuickAddText::isTooLong(QString(cap + 1, u'a')));
    EXPECT_FALSE(QuickAddText::isTooLong(QString(cap / 3, u'\u20ac')));
    EXPECT_TRUE(QuickAddText::isTooLong(QString(cap / 3 + 1, u'\u20ac')));

    // An excerpt never ends in half of a pair.
    QString emoji;
    for (int i = 0; i < QuickAddText::excerptLength; ++i)
        emoji += QStringLiteral("\U0001F600");
    const QString cut = QuickAddText::excerpt(emoji);
    EXPECT_LE(cut.size(), QuickAddText::excerptLength);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    EXPECT_EQ(QuickAddText::excerpt(QStringLiteral("short")), QStringLiteral("short"));
}

TEST_F(QuickAddTest, OneLongLineIsShownAsAnExcerptAndAddedWhole)
{
    // Laying out one megabyte on a single line took a minute and a half; the form now lays out
    // only the beginning.
    store.setGroups({named(QStringLiteral("Work"), {})});
    const QString text = QString(QStringLiteral("0123456789abcdef")).repeated(64 * 1024);
    auto form = makeForm(text);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    auto *editor = form->findChild<QPlainTextEdit *>(QStringLiteral("content"));
    EXPECT_TRUE(form->showsExcerpt());
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_LE(editor->toPlainText().size(), QuickAddText::excerptLength + 1);
    auto *notice = form->findChild<QLabel *>(QStringLiteral("notice"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), loc.localized(QStringLiteral("quickAdd.excerpt")));

    QTest::keyClicks(abbreviation(*form), QStringLiteral("long"));
    QTest::keyClick(abbreviation(*form), Qt::Key_Return);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().content, text);
    EXPECT_EQ(store.groups().first().snippets.first().content.size(), text.size());
}

TEST_F(QuickAddTest, TextBeyondTheCapIsRefusedAndNothingKept)
{
    store.setGroups({named(QStringLiteral("Work"), {})});
    auto form = makeForm(QString(QuickAddText::maximumBytes + 1, u'x'));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *editor = form->findChild<QPlainTextEdit *>(QStringLiteral("content"));
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_TRUE(form->content().isEmpty());
    auto *notice = form->findChild<QLabel *>(QStringLiteral("notice"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("4 MB"))) << notice->text().toStdString();

    QTest::keyClicks(abbreviation(*form), QStringLiteral("big"));
    EXPECT_FALSE(form->canAdd());
    QTest::keyClick(abbreviation(*form), Qt::Key_Return);
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(store.groups().first().snippets.isEmpty());
}

// From the expansion a keyboard user reaches the group, Cancel and Add as from every other field;
// a tab is typed with Ctrl+Tab. The keys go to the window and Qt routes them.
TEST_F(QuickAddTest, TabLeavesTheContentForTheButtonsAndControlTabTypesATab)
{
    store.setGroups({named(QStringLiteral("Work"), {})});
    QWidget *window = QuickAddPanel::present(QStringLiteral("a"), store, loc, appearance, [](const Snippet &) {});
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A trigger, so that Add can be pressed and is on the way.
    window->findChild<QLineEdit *>(QStringLiteral("abbreviation"))->setText(QStringLiteral("kr"));
    auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("content"));
    text->setFocus(Qt::OtherFocusReason);
    text->moveCursor(QTextCursor::End);
    const auto focused = [] {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName().toStdString() : std::string();
    };

    QTest::keyClick(window->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(window->windowHandle(), Qt::Key_B);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("a\tb"));
    EXPECT_EQ(focused(), "content");

    for (const char *next : {"group", "cancel", "add"}) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
    }
    for (const char *previous : {"cancel", "group", "content"}) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), previous);
    }
    EXPECT_EQ(text->toPlainText(), QStringLiteral("a\tb")) << "no key typed into the snippet";
    window->close();
}

// The panel opens on its heading: the close button stands beside the title, not in a band above.
TEST_F(QuickAddTest, TheCloseButtonStandsBesideTheTitle)
{
    store.setGroups({named(QStringLiteral("Work"), {})});
    QWidget *window = QuickAddPanel::present(QString(), store, loc, appearance, [](const Snippet &) {});
    auto *close = window->findChild<QToolButton *>(QStringLiteral("close"));
    auto *heading = window->findChild<QLabel *>(QStringLiteral("heading"));
    ASSERT_TRUE(close && heading);
    const QRect closeArea(close->mapTo(window, QPoint()), close->size());
    const QRect headingArea(heading->mapTo(window, QPoint()), heading->size());
    EXPECT_LE(closeArea.top(), headingArea.bottom());
    EXPECT_GE(closeArea.bottom(), headingArea.top());
    EXPECT_LT(headingArea.top(), 24) << "the heading starts at the top of the panel";
    close->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
}

TEST_F(QuickAddTest, HeldModifiersNoticeShowsOverAnEmptyContent)
{
    store.setGroups({named(QStringLiteral("Work"), {})});
    QWidget *window = QuickAddPanel::present(QString(), store, loc, appearance, [](const Snippet &) {});
    const int before = window->height();
    QuickAddPanel::setNotice(loc.localized(QStringLiteral("quickAdd.modifiersHeld")));
    auto *notice = window->findChild<QLabel *>(QStringLiteral("notice"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), loc.localized(QStringLiteral("quickAdd.modifiersHeld")));
    EXPECT_GT(window->height(), before) << "the panel grows to hold the notice";
    EXPECT_TRUE(window->findChild<QPlainTextEdit *>(QStringLiteral("content"))->toPlainText().isEmpty());
    window->close();
}

// A group name longer than the pop-up button ends in an ellipsis within the button, never cut
// off in the middle of a letter; the list that opens from it still names the group in full.
TEST_F(QuickAddTest, ALongGroupNameEndsInAnEllipsisOnThePopUpButton)
{
    const QString longName =
        QStringLiteral("Kundenkorrespondenz und Angebotsvorlagen für das Quartalsgeschäft 2027");
    store.setGroups({named(longName, {})});
    QuickAddWindow window(store, loc, appearance, QStringLiteral("Kind regards"), [](const Snippet &) {}, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QComboBox *picker = groups(*window.form());
    ASSERT_EQ(picker->currentText(), longName);

    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.currentText = picker->currentText();
    option.editable = false;
    const QRect field = picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker);
    TextRecorder recorder(picker->size());
    {
        QPainter painter(&recorder);
        picker->style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, picker);
    }
    // A run in another font (a fallback for one glyph) comes as a text of its own.
    const QString shown = recorder.texts().join(QString());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(longName.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LE(picker->fontMetrics().horizontalAdvance(shown), field.width()) << shown.toStdString();
    EXPECT_EQ(picker->itemText(0), longName);
}

} // namespace
