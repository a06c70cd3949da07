#include "Panels/InlineSearchPanel.h"
#include "Panels/InlineSearchRow.h"
#include "Panels/InlineSearchView.h"

#include "LibraryFixture.h"
#include "Panels/OneLineLabel.h"
#include "Platform/Fake/FakeFrontApplicationService.h"
#include "UI/AppearanceSettings.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QWindow>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Platform::FakeFrontApplicationService;
using Platform::FrontApplication;

QStringList abbreviations(const QList<SearchHit> &hits)
{
    QStringList list;
    for (const SearchHit &hit : hits)
        list.append(hit.snippet.abbreviation);
    return list;
}

class InlineSearchTest : public LibraryFixture
{
protected:
    // A view that records what it was asked to do.
    std::unique_ptr<InlineSearchView> makeView()
    {
        return std::make_unique<InlineSearchView>(
            store, loc, [this](const Snippet &snippet) { picked.append(snippet.abbreviation); },
            [this] { ++cancels; });
    }

    // Three snippets, newest first: c, b, a.
    void threeSnippets()
    {
        store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("a"), 1), modified(QStringLiteral("b"), 2),
                                                        modified(QStringLiteral("c"), 3)})});
    }

    static void press(InlineSearchView &view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.findChild<QLineEdit *>(QStringLiteral("searchField")), key, modifiers);
    }

    QStringList picked;
    int cancels = 0;
};

TEST_F(InlineSearchTest, EmptyQueryListsEnabledSnippetsNewestFirst)
{
    store.setGroups({
        named(QStringLiteral("One"), {modified(QStringLiteral("a"), 1), modified(QStringLiteral("off"), 9, {Fixtures::Disabled}),
                                      modified(QString(), 9), modified(QStringLiteral("d"), 3), modified(QStringLiteral("e"), 1)}),
        named(QStringLiteral("Disabled"), {modified(QStringLiteral("f"), 9)}, false),
        named(QStringLiteral("Two"), {modified(QStringLiteral("g"), 3)}),
    });
    const QStringList expected = {QStringLiteral("d"), QStringLiteral("g"), QStringLiteral("a"), QStringLiteral("e")};
    for (const QString &query : {QString(), QStringLiteral("   "), QStringLiteral("\t ")})
        EXPECT_EQ(abbreviations(InlineSearchView::hits(store, query, 50)), expected) << query.toStdString();

    const QList<SearchHit> hits = InlineSearchView::hits(store, QString(), 50);
    EXPECT_EQ(hits.at(1).groupName, QStringLiteral("Two"));
    EXPECT_EQ(hits.at(1).score, 0);
}

// Only the rows shown are kept while a large library is read: the newest, and among equal times
// the earlier in the library, whatever the limit and wherever the ties fall.
TEST_F(InlineSearchTest, EmptyQueryKeepsTheNewestAndLibraryOrderAmongEqualTimes)
{
    QList<SnippetGroup> groups;
    QList<std::pair<int, QString>> all;   // (seconds, abbreviation) in library order
    for (int g = 0; g < 3; ++g) {
        QList<Snippet> snippets;
        for (int i = 0; i < 40; ++i) {
            const int seconds = (i * 7 + g * 3) % 11;
            const QString abbreviation = QStringLiteral("g%1s%2").arg(g).arg(i);
            snippets.append(modified(abbreviation, seconds));
            all.append({seconds, abbreviation});
        }
        groups.append(named(QStringLiteral("G%1").arg(g), snippets));
    }
    store.setGroups(groups);
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const qsizetype limit : {0, 1, 7, 50, 119, 120, 500}) {
        QStringList expected;
        for (qsizetype i = 0; i < std::min<qsizetype>(limit, all.size()); ++i)
            expected.append(all.at(i).second);
        EXPECT_EQ(abbreviations(InlineSearchView::hits(store, QString(), limit)), expected) << "limit " << limit;
    }
}

TEST_F(InlineSearchTest, ListsAtMostFiftyRows)
{
    QList<Snippet> many;
    for (int i = 0; i < 60; ++i)
        many.append(modified(QStringLiteral("s%1").arg(i), i));
    store.setGroups({named(QStringLiteral("Many"), many)});
    auto view = makeView();
    ASSERT_EQ(view->hits().size(), 50);
    EXPECT_EQ(view->hits().first().snippet.abbreviation, QStringLiteral("s59"));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("50 of 60"));
}

TEST_F(InlineSearchTest, QueryGoesToTheLibrarySearchAsTyped)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1, {}, QStringLiteral("Signature")),
                                                    modified(QStringLiteral("addr"), 2),
                                                    modified(QStringLiteral("sigoff"), 3, {Fixtures::Disabled})})});
    auto view = makeView();
    auto *clear = view->findChild<QToolButton *>(QStringLiteral("clearButton"));
    EXPECT_TRUE(clear->isHidden());

    view->setQuery(QStringLiteral("  sig "));
    EXPECT_EQ(view->hits(), store.search(QStringLiteral("  sig "), false, 50));
    EXPECT_EQ(abbreviations(view->hits()), QStringList{QStringLiteral("sig")});
    EXPECT_FALSE(clear->isHidden());
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("1 of 3"));

    view->setQuery(QStringLiteral(" "));
    EXPECT_FALSE(clear->isHidden()) << "a query of blanks is still something to clear";
    clear->click();
    EXPECT_EQ(view->query(), QString());
    EXPECT_TRUE(clear->isHidden());
}

TEST_F(InlineSearchTest, NoMatchShowsTheEmptyStateAndKeysDoNothing)
{
    threeSnippets();
    auto view = makeView();
    view->setQuery(QStringLiteral("zzz"));
    auto *results = view->findChild<QStackedWidget *>();
    EXPECT_EQ(results->currentWidget()->objectName(), QStringLiteral("emptyState"));
    EXPECT_EQ(view->findChild<OneLineLabel *>(QStringLiteral("emptyText"))->fullText(),
              QStringLiteral("Nothing matches \u201czzz\u201d"));
    press(*view, Qt::Key_Down);
    press(*view, Qt::Key_Return);
    press(*view, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(cancels, 0);
}

TEST_F(InlineSearchTest, ArrowsStopAtTheEndsAndReturnPicksTheSelection)
{
    threeSnippets();
    auto view = makeView();
    press(*view, Qt::Key_Up);
    EXPECT_EQ(view->selection(), 0);
    for (int i = 0; i < 4; ++i)
        press(*view, Qt::Key_Down);
    EXPECT_EQ(view->selection(), 2);
    press(*view, Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{QStringLiteral("a")});

    press(*view, Qt::Key_Up);
    EXPECT_EQ(view->selection(), 1);
    QTest::keyClicks(view->findChild<QLineEdit *>(QStringLiteral("searchField")), QStringLiteral(" "));
    EXPECT_EQ(view->selection(), 0) << "typing goes back to the first row";
}

TEST_F(InlineSearchTest, ControlDigitsPickRowsWhateverTheSelection)
{
    threeSnippets();
    auto view = makeView();
    press(*view, Qt::Key_Down);
    press(*view, Qt::Key_3, Qt::ControlModifier);
    press(*view, Qt::Key_5, Qt::ControlModifier);  // no fifth row
    press(*view, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    press(*view, Qt::Key_2);                        // a digit typed into the query
    EXPECT_EQ(picked, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(view->query(), QStringLiteral("2"));
}

TEST_F(InlineSearchTest, EscapeCancels)
{
    threeSnippets();
    auto view = makeView();
    press(*view, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(InlineSearchTest, FirstNineRowsCarryTheirQuickPickBadge)
{
    QList<Snippet> ten;
    for (int i = 0; i < 10; ++i)
        ten.append(modified(QStringLiteral("s%1").arg(i), 10 - i));
    store.setGroups({named(QStringLiteral("Ten"), ten)});
    auto view = makeView();
    const QList<InlineSearchRow *> rows = view->findChildren<InlineSearchRow *>();
    ASSERT_EQ(rows.size(), 10);
    for (InlineSearchRow *row : rows) {
        QStringList texts;
        for (const QLabel *label : row->findChildren<QLabel *>())
            texts.append(label->text());
        const QString badge = QStringLiteral("Ctrl+%1").arg(row->index() + 1);
        EXPECT_EQ(texts.contains(badge), row->index() < 9) << row->index();
    }
}

TEST_F(InlineSearchTest, RowsShowTheLabelAndAOneLinePreview)
{
    Snippet snippet = modified(QStringLiteral("addr"), 1, {}, QStringLiteral("Address"));
    snippet.content = QStringLiteral("  Via Roma 1\nMilano %filltext:name=cap:default=20100%\n");
    store.setGroups({named(QStringLiteral("Home"), {snippet})});
    auto view = makeView();
    const auto *row = view->findChild<InlineSearchRow *>();
    ASSERT_NE(row, nullptr);
    QStringList texts;
    for (const OneLineLabel *label : row->findChildren<OneLineLabel *>())
        texts.append(label->fullText());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Address"), QStringLiteral("Via Roma 1 Milano 20100"), QStringLiteral("Home")}));
}

TEST_F(InlineSearchTest, RowsFollowLibraryEditsWhileOpen)
{
    threeSnippets();
    auto view = makeView();
    SnippetGroup group = store.groups().first();
    group.snippets.removeLast();
    store.setGroups({group});
    EXPECT_EQ(abbreviations(view->hits()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    press(*view, Qt::Key_3, Qt::ControlModifier);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(InlineSearchTest, PointingSelectsWithoutScrollingAndArrowsScrollToTheCentre)
{
    QList<Snippet> many;
    for (int i = 0; i < 40; ++i)
        many.append(modified(QStringLiteral("s%1").arg(i), 100 - i));
    store.setGroups({named(QStringLiteral("Many"), many)});
    auto view = makeView();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QScrollBar *bar = view->findChild<QScrollArea *>(QStringLiteral("resultList"))->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    InlineSearchRow *sixth = view->findChildren<InlineSearchRow *>().at(5);
    QMouseEvent move(QEvent::MouseMove, QPointF(sixth->rect().center()), QPointF(sixth->mapToGlobal(sixth->rect().center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sixth, &move);
    EXPECT_EQ(view->selection(), 5);
    QTest::qWait(200);
    EXPECT_EQ(bar->value(), 0);

    press(*view, Qt::Key_Down);
    const InlineSearchRow *seventh = view->findChildren<InlineSearchRow *>().at(6);
    QScrollArea *list = view->findChild<QScrollArea *>(QStringLiteral("resultList"));
    const int centred = seventh->y() + seventh->height() / 2 - list->viewport()->height() / 2;
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == std::clamp(centred, 0, bar->maximum()); }, 1000))
        << bar->value() << " " << centred;
    EXPECT_GT(bar->value(), 0);

    QTest::mouseClick(seventh->window()->childAt(seventh->mapTo(view.get(), seventh->rect().center())), Qt::LeftButton);
    EXPECT_EQ(picked.size(), 1);
}

class InlineSearchPanelTest : public InlineSearchTest
{
protected:
    void SetUp() override
    {
        threeSnippets();
        previous.windowClass = QStringLiteral("XTerm");
        previous.pid = 4242;
        previous.windowId = 0x600001;
        front.setFrontApplication(previous);
    }

    void TearDown() override
    {
        if (InlineSearchPanel *open = InlineSearchPanel::panel())
            open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    InlineSearchPanel *openPanel()
    {
        return InlineSearchPanel::open(store, loc, appearance, PanelActivation{&front, 777}, [this](const Snippet &snippet, const std::optional<FrontApplication> &target) {
            picks.append({snippet.abbreviation, target, front.activations().size()});
        });
    }

    struct Pick {
        QString abbreviation;
        std::optional<FrontApplication> target;
        qsizetype activationsBefore = 0;
    };

    AppearanceSettings appearance{defaults()};
    FakeFrontApplicationService front;
    FrontApplication previous;
    QList<Pick> picks;
};

TEST_F(InlineSearchPanelTest, OpensAsTheOpenPaletteAndTakesTheFocusForTheUsersAction)
{
    InlineSearchPanel *panel = openPanel();
    EXPECT_EQ(InlineSearchPanel::panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_EQ(front.activations().size(), 1);
    EXPECT_EQ(front.activations().first().application.windowId, quint32(panel->winId()));
    EXPECT_EQ(front.activations().first().serverTime, 777u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return front.activations().size() == 2; }, 1000)) << "the second activation";
}

TEST_F(InlineSearchPanelTest, EscapeClosesAndGivesTheFocusBack)
{
    InlineSearchPanel *panel = openPanel();
    QTest::keyClick(panel->findChild<QLineEdit *>(QStringLiteral("searchField")), Qt::Key_Escape);
    EXPECT_EQ(InlineSearchPanel::panel(), nullptr);
    ASSERT_EQ(front.activations().size(), 2);
    EXPECT_EQ(front.activations().last().application, previous);

    QTest::qWait(250);
    EXPECT_EQ(front.activations().size(), 2) << "closed within the settling time, the palette stays closed";
    EXPECT_TRUE(picks.isEmpty());
}

TEST_F(InlineSearchPanelTest, PickClosesFirstThenHandsOverSnippetAndPreviousApplication)
{
    InlineSearchPanel *panel = openPanel();
    QTest::keyClick(panel->findChild<QLineEdit *>(QStringLiteral("searchField")), Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.first().abbreviation, QStringLiteral("b"));
    EXPECT_EQ(picks.first().target, previous);
    EXPECT_EQ(picks.first().activationsBefore, 2) << "the previous application was asked back before the pick";
    EXPECT_EQ(InlineSearchPanel::panel(), nullptr);
}

TEST_F(InlineSearchPanelTest, WithoutAFrontApplicationNothingIsActivatedOnClose)
{
    front.setFrontApplication(FrontApplication{});
    InlineSearchPanel *panel = openPanel();
    QTest::keyClick(panel->findChild<QLineEdit *>(QStringLiteral("searchField")), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.first().target, std::nullopt);
    EXPECT_EQ(front.activations().size(), 1) << "only the palette's own activation";
}

TEST_F(InlineSearchPanelTest, OpensAThirdOfTheWayDownTheScreen)
{
    InlineSearchPanel *panel = openPanel();
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel->frameGeometry();
    EXPECT_LE(std::abs(frame.center().x() - visible.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - (visible.top() + visible.height() / 3)), 1);
}

TEST_F(InlineSearchTest, EmptyListsSayWhyTheyAreEmpty)
{
    const auto emptyText = [](InlineSearchView &view) {
        return view.findChild<OneLineLabel *>(QStringLiteral("emptyText"))->fullText();
    };
    auto view = makeView();
    EXPECT_EQ(emptyText(*view), loc.localized(QStringLiteral("search.empty.library")));

    store.setGroups({named(QStringLiteral("Off"), {modified(QStringLiteral("a"), 1, {Fixtures::Disabled})})});
    EXPECT_EQ(emptyText(*view), loc.localized(QStringLiteral("search.empty.noneEnabled")));

    view->setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(emptyText(*view), QStringLiteral("Nothing matches \u201czzz\u201d"));
}

TEST_F(InlineSearchTest, RowsShowNoEmptyChipAndGroupNamesWhole)
{
    const QString longGroup = QStringLiteral("Customer correspondence and replies");
    store.setGroups({named(longGroup, {modified(QString(), 1, {}, QStringLiteral("Greeting")),
                                       modified(QStringLiteral("sig"), 2, {}, QStringLiteral("Signature"))})});
    auto view = makeView();
    view->setQuery(QStringLiteral("g"));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QList<InlineSearchRow *> rows = view->findChildren<InlineSearchRow *>();
    ASSERT_EQ(rows.size(), 2);
    for (InlineSearchRow *row : rows) {
        auto *chip = row->findChild<QLabel *>(QStringLiteral("chip"));
        EXPECT_EQ(chip->isVisible(), !row->hit().snippet.abbreviation.isEmpty()) << row->index();
        auto *group = row->findChild<OneLineLabel *>(QStringLiteral("group"));
        EXPECT_EQ(group->text().toStdString(), longGroup.toStdString()) << "cut although the row has room";
    }
}

TEST_F(InlineSearchPanelTest, KeysAnswerWhereverTheFocusIsAndTabStaysInTheField)
{
    QList<Snippet> many;
    for (int i = 0; i < 30; ++i)
        many.append(modified(QStringLiteral("s%1").arg(i), 100 - i));
    store.setGroups({named(QStringLiteral("Many"), many)});
    InlineSearchPanel *panel = openPanel();
    QWindow *window = panel->windowHandle();
    auto *field = panel->findChild<QLineEdit *>(QStringLiteral("searchField"));
    auto *list = panel->findChild<QScrollArea *>(QStringLiteral("resultList"));
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));

    // Clicks on the scroll bar and on the list keep the keyboard in the field.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, bar->mapTo(panel, QPoint(bar->width() / 2, bar->height() - 5)));
    EXPECT_TRUE(field->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused->isVisible()) << focused->metaObject()->className();
        EXPECT_EQ(focused, field);
    }
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), field);

    // Should the focus land elsewhere all the same, the palette still answers.
    list->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(panel->view()->selection(), 2);
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(panel->view()->selection(), 1);
    QTest::keyClick(window, Qt::Key_S);
    EXPECT_EQ(panel->view()->query(), QStringLiteral("s"));
    EXPECT_TRUE(field->hasFocus());

    list->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.first().abbreviation, QStringLiteral("s2"));
}

TEST_F(InlineSearchPanelTest, EscapeAndReturnAnswerWithTheFocusOnTheList)
{
    InlineSearchPanel *panel = openPanel();
    QPointer<InlineSearchPanel> alive(panel);
    panel->findChild<QScrollArea *>(QStringLiteral("resultList"))->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(panel->windowHandle(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.first().abbreviation, QStringLiteral("c"));

    panel = openPanel();
    panel->findChild<QScrollArea *>(QStringLiteral("resultList"))->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(panel->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(InlineSearchPanel::panel(), nullptr);
    EXPECT_EQ(picks.size(), 1);
}

TEST_F(InlineSearchPanelTest, PointerOverARowsTextSelectsTheRow)
{
    InlineSearchPanel *panel = openPanel();
    const QList<InlineSearchRow *> rows = panel->findChildren<InlineSearchRow *>();
    ASSERT_EQ(rows.size(), 3);
    for (int index : {2, 1}) {
        // Over the chip and over the preview text, not the row's padding.
        QLabel *chip = rows.at(index)->findChild<QLabel *>(QStringLiteral("chip"));
        QTest::mouseMove(panel->windowHandle(), chip->mapTo(panel, chip->rect().center()));
        EXPECT_EQ(panel->view()->selection(), index);
    }
    const auto previews = rows.at(2)->findChildren<OneLineLabel *>();
    ASSERT_FALSE(previews.isEmpty());
    QTest::mouseMove(panel->windowHandle(), previews.first()->mapTo(panel, QPoint(4, previews.first()->height() / 2)));
    EXPECT_EQ(panel->view()->selection(), 2);

    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, previews.first()->mapTo(panel, QPoint(4, 4)));
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.first().abbreviation, QStringLiteral("a"));
}

TEST_F(InlineSearchPanelTest, DraggingTheBackgroundMovesThePalette)
{
    InlineSearchPanel *panel = openPanel();
    const QPoint before = panel->pos();
    auto *count = panel->findChild<QLabel *>(QStringLiteral("count"));
    // Beside the count, on the footer's background.
    const QPoint grab = count->mapTo(panel, QPoint(-20, count->height() / 2));
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(panel->windowHandle(), grab + QPoint(40, 25));
    // The window moved with the pointer: the pointer is over the same spot of it again.
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, grab);
    EXPECT_EQ(panel->pos(), before + QPoint(40, 25));
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_EQ(InlineSearchPanel::panel(), panel);
}

TEST_F(InlineSearchPanelTest, WithoutACompositorTheWindowTakesTheRoundedShape)
{
    // The offscreen platform has no compositing manager, as a bare X session has none.
    InlineSearchPanel *panel = openPanel();
    const QRegion shape = panel->mask();
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(panel->width() - 1, panel->height() - 1)));
    EXPECT_FALSE(shape.contains(QPoint(1, panel->height() - 2)));
    EXPECT_TRUE(shape.contains(QPoint(panel->width() / 2, 0)));
    EXPECT_TRUE(shape.contains(QPoint(0, panel->height() / 2)));
    EXPECT_TRUE(shape.contains(panel->rect().center()));
}

} // namespace
