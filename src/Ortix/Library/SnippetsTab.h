#pragma once

#include "Library/SnippetSort.h"
#include "Matching/SearchHit.h"
#include "Matching/SnippetSearch.h"
#include "Model/SnippetGroup.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <utility>

class AppearanceSettings;
class GroupsSidebar;
class LocalizationManager;
class QSplitter;
class QStackedWidget;
#include "Library/SnippetEditor.h"
class SnippetListPane;
class Store;

// The library page: the groups sidebar, the snippet list and the editor of the selected snippet,
// side by side in a splitter. It owns the page's state (selected group and snippet, search text,
// sort, the snippet just added) and changes the library only through the store. Selections are
// identifiers; one that names nothing any more shows as no selection.
class SnippetsTab final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int highlightMs = 1600;
    static constexpr int sidebarMinimum = 240;
    static constexpr int sidebarMaximum = 320;
    static constexpr int listMinimum = 260;
    static constexpr int listMaximum = 420;
    static constexpr int editorMinimum = 420;
    // How long the list waits after a keystroke in the editor before it shows the change.
    static constexpr int listRefreshDelayMs = 150;

    SnippetsTab(Store &store, LocalizationManager &loc, AppearanceSettings &appearance, QWidget *parent = nullptr);
    ~SnippetsTab() override;

    Store &store() const { return m_store; }
    LocalizationManager &loc() const { return m_loc; }
    AppearanceSettings &appearance() const { return m_appearance; }

    // ---- State -----------------------------------------------------------------------------
    std::optional<QUuid> selectedGroupID() const { return m_selectedGroupID; }
    std::optional<QUuid> selectedSnippetID() const { return m_selectedSnippetID; }
    std::optional<QUuid> justAddedID() const { return m_justAddedID; }
    QString searchText() const { return m_searchText; }
    SnippetSort sort() const { return m_sort; }

    void selectGroup(const std::optional<QUuid> &groupID);
    void selectSnippet(const std::optional<QUuid> &snippetID);
    void setSearchText(const QString &text);
    void setSort(SnippetSort sort);

    // ---- Derived ---------------------------------------------------------------------------
    // A search text with anything but spaces and tabs.
    bool isSearching() const;
    // The rows of the list as places in the store's groups: the search's hits, else the selected
    // group's snippets in sort order. Valid for the groups the store holds now.
    const std::vector<SnippetSearch::Place> &visiblePlaces() const;
    // The group and the snippet with that id, wherever it is.
    std::optional<std::pair<QUuid, Snippet>> locate(const QUuid &snippetID) const;

    // ---- Actions ---------------------------------------------------------------------------
    // A new empty snippet in the selected group (the first group when none is selected, or when
    // the selected one no longer exists; a new group when the library has none left).
    void addSnippet();
    void duplicate(const SearchHit &hit);
    void setSnippetEnabled(const SearchHit &hit, bool enabled);
    void deleteSnippet(const SearchHit &hit);
    void deleteSelectedSnippet();
    void focusSearch();

    void createGroup();
    void toggleGroupEnabled(const QUuid &groupID);
    void renameGroup(const QUuid &groupID);
    void setGroupPrefix(const QUuid &groupID);
    void deleteGroup(const QUuid &groupID);

    // The editor of the selected snippet, or none while the pane shows its empty state.
    SnippetEditor *editor() const { return m_editor; }
    GroupsSidebar *sidebar() const { return m_sidebar; }
    SnippetListPane *list() const { return m_list; }
    QSplitter *splitter() const { return m_splitter; }

Q_SIGNALS:
    // The selection, search or sort changed, or the library under them: panes redraw.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<SnippetSearch::Place> computeVisiblePlaces() const;
    // Where the snippet with that id is in the store's groups now (its score left at 0).
    std::optional<SnippetSearch::Place> placeOf(const QUuid &snippetID) const;
    void libraryChanged();
    // Follows the editor's own write of `written` in the shown search without searching again,
    // when the write leaves every row where it was; false when the list must be made anew.
    bool rowFollowsOwnWrite(const Snippet &written);
    // The row of the snippet at `place` among the cached hits, or -1 when it shows in none.
    qsizetype cachedRowOf(const SnippetSearch::Place &place);
    void refresh();
    void showSelectedSnippet();
    void updateEditorInputs();
    void markJustAdded(const QUuid &id);
    void editorChanged(Snippet snippet);

    Store &m_store;
    LocalizationManager &m_loc;
    AppearanceSettings &m_appearance;

    std::optional<QUuid> m_selectedGroupID;
    std::optional<QUuid> m_selectedSnippetID;
    std::optional<QUuid> m_justAddedID;
    QString m_searchText;
    SnippetSort m_sort = SnippetSort::abbreviation;
    bool m_appeared = false;

    QSplitter *m_splitter = nullptr;
    GroupsSidebar *m_sidebar = nullptr;
    SnippetListPane *m_list = nullptr;
    QStackedWidget *m_editorPane = nullptr;
    QWidget *m_emptyEditor = nullptr;
    // The one editor, made when the first snippet is chosen and reused for every later one;
    // m_editor is it while it shows a snippet, and none while the pane shows its empty state.
    SnippetEditor *m_editorWidget = nullptr;
    QPointer<SnippetEditor> m_editor;
    // What the editor last wrote, to tell its own writes from changes made elsewhere.
    std::optional<Snippet> m_lastWritten;
    bool m_ownWritePending = false;
    bool m_ownWriteChangedAbbreviation = false;
    QTimer m_listRefresh;
    struct HitsCache {
        QList<SnippetGroup> groups;   // shared with the library it was made from
        std::optional<QUuid> groupID;
        QString searchText;
        SnippetSort sort;
        std::vector<SnippetSearch::Place> places;
        // The row (-1: none) of the snippet last looked up by place, which the editor's next key
        // asks for again.
        std::optional<std::pair<SnippetSearch::Place, qsizetype>> lastRow;
    };
    mutable std::optional<HitsCache> m_hitsCache;
    // Where the snippet last looked up by id was: the editor asks for its own on every key.
    mutable std::optional<SnippetSearch::Place> m_lastPlace;
};
