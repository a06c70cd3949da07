#include "LibraryPageFixture.h"

#include "Library/GroupListModel.h"
#include "Library/FillInForm.h"
#include "Library/GroupsSidebar.h"
#include "Library/InsertBar.h"
#include "Library/KeyRecorder.h"
#include "Library/SnippetEditor.h"
#include "Library/SnippetListModel.h"
#include "Library/SnippetListPane.h"
#include "UI/InkToggle.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class SnippetsTabTest : public LibraryPageFixture
{
protected:
    std::unique_ptr<SnippetsTab> makeTab()
    {
        auto tab = std::make_unique<SnippetsTab>(store, loc, appearance);
        tab->resize(1100, 640);
        tab->show();
        return tab;
    }

    static QStringList rows(SnippetsTab &tab)
    {
        QStringList abbreviations;
        for (const SearchHit &hit : tab.list()->model()->hits())
            abbreviations.append(hit.snippet.abbreviation);
        return abbreviations;
    }

    // Clicks the row of the list or the sidebar, as the user does.
    static void clickRow(QListView *view, int row)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(rect.width() / 4, 0));
    }

    static void trigger(QMenu *menu, const QString &objectName)
    {
        menu->findChild<QAction *>(objectName)->trigger();
        delete menu;
    }
};

TEST_F(SnippetsTabTest, PaneLimitsAndFirstGroupSelectedOnAppearance)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)}),
                     named(QStringLiteral("Home"), {})});
    auto tab = makeTab();
    EXPECT_EQ(tab->selectedGroupID(), store.groups().first().id);
    EXPECT_EQ(rows(*tab), QStringList{QStringLiteral("sig")});
    const QList<int> sizes = tab->splitter()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_GE(sizes[0], SnippetsTab::sidebarMinimum);
    EXPECT_LE(sizes[0], SnippetsTab::sidebarMaximum);
    EXPECT_GE(sizes[1], SnippetsTab::listMinimum);
    EXPECT_LE(sizes[1], SnippetsTab::listMaximum);
    EXPECT_GE(sizes[2], SnippetsTab::editorMinimum);
    // The footer counts every snippet of the library.
    EXPECT_EQ(tab->sidebar()->countLabel()->text(), QStringLiteral("Snippets: 1"));
}

// Once there are more groups than rows to show them, the list scrolls up and down only: its rows
// keep to the width beside the scroll bar, however long a name, whatever size the window takes.
TEST_F(SnippetsTabTest, TheGroupsListNeverScrollsSideways)
{
    QList<SnippetGroup> groups;
    groups.append(named(QStringLiteral("Vorlagen für die Abrechnung der Quartalsberichte und Spesen"), {}));
    for (int i = 0; i < 40; ++i)
        groups.append(named(QStringLiteral("Group %1").arg(i), {}));
    store.setGroups(groups);
    auto tab = makeTab();
    auto *list = tab->sidebar()->findChild<QListView *>(QStringLiteral("groupList"));
    ASSERT_NE(list, nullptr);
    for (const QSize size : {QSize(1100, 640), QSize(900, 420), QSize(1300, 800)}) {
        tab->resize(size);
        QCoreApplication::processEvents();
        ASSERT_TRUE(list->verticalScrollBar()->isVisible()) << "the list does not scroll at " << size.height();
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << size.width();
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << size.width();
        EXPECT_LE(list->visualRect(list->model()->index(0, 0)).right(), list->viewport()->width()) << size.width();
    }
}

TEST_F(SnippetsTabTest, SortOrdersAreStableAndSearchKeepsItsOwnOrder)
{
    Snippet ab = modified(QStringLiteral("ab"), 5, {}, QStringLiteral("zeta"));
    Snippet AB = modified(QStringLiteral("AB"), 5);
    Snippet b = modified(QStringLiteral("b"), 9, {}, QStringLiteral("alpha"));
    store.setGroups({named(QStringLiteral("Work"), {b, ab, AB})});
    auto tab = makeTab();

    const struct {
        SnippetSort sort;
        QStringList expected;
    } cases[] = {
        {SnippetSort::abbreviation, {QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("b")}},
        // AB has no label and sorts by its abbreviation among the labels.
        {SnippetSort::label, {QStringLiteral("AB"), QStringLiteral("b"), QStringLiteral("ab")}},
        // Equal times keep the stored order.
        {SnippetSort::recentlyModified, {QStringLiteral("b"), QStringLiteral("ab"), QStringLiteral("AB")}},
    };
    for (const auto &c : cases) {
        QComboBox *menu = tab->list()->sortMenu();
        const int index = int(SnippetSorts::allCases().indexOf(c.sort));
        menu->setCurrentIndex(index);
        Q_EMIT menu->activated(index);
        EXPECT_EQ(rows(*tab), c.expected) << SnippetSorts::rawValue(c.sort).toStdString();
    }

    // Spaces only are no search: the sort menu stays, the clear button shows.
    QTest::keyClicks(tab->list()->searchField(), QStringLiteral("  "));
    EXPECT_FALSE(tab->isSearching());
    EXPECT_FALSE(tab->list()->sortMenu()->isHidden());
    EXPECT_FALSE(tab->list()->clearButton()->isHidden());

    tab->list()->searchField()->clear();
    QTest::keyClicks(tab->list()->searchField(), QStringLiteral("a"));
    EXPECT_TRUE(tab->isSearching());
    EXPECT_TRUE(tab->list()->sortMenu()->isHidden());
    EXPECT_EQ(tab->list()->foundLabel()->text(),
              QStringLiteral("Found: %1").arg(tab->list()->model()->rowCount()));
    EXPECT_EQ(rows(*tab), [this] {
        QStringList expected;
        for (const SearchHit &hit : store.search(QStringLiteral("a"), true))
            expected.append(hit.snippet.abbreviation);
        return expected;
    }());
    // The group badge shows while searching.
    EXPECT_TRUE(tab->list()->model()->index(0).data(SnippetListModel::ShowGroupRole).toBool());

    tab->list()->clearButton()->click();
    EXPECT_TRUE(tab->searchText().isEmpty());
}

TEST_F(SnippetsTabTest, AddSelectsHighlightsAndClearsTheHighlightLater)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)})});
    auto tab = makeTab();
    QTest::keyClicks(tab->list()->searchField(), QStringLiteral("sig"));
    tab->list()->addButton()->click();

    ASSERT_EQ(store.groups().first().snippets.size(), 2);
    const Snippet added = store.groups().first().snippets.last();
    EXPECT_TRUE(added.abbreviation.isEmpty());
    EXPECT_TRUE(added.caseSensitive);
    EXPECT_FALSE(added.adaptCase);
    EXPECT_TRUE(tab->searchText().isEmpty());
    EXPECT_EQ(tab->sort(), SnippetSort::recentlyModified);
    EXPECT_EQ(tab->selectedSnippetID(), added.id);
    EXPECT_EQ(tab->justAddedID(), added.id);
    EXPECT_EQ(rows(*tab).first(), QString());
    ASSERT_NE(tab->editor(), nullptr);
    EXPECT_EQ(tab->editor()->snippet().id, added.id);
    EXPECT_TRUE(tab->list()->model()->index(0).data(SnippetListModel::JustAddedRole).toBool());

    // A second add before the first highlight ends keeps its own highlight.
    QTest::qWait(SnippetsTab::highlightMs / 2);
    tab->addSnippet();
    const QUuid second = *tab->selectedSnippetID();
    QTest::qWait(SnippetsTab::highlightMs / 2 + 200);
    EXPECT_EQ(tab->justAddedID(), second);
    QTest::qWait(SnippetsTab::highlightMs / 2);
    EXPECT_FALSE(tab->justAddedID());
}

TEST_F(SnippetsTabTest, AddingIntoAVanishedGroupKeepsTheSnippet)
{
    store.setGroups({named(QStringLiteral("Work"), {}), named(QStringLiteral("Home"), {})});
    auto tab = makeTab();
    clickRow(tab->sidebar()->view(), 1);
    const QUuid home = store.groups().at(1).id;
    ASSERT_EQ(tab->selectedGroupID(), home);

    // The selected group goes away under the page (a reload from disk): the new snippet goes
    // into the first group rather than nowhere.
    store.setGroups({store.groups().first()});
    tab->addSnippet();
    EXPECT_EQ(store.groups().first().snippets.size(), 1);
    EXPECT_EQ(tab->selectedGroupID(), store.groups().first().id);

    // With no group left at all, a new group holds it.
    tab->selectGroup(store.groups().first().id);
    store.setGroups({});
    tab->addSnippet();
    ASSERT_EQ(store.groups().size(), 1);
    EXPECT_EQ(store.groups().first().name, QStringLiteral("New Group"));
    EXPECT_EQ(store.groups().first().snippets.size(), 1);
}

TEST_F(SnippetsTabTest, NewSnippetCommandWithoutGroupsChangesNothing)
{
    auto tab = makeTab();
    EXPECT_FALSE(tab->list()->addButton()->isEnabled());
    tab->setSearchText(QStringLiteral("x"));
    tab->addSnippet();
    EXPECT_TRUE(store.groups().isEmpty());
    EXPECT_TRUE(tab->searchText().isEmpty());
}

TEST_F(SnippetsTabTest, DuplicateNamesTheCopyAndDeleteActionsFollowTheSelection)
{
    Snippet sig = modified(QStringLiteral("sig"), 1, {Fixtures::Disabled}, QStringLiteral("Signature"));
    Snippet sig2 = modified(QStringLiteral("sig2"), 2);
    Snippet empty = modified(QString(), 3);
    store.setGroups({named(QStringLiteral("Work"), {sig, sig2, empty})});
    auto tab = makeTab();

    tab->duplicate(SearchHit{sig, store.groups().first().id, QStringLiteral("Work"), 0});
    Snippet copy = store.groups().first().snippets.last();
    EXPECT_EQ(copy.abbreviation, QStringLiteral("sig3"));
    EXPECT_EQ(copy.label, QStringLiteral("Signature (copy)"));
    EXPECT_FALSE(copy.enabled);
    EXPECT_EQ(tab->selectedSnippetID(), copy.id);
    EXPECT_EQ(tab->justAddedID(), copy.id);

    tab->duplicate(SearchHit{sig2, store.groups().first().id, QStringLiteral("Work"), 0});
    EXPECT_EQ(store.groups().first().snippets.last().abbreviation, QStringLiteral("sig22"));
    tab->duplicate(SearchHit{empty, store.groups().first().id, QStringLiteral("Work"), 0});
    EXPECT_TRUE(store.groups().first().snippets.last().abbreviation.isEmpty());
    EXPECT_TRUE(store.groups().first().snippets.last().label.isEmpty());

    // Turning a snippet on keeps its modification time, so it keeps its place.
    const SearchHit disabled{sig, store.groups().first().id, QStringLiteral("Work"), 0};
    trigger(tab->list()->rowMenu(disabled, tab.get()), QStringLiteral("toggleSnippet"));
    const Snippet enabled = *std::find_if(store.groups().first().snippets.cbegin(), store.groups().first().snippets.cend(),
                                          [&sig](const Snippet &s) { return s.id == sig.id; });
    EXPECT_TRUE(enabled.enabled);
    EXPECT_EQ(enabled.modifiedAt, sig.modifiedAt);

    // Deleting another row from its menu keeps the selection; the selected one clears it.
    const QUuid selected = *tab->selectedSnippetID();
    trigger(tab->list()->rowMenu(SearchHit{sig2, store.groups().first().id, QString(), 0}, tab.get()),
            QStringLiteral("deleteSnippet"));
    EXPECT_EQ(tab->selectedSnippetID(), selected);
    tab->list()->removeButton()->click();
    EXPECT_FALSE(tab->selectedSnippetID());
    EXPECT_FALSE(tab->locate(selected));
    EXPECT_FALSE(tab->list()->removeButton()->isEnabled());
    EXPECT_EQ(tab->editor(), nullptr);
}

// The list catches up with the editor only when the typing pauses: a row action taken at once
// acts on the snippet as typed, never on the list's older copy of it.
TEST_F(SnippetsTabTest, RowActionsRightAfterTypingKeepWhatWasTyped)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)})});
    const QUuid sig = store.groups().first().snippets.first().id;
    const QString original = store.groups().first().snippets.first().content;
    auto tab = makeTab();
    tab->selectSnippet(sig);
    ASSERT_NE(tab->editor(), nullptr);
    QTest::keyClicks(tab->editor()->textArea(), QStringLiteral("typed"));
    const QList<SearchHit> rows = tab->list()->model()->hits();
    ASSERT_EQ(rows.size(), 1);

    trigger(tab->list()->rowMenu(rows.first(), tab.get()), QStringLiteral("toggleSnippet"));
    const std::optional<std::pair<QUuid, Snippet>> turnedOff = tab->locate(sig);
    ASSERT_TRUE(turnedOff);
    EXPECT_FALSE(turnedOff->second.enabled);
    EXPECT_EQ(turnedOff->second.content, QStringLiteral("typed") + original);
    EXPECT_EQ(tab->editor()->textArea()->toPlainText(), QStringLiteral("typed") + original);

    QTest::keyClicks(tab->editor()->textArea(), QStringLiteral(" more"));
    const QString typed = tab->editor()->textArea()->toPlainText();
    trigger(tab->list()->rowMenu(rows.first(), tab.get()), QStringLiteral("duplicate"));
    ASSERT_EQ(store.groups().first().snippets.size(), 2);
    for (const Snippet &snippet : store.groups().first().snippets) {
        EXPECT_EQ(snippet.content, typed);
        EXPECT_FALSE(snippet.enabled);
    }
}

// Typing in the editor under a search: the edited row shows the new text at once, and once the
// typing pauses the rows are those the search gives for the library as it now is.
TEST_F(SnippetsTabTest, TypingUnderASearchShowsTheRowAtOnceAndTheSearchesRowsAfterThePause)
{
    QList<Snippet> snippets{modified(QStringLiteral("aa"), 1), modified(QStringLiteral("bb"), 2),
                            modified(QStringLiteral("cc"), 3)};
    snippets[0].content = QStringLiteral("kind regards");
    snippets[1].content = QStringLiteral("regards");
    snippets[2].content = QStringLiteral("nothing here");
    store.setGroups({named(QStringLiteral("Work"), snippets)});
    auto tab = makeTab();
    tab->setSearchText(QStringLiteral("regards"));
    ASSERT_EQ(rows(*tab), (QStringList{QStringLiteral("aa"), QStringLiteral("bb")}));
    const auto typeAtTheEnd = [&](const Snippet &snippet, const QString &text) {
        tab->selectSnippet(snippet.id);
        QPlainTextEdit *area = tab->editor()->textArea();
        area->moveCursor(QTextCursor::End);
        QTest::keyClicks(area, text);
    };
    const auto rowsBecome = [&](const QStringList &expected) {
        return QTest::qWaitFor([&] { return rows(*tab) == expected; }, 5000);
    };

    typeAtTheEnd(snippets[0], QStringLiteral(" and more"));
    EXPECT_EQ(tab->list()->model()->hits().first().snippet.content, QStringLiteral("kind regards and more"));
    EXPECT_EQ(rows(*tab), (QStringList{QStringLiteral("aa"), QStringLiteral("bb")}));

    // Typing that takes the match away, and typing that brings one in.
    tab->editor()->textArea()->selectAll();
    QTest::keyClicks(tab->editor()->textArea(), QStringLiteral("bye"));
    EXPECT_TRUE(rowsBecome({QStringLiteral("bb")}));
    typeAtTheEnd(snippets[2], QStringLiteral(", regards"));
    EXPECT_TRUE(rowsBecome({QStringLiteral("bb"), QStringLiteral("cc")}));
    EXPECT_EQ(tab->list()->model()->hits().last().snippet.content, QStringLiteral("nothing here, regards"));
}

// The editor's writes find their snippet where it is now, also after the library moved it: a
// snippet put before it, one taken away before it, a group put before its group.
TEST_F(SnippetsTabTest, TypingFindsTheSnippetAfterTheLibraryMovedIt)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)}),
                     named(QStringLiteral("Home"), {modified(QStringLiteral("aa"), 1), modified(QStringLiteral("bb"), 2)})});
    const Snippet edited = store.groups().at(1).snippets.at(1);
    auto tab = makeTab();
    tab->selectSnippet(edited.id);
    QPlainTextEdit *area = tab->editor()->textArea();
    area->moveCursor(QTextCursor::End);
    QString typed = edited.content;
    // Each key lands on the edited snippet and on no other.
    const auto typeAndCheck = [&](const QString &text) {
        QList<SnippetGroup> expected = store.groups();
        QTest::keyClicks(area, text);
        typed += text;
        qsizetype found = 0;
        for (SnippetGroup &group : expected) {
            for (Snippet &snippet : group.snippets) {
                if (snippet.id == edited.id) {
                    ++found;
                    snippet.content = typed;
                }
            }
        }
        ASSERT_EQ(found, 1);
        ASSERT_EQ(store.groups().size(), expected.size());
        for (qsizetype g = 0; g < expected.size(); ++g) {
            const QList<Snippet> &now = store.groups().at(g).snippets;
            ASSERT_EQ(now.size(), expected.at(g).snippets.size());
            for (qsizetype i = 0; i < now.size(); ++i) {
                EXPECT_EQ(now.at(i).id, expected.at(g).snippets.at(i).id);
                EXPECT_EQ(now.at(i).content, expected.at(g).snippets.at(i).content) << now.at(i).abbreviation.toStdString();
            }
        }
    };
    typeAndCheck(QStringLiteral("x"));

    QList<SnippetGroup> groups = store.groups();
    groups[1].snippets.insert(0, modified(QStringLiteral("new"), 3));
    store.setGroups(groups);
    typeAndCheck(QStringLiteral("y"));

    store.removeSnippet(store.groups().at(1).snippets.at(1).id, store.groups().at(1).id);
    typeAndCheck(QStringLiteral("z"));

    groups = store.groups();
    groups.prepend(named(QStringLiteral("First"), {modified(QStringLiteral("ff"), 4)}));
    store.setGroups(groups);
    typeAndCheck(QStringLiteral("w"));
}

// A key typed into a snippet that a search shows repaints its row, which takes the new text.
TEST_F(SnippetsTabTest, TypingUnderASearchRepaintsTheEditedRow)
{
    QList<Snippet> snippets{modified(QStringLiteral("aa"), 1), modified(QStringLiteral("bb"), 2)};
    snippets[0].content = QStringLiteral("regards");
    snippets[1].content = QStringLiteral("kind regards");
    store.setGroups({named(QStringLiteral("Work"), snippets)});
    auto tab = makeTab();
    tab->setSearchText(QStringLiteral("regards"));
    tab->selectSnippet(snippets[1].id);
    QPlainTextEdit *area = tab->editor()->textArea();
    area->setFocus();
    area->moveCursor(QTextCursor::End);
    QListView *view = tab->list()->view();
    const int row = tab->list()->model()->row(snippets[1].id);
    ASSERT_GE(row, 0);
    QCoreApplication::processEvents();

    class PaintSpy : public QObject
    {
    public:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
        QRegion painted;
    } spy;
    view->viewport()->installEventFilter(&spy);
    QTest::keyClicks(area, QStringLiteral("!"));
    const QRect rowRect = view->visualRect(tab->list()->model()->index(row));
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.painted.contains(rowRect); }, 5000));
    view->viewport()->removeEventFilter(&spy);
    EXPECT_EQ(tab->list()->model()->index(row).data(SnippetListModel::HitRole).value<SearchHit>().snippet.content,
              QStringLiteral("kind regards!"));
}

// The editor's dates follow each edit as the library records it, with a search showing (where
// the list takes the key without searching again) and without: they read as choosing the
// snippet again shows them.
TEST_F(SnippetsTabTest, TheModifiedDateFollowsTheEdit)
{
    QList<Snippet> snippets{modified(QStringLiteral("aa"), 1), modified(QStringLiteral("bb"), 2)};
    snippets[0].content = QStringLiteral("kind regards");
    store.setGroups({named(QStringLiteral("Work"), snippets)});
    auto tab = makeTab();
    const auto recorded = [&](const QUuid &id) { return tab->locate(id)->second.modifiedAt; };
    const auto dates = [&] { return tab->editor()->findChild<QLabel *>(QStringLiteral("dates"))->text().toStdString(); };
    const auto stamp = [](const QDateTime &time) { return time.toString(Qt::ISODateWithMs).toStdString(); };
    const struct {
        const char *what;
        QString search;
        Snippet snippet;
        std::function<void(SnippetEditor &)> type;
    } edits[] = {
        {"text under a search", QStringLiteral("regards"), snippets[0],
         [](SnippetEditor &editor) {
             editor.textArea()->moveCursor(QTextCursor::End);
             QTest::keyClicks(editor.textArea(), QStringLiteral("!"));
         }},
        {"label", QString(), snippets[1],
         [](SnippetEditor &editor) { QTest::keyClicks(editor.labelField(), QStringLiteral("x")); }},
    };
    for (const auto &edit : edits) {
        tab->setSearchText(edit.search);
        tab->selectSnippet(edit.snippet.id);
        ASSERT_NE(tab->editor(), nullptr) << edit.what;
        const std::string before = dates();
        edit.type(*tab->editor());
        ASSERT_NE(stamp(recorded(edit.snippet.id)), stamp(edit.snippet.modifiedAt)) << edit.what;
        EXPECT_EQ(stamp(tab->editor()->snippet().modifiedAt), stamp(recorded(edit.snippet.id))) << edit.what;
        const std::string shown = dates();
        EXPECT_NE(shown, before) << edit.what;

        const QUuid other = edit.snippet.id == snippets[0].id ? snippets[1].id : snippets[0].id;
        tab->setSearchText(QString());
        tab->selectSnippet(other);
        tab->selectSnippet(edit.snippet.id);
        EXPECT_EQ(dates(), shown) << edit.what;
    }
}

TEST_F(SnippetsTabTest, SelectingAnotherGroupKeepsTheEditorOnItsSnippet)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)}),
                     named(QStringLiteral("Home"), {modified(QStringLiteral("addr"), 1)})});
    auto tab = makeTab();
    clickRow(tab->list()->view(), 0);
    ASSERT_NE(tab->editor(), nullptr);
    const QUuid sig = store.groups().first().snippets.first().id;
    EXPECT_EQ(tab->editor()->snippet().id, sig);
    clickRow(tab->sidebar()->view(), 1);
    EXPECT_EQ(rows(*tab), QStringList{QStringLiteral("addr")});
    ASSERT_NE(tab->editor(), nullptr);
    EXPECT_EQ(tab->editor()->snippet().id, sig);
    EXPECT_EQ(tab->list()->view()->currentIndex().isValid(), false);
}

// One editor serves every snippet chosen: the next one shows whole and nothing of the last one
// stays behind (its excerpt mode, switches, scroll, undo history, an open recorder or form).
TEST_F(SnippetsTabTest, ChoosingAnotherSnippetShowsItAsANewEditorWould)
{
    const QString line = QStringLiteral("lorem ipsum dolor sit amet consectetur\n");
    QString huge;
    while (huge.size() <= SnippetEditor::editableLength)
        huge += line;
    Snippet big = modified(QStringLiteral("big"), 1, {}, QStringLiteral("Long one"));
    big.content = huge;
    big.enabled = false;
    big.adaptCase = true;
    Snippet small = modified(QStringLiteral("small"), 2);
    small.content = QStringLiteral("Kind regards");
    small.enabled = true;
    small.adaptCase = false;
    small.caseSensitive = true;
    store.setGroups({named(QStringLiteral("Work"), {big, small})});
    auto tab = makeTab();
    QCoreApplication::processEvents();

    tab->selectSnippet(big.id);
    SnippetEditor *editor = tab->editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->showsExcerpt());
    editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
    editor->startRecording();
    ASSERT_NE(editor->recorder(), nullptr);
    const QList<SnippetGroup> before = store.groups();

    tab->selectSnippet(small.id);
    QCoreApplication::processEvents();
    ASSERT_EQ(tab->editor(), editor);
    EXPECT_EQ(editor->snippet().id, small.id);
    EXPECT_EQ(editor->abbreviationField()->text(), QStringLiteral("small"));
    EXPECT_EQ(editor->labelField()->text(), QString());
    EXPECT_EQ(editor->textArea()->toPlainText(), QStringLiteral("Kind regards"));
    EXPECT_FALSE(editor->showsExcerpt());
    EXPECT_FALSE(editor->textArea()->isReadOnly());
    EXPECT_FALSE(editor->excerptNotice()->isVisible());
    EXPECT_TRUE(editor->insertBar()->isEnabled());
    EXPECT_TRUE(editor->enabledToggle()->isChecked());
    EXPECT_FALSE(editor->adaptCaseToggle()->isChecked());
    EXPECT_TRUE(editor->caseSensitiveToggle()->isEnabled());
    EXPECT_TRUE(editor->caseSensitiveToggle()->isChecked());
    EXPECT_FALSE(editor->caseLockedNote()->isVisible());
    EXPECT_TRUE(editor->countLabel()->text().contains(u"12")) << editor->countLabel()->text().toStdString();
    EXPECT_EQ(editor->verticalScrollBar()->value(), 0);
    EXPECT_EQ(editor->recorder(), nullptr);
    EXPECT_FALSE(editor->textArea()->document()->isUndoAvailable());
    EXPECT_FALSE(editor->labelField()->isUndoAvailable());
    // Choosing is no edit.
    EXPECT_TRUE(store.groups() == before);

    // A form left open goes with its snippet: its placeholder never lands in the next one.
    editor->openFillIn(FillInKind::text);
    ASSERT_NE(editor->openForm(), nullptr);
    tab->selectSnippet(big.id);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->openForm(), nullptr);
    EXPECT_TRUE(editor->showsExcerpt());
    EXPECT_TRUE(editor->textArea()->isReadOnly());
    EXPECT_EQ(editor->labelField()->text(), QStringLiteral("Long one"));
    EXPECT_TRUE(editor->caseLockedNote()->isVisible());

    // Edits after the switches go to the snippet shown, and only to it.
    tab->selectSnippet(small.id);
    editor->textArea()->setFocus();
    editor->textArea()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textArea(), QStringLiteral(","));
    EXPECT_EQ(tab->locate(small.id)->second.content, QStringLiteral("Kind regards,"));
    EXPECT_TRUE(tab->locate(big.id)->second.content == huge);
    EXPECT_TRUE(tab->locate(big.id)->second.label == QStringLiteral("Long one"));
}

TEST_F(SnippetsTabTest, GroupActionsAskAndWriteThroughTheStore)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1), modified(QStringLiteral("a"), 2)}),
                     named(QStringLiteral("Empty"), {})});
    auto tab = makeTab();
    const QUuid work = store.groups().first().id;
    const QUuid empty = store.groups().at(1).id;

    // Rename: an empty field keeps the name, spaces are accepted as typed.
    answerNextAlert(true, QString());
    trigger(tab->sidebar()->groupMenu(work, tab.get()), QStringLiteral("renameGroup"));
    EXPECT_EQ(store.groups().first().name, QStringLiteral("Work"));
    answerNextAlert(true, QStringLiteral("  "));
    trigger(tab->sidebar()->groupMenu(work, tab.get()), QStringLiteral("renameGroup"));
    EXPECT_EQ(store.groups().first().name, QStringLiteral("  "));
    answerNextAlert(false, QStringLiteral("Other"));
    trigger(tab->sidebar()->groupMenu(work, tab.get()), QStringLiteral("renameGroup"));
    EXPECT_EQ(store.groups().first().name, QStringLiteral("  "));

    // Prefix: the store keeps at most two symbols; letters alone clear it.
    const struct {
        const char *typed;
        std::optional<QString> expected;
    } prefixes[] = {{";;;", QStringLiteral(";;")}, {" # ", QStringLiteral("#")}, {"abc", std::nullopt}};
    for (const auto &c : prefixes) {
        answerNextAlert(true, QString::fromUtf8(c.typed));
        trigger(tab->sidebar()->groupMenu(work, tab.get()), QStringLiteral("groupPrefix"));
        EXPECT_EQ(store.groups().first().prefix, c.expected) << c.typed;
    }

    // Disable flips the menu's title and the row.
    trigger(tab->sidebar()->groupMenu(work, tab.get()), QStringLiteral("toggleGroup"));
    EXPECT_FALSE(store.groups().first().enabled);
    QMenu *menu = tab->sidebar()->groupMenu(work, tab.get());
    EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("toggleGroup"))->text(), QStringLiteral("Turn Group On"));
    delete menu;

    // An empty group goes without asking; a group with snippets asks and states their number.
    tab->selectGroup(empty);
    trigger(tab->sidebar()->groupMenu(empty, tab.get()), QStringLiteral("deleteGroup"));
    EXPECT_EQ(store.groups().size(), 1);
    EXPECT_EQ(tab->selectedGroupID(), work);
    answerNextAlert(false);
    trigger(tab->sidebar()->groupMenu(work, tab.get()), QStringLiteral("deleteGroup"));
    EXPECT_EQ(store.groups().size(), 1);
    EXPECT_TRUE(alertInformative.contains(QStringLiteral("2"))) << alertInformative.toStdString();
    answerNextAlert(true);
    trigger(tab->sidebar()->groupMenu(work, tab.get()), QStringLiteral("deleteGroup"));
    EXPECT_TRUE(store.groups().isEmpty());
    EXPECT_FALSE(tab->selectedGroupID());
}

TEST_F(SnippetsTabTest, NewGroupComesLastSelectedWithTheSearchEmptied)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)})});
    auto tab = makeTab();
    tab->setSearchText(QStringLiteral("sig"));
    tab->sidebar()->addButton()->click();
    ASSERT_EQ(store.groups().size(), 2);
    EXPECT_EQ(store.groups().last().name, QStringLiteral("New Group"));
    EXPECT_EQ(tab->selectedGroupID(), store.groups().last().id);
    EXPECT_TRUE(tab->searchText().isEmpty());
    EXPECT_FALSE(tab->list()->emptyState()->isHidden());
    EXPECT_EQ(tab->list()->emptyText()->text(), QStringLiteral("No snippets here yet"));
}

TEST_F(SnippetsTabTest, ConflictMarkersComeFromOneConflictSetPerRefresh)
{
    Snippet one = modified(QStringLiteral("sig"), 1);
    Snippet two = modified(QStringLiteral("sig"), 2);
    Snippet off = modified(QStringLiteral("sig"), 3, {Fixtures::Disabled});
    store.setGroups({named(QStringLiteral("Work"), {one, two, off})});
    auto tab = makeTab();
    SnippetListModel *model = tab->list()->model();
    const auto conflicting = [model](const QUuid &id) {
        return model->index(model->row(id)).data(SnippetListModel::ConflictingRole).toBool();
    };
    EXPECT_TRUE(conflicting(one.id));
    EXPECT_TRUE(conflicting(two.id));
    EXPECT_FALSE(conflicting(off.id));
}

// The warnings and markers are kept with the library between selections: an edit made elsewhere
// that makes or ends a conflict or an overlap shows at once in the open editor and on the rows,
// and so does one typed in the editor, once the list catches up with the typing.
TEST_F(SnippetsTabTest, ConflictWarningsAndMarkersFollowEditsElsewhere)
{
    AppSettings settings = store.settings();
    settings.expandImmediately = true;
    store.setSettings(settings);
    const Snippet sig = modified(QStringLiteral("sig"), 1);
    Snippet other = modified(QStringLiteral("addr"), 2);
    const Snippet note = modified(QStringLiteral("note"), 3);
    store.setGroups({named(QStringLiteral("Work"), {sig, other, note})});
    const QUuid work = store.groups().first().id;
    auto tab = makeTab();
    SnippetListModel *model = tab->list()->model();
    const auto marked = [model](const QUuid &id) {
        return model->index(model->row(id)).data(SnippetListModel::ConflictingRole).toBool();
    };
    tab->selectSnippet(sig.id);
    QApplication::processEvents();
    SnippetEditor *editor = tab->editor();
    ASSERT_TRUE(editor);
    // Choosing snippet after snippet asks the library as it stands.
    tab->selectSnippet(note.id);
    tab->selectSnippet(sig.id);
    EXPECT_TRUE(editor->conflictRow()->isHidden());
    EXPECT_TRUE(editor->overlapRow()->isHidden());
    EXPECT_FALSE(marked(sig.id));

    other.abbreviation = QStringLiteral("sig");
    store.updateSnippet(other, work);
    EXPECT_FALSE(editor->conflictRow()->isHidden());
    EXPECT_TRUE(marked(sig.id));
    EXPECT_TRUE(marked(other.id));

    other.abbreviation = QStringLiteral("signature");
    store.updateSnippet(other, work);
    EXPECT_TRUE(editor->conflictRow()->isHidden());
    EXPECT_FALSE(editor->overlapRow()->isHidden());
    EXPECT_FALSE(marked(sig.id));
    EXPECT_FALSE(marked(other.id));

    tab->setSnippetEnabled(SearchHit{other, work, QStringLiteral("Work"), 0}, false);
    EXPECT_TRUE(editor->overlapRow()->isHidden());

    // Typed in the editor of another snippet: its warning at once, the markers after the pause.
    tab->selectSnippet(note.id);
    QLineEdit *field = tab->editor()->abbreviationField();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("sig"));
    EXPECT_FALSE(tab->editor()->conflictRow()->isHidden());
    QTest::qWait(SnippetsTab::listRefreshDelayMs + 100);
    EXPECT_TRUE(marked(sig.id));
    EXPECT_TRUE(marked(note.id));
    EXPECT_FALSE(marked(other.id)) << "a switched-off snippet competes for nothing";
    tab->selectSnippet(sig.id);
    EXPECT_FALSE(tab->editor()->conflictRow()->isHidden());
}

// A new search is read from its best hits, wherever the selected snippet stands in it; a refresh of
// the same list (the library changed elsewhere) leaves the list where the user scrolled it.
TEST_F(SnippetsTabTest, ANewSearchStartsAtTheTopAndARefreshKeepsThePlace)
{
    QList<Snippet> snippets;
    for (int i = 0; i < 300; ++i)
        snippets.append(modified(QStringLiteral("lorem%1").arg(i, 3, 10, QLatin1Char('0')), i, {},
                                 QStringLiteral("lorem ipsum")));
    store.setGroups({named(QStringLiteral("Work"), snippets)});
    auto tab = makeTab();
    QListView *view = tab->list()->view();
    QScrollBar *bar = view->verticalScrollBar();

    // The snippet the search lists last, selected before the search: the list goes to it.
    tab->setSearchText(QStringLiteral("lorem"));
    const QUuid last = tab->list()->model()->hits().last().snippet.id;
    tab->setSearchText(QString());
    tab->selectSnippet(last);
    QApplication::processEvents();
    ASSERT_GT(bar->value(), 0);

    QTest::keyClicks(tab->list()->searchField(), QStringLiteral("lorem"));
    QApplication::processEvents();
    ASSERT_EQ(tab->list()->model()->rowCount(), 300);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(view->indexAt(QPoint(4, 4)).row(), 0);
    EXPECT_EQ(view->currentIndex().row(), 299) << "the selection stays marked";

    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    Snippet edited = store.groups().first().snippets.at(5);
    edited.label = QStringLiteral("lorem dolor");
    store.updateSnippet(edited, store.groups().first().id);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), place);
    EXPECT_EQ(view->currentIndex().data(SnippetListModel::SnippetIDRole).toUuid(), last);
}

} // namespace
