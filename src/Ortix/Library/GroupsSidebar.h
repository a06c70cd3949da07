#pragma once

#include <QWidget>

class GroupListModel;
class QLabel;
class QListView;
class QMenu;
class QToolButton;
class SnippetsTab;

// The library page's left pane: the groups in stored order under a header, and a footer with the
// new-group button and the number of snippets in the library. Each row's menu (its context menu
// and its more-actions button) turns the group on or off, renames it, sets its prefix or deletes
// it, through the tab.
class GroupsSidebar final : public QWidget
{
    Q_OBJECT

public:
    explicit GroupsSidebar(SnippetsTab &tab, QWidget *parent = nullptr);

    void refresh();
    // The group's actions, in menu order; made for the row's menu each time it opens.
    QMenu *groupMenu(const QUuid &groupID, QWidget *parent);

    QListView *view() const { return m_view; }
    GroupListModel *model() const { return m_model; }
    QToolButton *addButton() const { return m_add; }
    QLabel *countLabel() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showMenu(const QUuid &groupID, const QPoint &globalPosition);

    SnippetsTab &m_tab;
    GroupListModel *m_model = nullptr;
    QListView *m_view = nullptr;
    QLabel *m_header = nullptr;
    QToolButton *m_add = nullptr;
    QLabel *m_count = nullptr;
    bool m_syncing = false;
};
