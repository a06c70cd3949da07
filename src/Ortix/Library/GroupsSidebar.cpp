#include "Library/GroupsSidebar.h"

#include "Library/GroupListModel.h"
#include "Library/GroupRowDelegate.h"
#include "Library/SnippetsTab.h"
#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/Contrast.h"
#include "UI/ControlStyle.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "UI/ReturnKey.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

GroupsSidebar::GroupsSidebar(SnippetsTab &tab, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("groupsSidebar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("groupsHeader"));
    m_header->setTextFormat(Qt::PlainText);
    QFont headerFont = Typography::sized(TextStyle::subheadline);
    headerFont.setWeight(QFont::DemiBold);
    m_header->setFont(headerFont);
    m_header->setContentsMargins(14, 10, 8, 4);
    column->addWidget(m_header);

    m_model = new GroupListModel(this);
    m_view = new QListView(this);
    // A thin bar in the palette's colours, as on the settings page.
    m_view->verticalScrollBar()->setStyle(ControlStyle::instance());
    m_view->setObjectName(QStringLiteral("groupList"));
    m_view->setModel(m_model);
    auto *delegate = new GroupRowDelegate(tab.loc(), tab.appearance(), m_view);
    m_view->setItemDelegate(delegate);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setFrameShape(QFrame::NoFrame);
    // Rows elide their names: there is nothing to the side to scroll to.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setUniformItemSizes(true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; padding: 0 6px; }"));
    column->addWidget(m_view, 1);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !current.isValid())
            return;
        m_tab.selectGroup(current.data(GroupListModel::GroupIDRole).toUuid());
    });
    connect(delegate, &GroupRowDelegate::moreRequested, this, [this](const QModelIndex &index, const QPoint &at) {
        showMenu(index.data(GroupListModel::GroupIDRole).toUuid(), at);
    });
    connect(m_view, &QListView::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_view->indexAt(at);
        if (index.isValid())
            showMenu(index.data(GroupListModel::GroupIDRole).toUuid(), m_view->viewport()->mapToGlobal(at));
    });

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(2);
    m_add = new QToolButton(footer);
    m_add->setObjectName(QStringLiteral("newGroup"));
    m_add->setAutoRaise(true);
    ReturnKey::pressesButton(m_add);
    connect(m_add, &QToolButton::clicked, this, [this] { m_tab.createGroup(); });
    row->addWidget(m_add);
    row->addStretch(1);
    m_count = new QLabel(footer);
    m_count->setObjectName(QStringLiteral("snippetCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Typography::sized(TextStyle::subheadline));
    row->addWidget(m_count);
    column->addWidget(footer);
}

void GroupsSidebar::refresh()
{
    const LocalizationManager &loc = m_tab.loc();
    const Store &store = m_tab.store();
    m_header->setText(loc.localized(QStringLiteral("snippets.groups.header")));
    m_add->setToolTip(loc.localized(QStringLiteral("snippets.newGroup.help")));
    m_add->setIcon(SystemSymbol::icon(QStringLiteral("plus"), SemanticStyle::primaryLabel(this)));

    m_syncing = true;
    // The same shared list is the same library; only a changed one is compared, then reset.
    const bool same = m_model->groups().constData() == store.groups().constData()
        && m_model->groups().size() == store.groups().size();
    if ((!same && m_model->groups() != store.groups()) || m_model->libraryPrefix() != store.settings().prefix)
        m_model->setGroups(store.groups(), store.settings().prefix);
    const int row = m_tab.selectedGroupID() ? m_model->row(*m_tab.selectedGroupID()) : -1;
    if (row >= 0)
        m_view->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    else
        m_view->selectionModel()->clear();
    m_syncing = false;

    qsizetype total = 0;
    for (const SnippetGroup &group : store.groups())
        total += group.snippets.size();
    m_count->setText(loc.localized(QStringLiteral("snippets.count"), {qlonglong(total)}));
    // The levels are worked out on the window colour; this pane is painted in the sidebar's,
    // which in some palettes is a good deal lighter.
    const QColor sidebar = Palette::named(m_tab.appearance().palette()).sidebar.resolved();
    const auto onSidebar = [this, &sidebar](const QColor &level) {
        return QStringLiteral("color: %1;").arg(SemanticStyle::css(
            Contrast::reaching(level, SemanticStyle::primaryLabel(this), sidebar, Contrast::textMinimum)));
    };
    m_count->setStyleSheet(onSidebar(SemanticStyle::tertiaryLabel(this)));
    m_header->setStyleSheet(onSidebar(SemanticStyle::secondaryLabel(this)));
    m_view->viewport()->update();
    update();
}

QMenu *GroupsSidebar::groupMenu(const QUuid &groupID, QWidget *parent)
{
    const LocalizationManager &loc = m_tab.loc();
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("groupMenu"));
    const std::optional<qsizetype> index = m_tab.store().groupIndex(groupID);
    const bool enabled = index && m_tab.store().groups().at(*index).enabled;
    QAction *toggle = menu->addAction(loc.localized(enabled ? QStringLiteral("snippets.group.disable")
                                                            : QStringLiteral("snippets.group.enable")));
    toggle->setObjectName(QStringLiteral("toggleGroup"));
    connect(toggle, &QAction::triggered, this, [this, groupID] { m_tab.toggleGroupEnabled(groupID); });
    QAction *rename = menu->addAction(loc.localized(QStringLiteral("snippets.group.rename")));
    rename->setObjectName(QStringLiteral("renameGroup"));
    connect(rename, &QAction::triggered, this, [this, groupID] { m_tab.renameGroup(groupID); });
    QAction *prefix = menu->addAction(loc.localized(QStringLiteral("snippets.group.prefix")));
    prefix->setObjectName(QStringLiteral("groupPrefix"));
    connect(prefix, &QAction::triggered, this, [this, groupID] { m_tab.setGroupPrefix(groupID); });
    menu->addSeparator();
    QAction *remove = menu->addAction(loc.localized(QStringLiteral("snippets.group.delete")));
    remove->setObjectName(QStringLiteral("deleteGroup"));
    connect(remove, &QAction::triggered, this, [this, groupID] { m_tab.deleteGroup(groupID); });
    return menu;
}

void GroupsSidebar::showMenu(const QUuid &groupID, const QPoint &globalPosition)
{
    QMenu *menu = groupMenu(groupID, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void GroupsSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::named(m_tab.appearance().palette()).sidebar.resolved());
}
