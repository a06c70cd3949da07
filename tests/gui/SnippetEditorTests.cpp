#include "LibraryPageFixture.h"
#include "ReadableContrast.h"

#include "Library/FillInForm.h"
#include "Library/InsertBar.h"
#include "Library/KeyRecorder.h"
#include "Library/PreviewText.h"
#include "Library/SnippetEditor.h"
#include "Library/TextAreaLoader.h"
#include "Panels/QuickAddText.h"
#include "UI/ApplicationAppearance.h"
#include "UI/InkToggle.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class SnippetEditorTest : public LibraryPageFixture
{
protected:
    std::unique_ptr<SnippetEditor> open(const Snippet &snippet, const QString &prefix = QStringLiteral("\\"))
    {
        auto editor = std::make_unique<SnippetEditor>(store, loc, appearance, snippet, false,
                                                      [this](const Snippet &changed) { changes.append(changed); });
        editor->setInputs(prefix, {}, {});
        editor->resize(640, 900);
        editor->show();
        return editor;
    }

    static Snippet withContent(const QString &content)
    {
        Snippet snippet = modified(QStringLiteral("sig"), 1);
        snippet.content = content;
        return snippet;
    }

    static void typeAtEnd(SnippetEditor &editor, const QString &text)
    {
        editor.textArea()->setFocus();
        editor.textArea()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor.textArea(), text);
    }

    static void trigger(QMenu *menu, const QString &objectName)
    {
        Q_EMIT menu->aboutToShow();
        QAction *action = menu->findChild<QAction *>(objectName);
        ASSERT_NE(action, nullptr) << objectName.toStdString();
        action->trigger();
    }

    QList<Snippet> changes;
};

// A content of up to about a megabyte is edited in full. A longer one, or one with a line too long
// to lay out at once, opens as a read-only excerpt, and every other edit keeps it whole. The
// preview renders the head of any content.
TEST_F(SnippetEditorTest, ALongContentIsEditedInFullUpToTheLimitAndKeptWholeBeyond)
{
    const QString line = QStringLiteral("lorem ipsum dolor sit amet consectetur\n");
    QString withinLimit;
    while (withinLimit.size() + line.size() <= SnippetEditor::editableLength)
        withinLimit += line;
    const struct {
        const char *name;
        QString content;
        bool excerpt;
    } cases[] = {
        {"a megabyte in lines", withinLimit, false},
        {"past the limit", withinLimit + line, true},
        {"one line too long", QString(SnippetEditor::longestEditableLine + 1, u'a'), true},
    };
    for (const auto &c : cases) {
        changes.clear();
        auto editor = open(withContent(c.content));
        EXPECT_EQ(editor->displayText(), c.content) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->textLoader()->isLoading(); })) << c.name;
        EXPECT_EQ(editor->showsExcerpt(), c.excerpt) << c.name;
        EXPECT_EQ(editor->textArea()->isReadOnly(), c.excerpt) << c.name;
        EXPECT_EQ(editor->excerptNotice()->isVisible(), c.excerpt) << c.name;
        EXPECT_EQ(editor->insertBar()->isEnabled(), !c.excerpt) << c.name;
        EXPECT_EQ(editor->displayText(), c.content) << c.name;
        EXPECT_LE(editor->preview()->text().size(), SnippetEditor::previewLength + 1) << c.name;
        if (c.excerpt)
            EXPECT_LE(editor->textArea()->toPlainText().size(), QuickAddText::excerptLength + 1) << c.name;
        else
            EXPECT_EQ(editor->textArea()->toPlainText(), c.content) << c.name;

        typeAtEnd(*editor, QStringLiteral("!"));
        const QString typed = c.excerpt ? c.content : c.content + u'!';
        editor->labelField()->setText(QStringLiteral("Long"));
        ASSERT_FALSE(changes.isEmpty()) << c.name;
        EXPECT_EQ(changes.last().label, QStringLiteral("Long")) << c.name;
        EXPECT_TRUE(changes.last().content == typed) << c.name;
    }
}

// A long content's text area fills beside the main thread. What reaches the area before it is
// full (a key, a paste, a click) waits for it and is kept where the caret is; nothing that
// arrives meanwhile is taken for an edit, and choosing another snippet drops the unfinished one.
TEST_F(SnippetEditorTest, ALongContentStillFillingTakesTheFirstKeyAtTheCaret)
{
    QString content;
    while (content.size() < TextAreaLoader::backgroundLength * 4)
        content += QStringLiteral("lorem ipsum dolor sit amet consectetur\n");
    auto editor = open(withContent(content));
    ASSERT_TRUE(editor->textLoader()->isLoading());
    EXPECT_TRUE(editor->textArea()->isReadOnly());
    EXPECT_EQ(editor->displayText(), content);
    EXPECT_TRUE(changes.isEmpty());

    editor->textArea()->setFocus();
    QTest::keyClicks(editor->textArea(), QStringLiteral("!"));
    EXPECT_FALSE(editor->textLoader()->isLoading());
    EXPECT_FALSE(editor->textArea()->isReadOnly());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.last().content == u'!' + content);
    EXPECT_TRUE(editor->textArea()->toPlainText() == u'!' + content);
    ASSERT_TRUE(editor->textArea()->document()->isUndoAvailable());
    editor->textArea()->undo();
    EXPECT_TRUE(editor->textArea()->toPlainText() == content) << "the undo takes back the key, not the text";
    EXPECT_FALSE(editor->textArea()->document()->isUndoAvailable());

    // Another snippet chosen before the long one is in: the long one never shows up.
    changes.clear();
    editor->load(withContent(content + u'?'), false);
    ASSERT_TRUE(editor->textLoader()->isLoading());
    Snippet small = withContent(QStringLiteral("short"));
    small.id = QUuid::createUuid();
    editor->load(small, false);
    EXPECT_FALSE(editor->textLoader()->isLoading());
    QTest::qWait(200);
    EXPECT_EQ(editor->textArea()->toPlainText(), QStringLiteral("short"));
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SnippetEditorTest, OpeningNeverWritesAndTheFirstEditStoresTheStorageForm)
{
    const struct {
        const char *content;
        const char *shown;
        const char *afterTypingX;
    } cases[] = {
        {"%key:enter%", "{return}", "%key:return%x"},
        // Literal braces that read like placeholders stay literal text.
        {"a{tab}b", "a{{tab}b", "a{tab}bx"},
        {"{cursor}", "{{cursor}", "{cursor}x"},
        {"if (a) { b; }", "if (a) { b; }", "if (a) { b; }x"},
        {"Ciao%|", "Ciao{cursor}", "Ciao%|x"},
    };
    for (const auto &c : cases) {
        changes.clear();
        auto editor = open(withContent(QString::fromUtf8(c.content)));
        EXPECT_EQ(editor->displayText(), QString::fromUtf8(c.shown)) << c.content;
        EXPECT_TRUE(changes.isEmpty()) << c.content;
        typeAtEnd(*editor, QStringLiteral("x"));
        ASSERT_EQ(changes.size(), 1) << c.content;
        EXPECT_EQ(changes.last().content, QString::fromUtf8(c.afterTypingX)) << c.content;
        EXPECT_EQ(changes.last().modifiedAt, withContent(QString()).modifiedAt) << "the editor never stamps the time";
    }
}

TEST_F(SnippetEditorTest, TypedPlaceholdersStoreInEitherLanguage)
{
    auto editor = open(withContent(QString()));
    const struct {
        const char *typed;
        const char *stored;
    } cases[] = {
        {"{cursor}", "%|"}, {"{cursore}", "%|"}, {"{nothing here}", "{nothing here}"}, {"{{tab}", "{tab}"},
    };
    for (const auto &c : cases) {
        editor->textArea()->clear();
        typeAtEnd(*editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(editor->snippet().content, QString::fromUtf8(c.stored)) << c.typed;
    }
}

TEST_F(SnippetEditorTest, AbbreviationLosesWhitespaceAndLeadingPrefixes)
{
    const struct {
        const char *prefix;
        const char *typed;
        const char *expected;
    } cases[] = {
        {"#", " #s ig", "sig"}, {"#", "##sig", "sig"}, {"#", "#", ""}, {"", " s i g", "sig"}, {"#", "si#g", "si#g"},
    };
    for (const auto &c : cases) {
        auto editor = open(withContent(QStringLiteral("x")), QString::fromUtf8(c.prefix));
        editor->abbreviationField()->clear();
        QTest::keyClicks(editor->abbreviationField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(editor->snippet().abbreviation, QString::fromUtf8(c.expected)) << c.typed;
        EXPECT_EQ(editor->abbreviationField()->text(), QString::fromUtf8(c.expected)) << c.typed;
    }
}

TEST_F(SnippetEditorTest, CaseSwitchesAndSamples)
{
    Snippet snippet = withContent(QStringLiteral("x"));
    const struct {
        const char *abbreviation;
        const char *exact;
        const char *other;
    } samples[] = {{"sig", "#sig", "#SIG"}, {"SIG", "#SIG", "#sig"}, {"Sig", "#Sig", "#SIG"}, {"123", "#br", "#BR"}, {"", "#br", "#BR"}};
    for (const auto &c : samples) {
        snippet.abbreviation = QString::fromUtf8(c.abbreviation);
        auto editor = open(snippet, QStringLiteral("#"));
        EXPECT_EQ(editor->caseSensitiveSample(), std::make_pair(QString::fromUtf8(c.exact), QString::fromUtf8(c.other)));
    }

    snippet.caseSensitive = true;
    auto editor = open(snippet);
    EXPECT_TRUE(editor->caseSensitiveToggle()->isChecked());
    editor->adaptCaseToggle()->setChecked(true);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.last().adaptCase);
    EXPECT_TRUE(changes.last().caseSensitive) << "the stored value stays";
    EXPECT_FALSE(editor->caseSensitiveToggle()->isChecked());
    EXPECT_FALSE(editor->caseSensitiveToggle()->isEnabled());
    EXPECT_FALSE(editor->caseLockedNote()->isHidden());
    editor->adaptCaseToggle()->setChecked(false);
    EXPECT_TRUE(editor->caseSensitiveToggle()->isChecked());
    EXPECT_TRUE(editor->caseLockedNote()->isHidden());
}

TEST_F(SnippetEditorTest, PreviewShowsKeysAsGlyphsOrByTheirLinuxNames)
{
    const struct {
        const char *content;
        const char *preview;
    } cases[] = {
        {"a%key:tab%b", "a \u21e5 b"},
        {"a%key:up%b", "a\u2191b"},
        {"%key:Tab%", " [tab] "},
        {"%key:space%", " [space] "},
        {"%key:\u2303\u21e7x%", " [ctrl+shift+x] "},
        {"%key:cmd+e%", " [super+e] "},
        {"", "Empty"},
    };
    for (const auto &c : cases) {
        auto editor = open(withContent(QString::fromUtf8(c.content)));
        EXPECT_EQ(editor->previewText(), QString::fromUtf8(c.preview)) << c.content;
    }
    loc.setLanguage(AppLanguage::it);
    auto italian = open(withContent(QStringLiteral("%key:space%")));
    EXPECT_EQ(italian->previewText(), QStringLiteral(" [spazio] "));
    EXPECT_EQ(italian->countLabel()->text().contains(QStringLiteral("11")), true);
}

TEST_F(SnippetEditorTest, WarningsNameTheConflictsAndTheFirstOverlap)
{
    auto editor = open(withContent(QStringLiteral("x")));
    const SearchHit other{modified(QStringLiteral("sig"), 1), QUuid::createUuid(), QStringLiteral("Home"), 0};
    editor->setInputs(QStringLiteral("\\"), {other}, {});
    EXPECT_FALSE(editor->conflictRow()->isHidden());
    EXPECT_EQ(editor->conflictWarning()->text(), QStringLiteral("The trigger \\sig is also used in the group “Home”."));
    editor->setInputs(QStringLiteral("\\"), {other, other, other}, {});
    EXPECT_EQ(editor->conflictWarning()->text(), QStringLiteral("The trigger \\sig is shared by several snippets (3)."));
    const SearchHit longer{modified(QStringLiteral("sigx"), 1), QUuid::createUuid(), QStringLiteral("Home"), 0};
    const SearchHit longest{modified(QStringLiteral("sigxy"), 1), QUuid::createUuid(), QStringLiteral("Home"), 0};
    editor->setInputs(QStringLiteral("\\"), {}, {longer, longest});
    EXPECT_TRUE(editor->conflictRow()->isHidden());
    EXPECT_TRUE(editor->overlapWarning()->text().startsWith(QStringLiteral("\\sigx and \\sig overlap")))
        << editor->overlapWarning()->text().toStdString();
}

TEST_F(SnippetEditorTest, InsertBarAppendsAtTheEndInTheEditorsLanguage)
{
    auto editor = open(withContent(QStringLiteral("mid")));
    editor->textArea()->moveCursor(QTextCursor::Start);
    InsertBar *bar = editor->insertBar();
    bar->cursorButton()->click();
    bar->clipboardButton()->click();
    EXPECT_EQ(editor->displayText(), QStringLiteral("mid{cursor}{clipboard}"));
    EXPECT_EQ(editor->snippet().content, QStringLiteral("mid%|%clipboard"));

    editor->textArea()->clear();
    trigger(bar->dateMenu(), QStringLiteral("date.custom"));
    trigger(bar->moreMenu(), QStringLiteral("nestedSnippet"));
    trigger(bar->keyMenu(), QStringLiteral("key.space"));
    EXPECT_EQ(editor->displayText(), QStringLiteral("{date:dd.MM.yy}{snippet:abbr}{space}"));
    EXPECT_EQ(editor->snippet().content, QStringLiteral("%date:dd.MM.yy%%snippet:abbr%%key:space%"));
    EXPECT_EQ(bar->keyTitle(QStringLiteral("space")), QStringLiteral("Space    {space}"));

    loc.setLanguage(AppLanguage::it);
    auto italian = open(withContent(QString()));
    InsertBar *italianBar = italian->insertBar();
    trigger(italianBar->dateMenu(), QStringLiteral("date.european"));
    trigger(italianBar->dateMenu(), QStringLiteral("date.tomorrow"));
    trigger(italianBar->keyMenu(), QStringLiteral("key.return"));
    EXPECT_EQ(italian->displayText(), QStringLiteral("{data:dd/MM/yyyy}{data:+1d:dd/MM/yyyy}{invio}"));
    EXPECT_EQ(italian->snippet().content, QStringLiteral("%date:dd/MM/yyyy%%date:+1d:dd/MM/yyyy%%key:return%"));
    const QString title = italianBar->dateTitle(QStringLiteral("european"), QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(title.endsWith(QStringLiteral(" \u00b7 dd/MM/yyyy"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))) << title.toStdString();
}

TEST_F(SnippetEditorTest, NarrowBarDropsOnlyTheButtonTitles)
{
    auto editor = open(withContent(QString()));
    InsertBar *bar = editor->insertBar();
    editor->resize(1400, 900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isCompact());
    bar->resize(200, bar->height());
    EXPECT_TRUE(bar->isCompact());
    EXPECT_EQ(bar->cursorButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(bar->dateButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(bar->cursorButton()->toolTip(), QStringLiteral("Cursor"));
}

TEST_F(SnippetEditorTest, KeyRecorderDeliversTheFirstKeyOnceAndSwallowsEscape)
{
    auto editor = open(withContent(QStringLiteral("a")));
    trigger(editor->insertBar()->keyMenu(), QStringLiteral("key.record"));
    KeyRecorder *recorder = editor->recorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->isListening());
    // Escape alone cancels: nothing appended, nothing reaches the text.
    QTest::keyClick(recorder, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->recorder(), nullptr);
    EXPECT_EQ(editor->displayText(), QStringLiteral("a"));

    trigger(editor->insertBar()->keyMenu(), QStringLiteral("key.record"));
    recorder = editor->recorder();
    QTest::keyClick(recorder, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(recorder->captured(), QStringLiteral("{shift+esc}"));
    QTest::keyClick(recorder, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(recorder->captured(), QStringLiteral("{ctrl+x}"));
    QTest::qWait(KeyRecorder::deliveryDelayMs + 200);
    EXPECT_EQ(editor->displayText(), QStringLiteral("a{shift+esc}"));
    EXPECT_EQ(editor->snippet().content, QStringLiteral("a%key:\u21e7esc%"));
    EXPECT_EQ(editor->recorder(), nullptr);

    // Cancel during the wait: the pending delivery does nothing.
    trigger(editor->insertBar()->keyMenu(), QStringLiteral("key.record"));
    recorder = editor->recorder();
    QTest::keyClick(recorder, Qt::Key_Return);
    recorder->findChild<QPushButton *>(QStringLiteral("recorderCancel"))->click();
    QTest::qWait(KeyRecorder::deliveryDelayMs + 200);
    EXPECT_EQ(editor->displayText(), QStringLiteral("a{shift+esc}"));

    // A modifier alone records nothing.
    int done = 0;
    KeyRecorder italian(loc, appearance, PlaceholderSyntax::Language::it, [&done](const std::optional<QString> &) { ++done; });
    italian.show();
    italian.start();
    QTest::keyClick(&italian, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(italian.captured().isEmpty());
    QTest::keyClick(&italian, Qt::Key_Return);
    EXPECT_EQ(italian.captured(), QStringLiteral("{invio}"));
    QTest::qWait(KeyRecorder::deliveryDelayMs + 200);
    EXPECT_EQ(done, 1);
}

TEST_F(SnippetEditorTest, RemovedRecorderNeverCallsBack)
{
    int done = 0;
    auto recorder = std::make_unique<KeyRecorder>(loc, appearance, PlaceholderSyntax::Language::en,
                                                  [&done](const std::optional<QString> &) { ++done; });
    recorder->show();
    recorder->start();
    QTest::keyClick(recorder.get(), Qt::Key_A);
    recorder.reset();
    QTest::qWait(KeyRecorder::deliveryDelayMs + 200);
    EXPECT_EQ(done, 0);
}

TEST_F(SnippetEditorTest, FillInFormsValidateLiveAndInsertTheirPlaceholder)
{
    QString inserted;
    const auto form = [&inserted, this](FillInKind kind) {
        return std::make_unique<FillInForm>(kind, loc, [&inserted](const QString &placeholder) { inserted = placeholder; });
    };

    auto text = form(FillInKind::text);
    EXPECT_EQ(text->placeholder(), QStringLiteral("%filltext:name=field%"));
    text->nameField()->setText(QString());
    EXPECT_TRUE(text->canInsert());
    EXPECT_EQ(text->placeholder(), QStringLiteral("%filltext:name=%"));
    text->nameField()->setText(QStringLiteral("a:b"));
    EXPECT_FALSE(text->insertButton()->isEnabled());
    EXPECT_EQ(text->warnings(), QStringList{QStringLiteral("A name can’t contain “:” or “%”.")});
    text->nameField()->setText(QStringLiteral("field"));
    text->defaultField()->setText(QStringLiteral("50%"));
    EXPECT_FALSE(text->insertButton()->isEnabled());
    text->defaultField()->setText(QStringLiteral("later"));
    text->insertButton()->click();
    EXPECT_EQ(inserted, QStringLiteral("%filltext:name=field:default=later%"));

    auto area = form(FillInKind::area);
    area->defaultField()->setText(QStringLiteral("10:30"));
    EXPECT_TRUE(area->insertButton()->isEnabled());
    EXPECT_EQ(area->placeholder(), QStringLiteral("%fillarea:name=notes:default=10:30%"));

    auto popup = form(FillInKind::popup);
    EXPECT_EQ(popup->optionFields().size(), 2);
    EXPECT_EQ(popup->placeholder(), QStringLiteral("%fillpopup:name=choice%"));
    popup->optionFields().at(0)->setText(QStringLiteral("yes"));
    popup->addOptionButton()->click();
    popup->optionFields().at(2)->setText(QStringLiteral("no"));
    QComboBox *picker = popup->defaultPicker();
    ASSERT_EQ(picker->count(), 3);
    picker->setCurrentIndex(2);
    Q_EMIT picker->activated(2);
    EXPECT_EQ(popup->placeholder(), QStringLiteral("%fillpopup:name=choice:yes:no:default=no%"));
    popup->optionFields().at(1)->setText(QStringLiteral("a%"));
    EXPECT_FALSE(popup->insertButton()->isEnabled());
    EXPECT_TRUE(popup->warnings().contains(QStringLiteral("An option can’t contain “:” or “%”.")));
    popup->optionFields().at(1)->clear();
    EXPECT_TRUE(popup->insertButton()->isEnabled());
    // The chosen default's option is edited away: the default stays chosen and is refused.
    popup->optionFields().at(2)->setText(QStringLiteral("nope"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("no"));
    EXPECT_FALSE(popup->insertButton()->isEnabled());
    EXPECT_TRUE(popup->warnings().contains(QStringLiteral("The default value must be one of the options.")));
    popup->optionFields().at(2)->setText(QStringLiteral("no"));
    EXPECT_TRUE(popup->insertButton()->isEnabled());
    // The last option row cannot be removed.
    while (popup->removeOptionButtons().size() > 1)
        popup->removeOptionButtons().first()->click();
    EXPECT_FALSE(popup->removeOptionButtons().first()->isEnabled());

    auto part = form(FillInKind::part);
    QTest::keyClicks(part->contentField(), QStringLiteral("PS %| 5%"));
    EXPECT_EQ(part->placeholder(), QStringLiteral("%fillpart:name=section:default=yes%PS %| 5%%fillpartend%"));
    part->includeToggle()->setChecked(false);
    EXPECT_EQ(part->placeholder(), QStringLiteral("%fillpart:name=section:default=no%PS %| 5%%fillpartend%"));
}

TEST_F(SnippetEditorTest, TextFormFromTheMoreMenuAppendsTheDisplayForm)
{
    for (const auto &[language, expected] :
         {std::pair{AppLanguage(AppLanguage::en), QStringLiteral("{field:field}")},
          std::pair{AppLanguage(AppLanguage::it), QStringLiteral("{campo:field}")}}) {
        loc.setLanguage(language);
        auto editor = open(withContent(QString()));
        trigger(editor->insertBar()->moreMenu(), QStringLiteral("fill.text"));
        FillInForm *form = editor->openForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowModality(), Qt::WindowModal);
        form->insertButton()->click();
        EXPECT_EQ(editor->displayText(), expected);
        EXPECT_EQ(editor->snippet().content, QStringLiteral("%filltext:name=field%"));
        // Cancel hands nothing over.
        trigger(editor->insertBar()->moreMenu(), QStringLiteral("fill.area"));
        QTest::keyClick(editor->openForm(), Qt::Key_Escape);
        EXPECT_EQ(editor->displayText(), expected);
    }
}

// A form's warnings and symbols are drawn in colours of the look at hand: in either look, and
// after a switch with the form open, each reads on the form.
TEST_F(SnippetEditorTest, AFillInFormReadsInEitherLookAndAfterASwitch)
{
    using Forced = ApplicationAppearance::Forced;
    ApplicationAppearance *look = ApplicationAppearance::instance();
    for (const Forced opened : {Forced::light, Forced::dark}) {
        look->setForced(opened);
        auto editor = open(withContent(QString()));
        trigger(editor->insertBar()->moreMenu(), QStringLiteral("fill.popup"));
        FillInForm *form = editor->openForm();
        ASSERT_NE(form, nullptr);
        form->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Na:me"));
        form->findChild<QLineEdit *>(QStringLiteral("option"))->setText(QStringLiteral("50%"));
        for (const Forced now : {opened, opened == Forced::light ? Forced::dark : Forced::light}) {
            look->setForced(now);
            QCoreApplication::processEvents();
            // A top-level window is filled with its palette's window colour by the platform.
            const QImage image = renderOver(form, form->palette().color(QPalette::Window));
            for (const ReadArea &area : readAreas(form, image))
                EXPECT_FALSE(area.faint()) << describe(area) << ", opened " << (opened == Forced::dark ? "dark" : "light")
                                           << ", now " << (now == Forced::dark ? "dark" : "light");
        }
        form->close();
    }
    look->setForced(Forced::none);
}

// The key recorder and a fill-in form take the keyboard; however they end, the next words the
// user types land in the field they were typing in.
TEST_F(SnippetEditorTest, InsertBarStepsHandTheKeyboardBackToTheFieldInUse)
{
    enum class End { deliver, cancel };
    const struct {
        const char *name;
        bool inAbbreviation;
        const char *menuItem;
        End end;
    } cases[] = {
        {"recorded key", false, "key.record", End::deliver},
        {"recording cancelled", false, "key.record", End::cancel},
        {"fill-in inserted", false, "fill.text", End::deliver},
        {"fill-in cancelled", false, "fill.area", End::cancel},
        {"fill-in from the abbreviation", true, "fill.popup", End::cancel},
    };
    for (const auto &step : cases) {
        SCOPED_TRACE(step.name);
        auto editor = open(withContent(QStringLiteral("a")));
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        QWidget *field = step.inAbbreviation ? static_cast<QWidget *>(editor->abbreviationField()) : editor->textArea();
        field->setFocus();
        // The user was typing at the end of the field.
        editor->textArea()->moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field);

        const bool recording = QString::fromLatin1(step.menuItem) == QStringLiteral("key.record");
        trigger(recording ? editor->insertBar()->keyMenu() : editor->insertBar()->moreMenu(),
                QString::fromLatin1(step.menuItem));
        if (recording) {
            ASSERT_NE(editor->recorder(), nullptr);
            QTest::keyClick(editor->recorder(), step.end == End::deliver ? Qt::Key_Tab : Qt::Key_Escape);
            QTest::qWait(KeyRecorder::deliveryDelayMs + 200);
            ASSERT_EQ(editor->recorder(), nullptr);
        } else {
            FillInForm *form = editor->openForm();
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
            if (step.end == End::deliver)
                form->insertButton()->click();
            else
                QTest::keyClick(form, Qt::Key_Escape);
        }
        QTest::qWait(50);

        EXPECT_EQ(QApplication::focusWidget(), field);
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClicks(focused, QStringLiteral("z"));
        const QString typed = step.inAbbreviation ? editor->abbreviationField()->text() : editor->displayText();
        EXPECT_TRUE(typed.endsWith(u'z')) << typed.toStdString();
    }
}

// Clicking the page between the fields, as a user does to dismiss something or by mistake,
// leaves the keyboard where the user was typing: the next keys land in the text.
TEST_F(SnippetEditorTest, AClickBetweenTheFieldsKeepsTheKeyboardInTheFieldInUse)
{
    auto editor = open(withContent(QStringLiteral("a")));
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    typeAtEnd(*editor, QStringLiteral("b"));
    ASSERT_EQ(QApplication::focusWidget(), editor->textArea());

    QWidget *page = editor->widget();
    const QPoint background(4, page->height() / 2);
    ASSERT_EQ(page->childAt(background), nullptr) << "the point is not the page's own background";
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, background);

    EXPECT_EQ(QApplication::focusWidget(), editor->textArea());
    if (QWidget *focused = QApplication::focusWidget())
        QTest::keyClicks(focused, QStringLiteral("c"));
    EXPECT_EQ(editor->displayText(), QStringLiteral("abc"));
}

// The page's side of the editor's contract: edits are stamped and written; a change made
// elsewhere becomes the working copy; a snippet that went is never written back.
TEST_F(SnippetEditorTest, WorkingCopyFollowsTheLibraryAndNeverWritesAStaleCopyBack)
{
    Snippet sig = withContent(QStringLiteral("Kind regards"));
    store.setGroups({named(QStringLiteral("Work"), {sig})});
    const QUuid work = store.groups().first().id;
    SnippetsTab tab(store, loc, appearance);
    tab.show();
    tab.selectSnippet(sig.id);
    SnippetEditor *editor = tab.editor();
    ASSERT_NE(editor, nullptr);

    typeAtEnd(*editor, QStringLiteral(","));
    Snippet stored = store.groups().first().snippets.first();
    EXPECT_EQ(stored.content, QStringLiteral("Kind regards,"));
    EXPECT_GT(stored.modifiedAt, sig.modifiedAt);

    // The library changes on disk and is reloaded: the editor shows the new text, and its next
    // edit builds on it.
    Snippet outside = stored;
    outside.content = QStringLiteral("Best wishes");
    outside.label = QStringLiteral("From elsewhere");
    store.updateSnippet(outside, work);
    EXPECT_EQ(editor->displayText(), QStringLiteral("Best wishes"));
    typeAtEnd(*editor, QStringLiteral("!"));
    stored = store.groups().first().snippets.first();
    EXPECT_EQ(stored.content, QStringLiteral("Best wishes!"));
    EXPECT_EQ(stored.label, QStringLiteral("From elsewhere"));

    // The snippet is removed elsewhere: the editor goes and nothing is written back.
    store.removeSnippet(sig.id, work);
    EXPECT_EQ(tab.editor(), nullptr);
    EXPECT_TRUE(store.groups().first().snippets.isEmpty());
}

} // namespace
