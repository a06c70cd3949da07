#pragma once

#include "Library/SnippetSort.h"
#include "Model/SnippetGroup.h"

#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SnippetListModel;
class SnippetsTab;
struct SearchHit;

// The library page's middle pane: the search field, the list of visible snippets (a model and a
// delegate, so a library of any size scrolls the same) or the empty state, and a footer with the
// add and remove buttons and the sort menu, or the number of hits while searching.
class SnippetListPane final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int scrollAnimationMs = 250;

    explicit SnippetListPane(SnippetsTab &tab, QWidget *parent = nullptr);

    void refresh();
    // Marks the selected snippet's row, for a change of the selection alone: the rows and their
    // looks stay as the last refresh made them.
    void showSelection();
    // Shows the library's new text of the snippet in `row` (-1: a snippet the list does not show),
    // the rows staying as they were.
    void showEdited(qsizetype row);
    void focusSearch();
    // Highlights the row of a new snippet and scrolls it to the centre; none ends the highlight.
    void showJustAdded(const std::optional<QUuid> &id);
    // The row's actions, in menu order.
    QMenu *rowMenu(const SearchHit &hit, QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QListView *view() const { return m_view; }
    SnippetListModel *model() const { return m_model; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QComboBox *sortMenu() const { return m_sort; }
    QLabel *foundLabel() const { return m_found; }
    QWidget *emptyState() const { return m_empty; }
    QLabel *emptyText() const { return m_emptyText; }
    QPushButton *emptyAction() const { return m_emptyAction; }

private:
    QWidget *makeSearchBar();
    QWidget *makeEmptyState();
    QWidget *makeFooter();
    void scrollToCentre(int row);
    // Selects the selected snippet's row without scrolling to it, then puts the list at its top
    // for a new list, at the row for a new selection, else back at `place`.
    void markSelection(int place, bool newList);

    SnippetsTab &m_tab;
    QWidget *m_searchBox = nullptr;
    QLabel *m_magnifier = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QStackedWidget *m_body = nullptr;
    SnippetListModel *m_model = nullptr;
    QListView *m_view = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptySymbol = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_emptyAction = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    QComboBox *m_sort = nullptr;
    QLabel *m_found = nullptr;
    bool m_syncing = false;
    // What the list showed at the last refresh: a new search, group or order is a new list and
    // starts at its top, while a refresh of the same list keeps its place.
    struct Scope {
        bool searching = false;
        QString searchText;
        std::optional<QUuid> groupID;
        SnippetSort sort{};
        bool operator==(const Scope &) const = default;
    };
    std::optional<Scope> m_shownScope;
    std::optional<QUuid> m_shownSelection;
};
