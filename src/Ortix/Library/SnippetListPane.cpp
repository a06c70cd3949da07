#include "Library/SnippetListPane.h"

#include "Desktop/Notifications.h"
#include "Library/LibraryProblemBanner.h"
#include "Library/SnippetListModel.h"
#include "Library/SnippetRowDelegate.h"
#include "Library/SnippetsTab.h"
#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/ControlStyle.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "UI/ReturnKey.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString colour(const QColor &color)
{
    return QStringLiteral("color: %1;").arg(SemanticStyle::css(color));
}

} // namespace

SnippetListPane::SnippetListPane(SnippetsTab &tab, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("snippetListPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeSearchBar());

    m_body = new QStackedWidget(this);
    m_model = new SnippetListModel(this);
    m_view = new QListView(m_body);
    // A thin bar in the palette's colours, as on the settings page.
    m_view->verticalScrollBar()->setStyle(ControlStyle::instance());
    m_view->setObjectName(QStringLiteral("snippetList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new SnippetRowDelegate(tab.loc(), m_view));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows elide what does not fit: there is nothing to scroll to sideways, and a narrow pane
    // would otherwise keep a bar sized for the width the rows were first laid out at.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->addWidget(m_view);
    m_body->addWidget(makeEmptyState());
    column->addWidget(m_body, 1);
    column->addWidget(makeFooter());

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !current.isValid())
            return;
        m_tab.selectSnippet(current.data(SnippetListModel::SnippetIDRole).toUuid());
    });
    connect(m_view, &QListView::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_view->indexAt(at);
        if (!index.isValid())
            return;
        QMenu *menu = rowMenu(index.data(SnippetListModel::HitRole).value<SearchHit>(), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_view->viewport()->mapToGlobal(at));
    });
}

QWidget *SnippetListPane::makeSearchBar()
{
    auto *outer = new QWidget(this);
    auto *padding = new QVBoxLayout(outer);
    padding->setContentsMargins(8, 8, 8, 8);
    m_searchBox = new QFrame(outer);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setFixedHeight(24);
    auto *row = new QHBoxLayout(m_searchBox);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    m_magnifier = new QLabel(m_searchBox);
    row->addWidget(m_magnifier);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setFrame(false);
    // Scoped to the field: a rule without a selector also reaches the menu it opens on a right click.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_syncing)
            m_tab.setSearchText(text);
    });
    row->addWidget(m_search, 1);
    m_clear = new QToolButton(m_searchBox);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setIconSize(QSize(14, 14));
    connect(m_clear, &QToolButton::clicked, this, [this] { m_tab.setSearchText(QString()); });
    row->addWidget(m_clear);
    padding->addWidget(m_searchBox);
    return outer;
}

QWidget *SnippetListPane::makeEmptyState()
{
    m_empty = new QWidget(m_body);
    m_empty->setObjectName(QStringLiteral("emptyList"));
    auto *column = new QVBoxLayout(m_empty);
    column->setSpacing(8);
    column->addStretch(1);
    m_emptySymbol = new QLabel(m_empty);
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptySymbol);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    column->addWidget(m_emptyText);
    m_emptyAction = new QPushButton(m_empty);
    m_emptyAction->setObjectName(QStringLiteral("emptyAction"));
    m_emptyAction->setFlat(true);
    ReturnKey::pressesButton(m_emptyAction);
    m_emptyAction->setCursor(Qt::PointingHandCursor);
    connect(m_emptyAction, &QPushButton::clicked, this, [this] {
        if (m_tab.isSearching())
            m_tab.setSearchText(QString());
        else if (LibraryProblemBanner::headline(m_tab.store(), m_tab.loc()))
            Notifications::defaultCenter().post(Notifications::openSettingsCommand);
        else
            m_tab.addSnippet();
    });
    column->addWidget(m_emptyAction, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_empty;
}

QWidget *SnippetListPane::makeFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("listFooter"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(2);
    m_add = new QToolButton(footer);
    m_add->setObjectName(QStringLiteral("newSnippet"));
    m_add->setAutoRaise(true);
    ReturnKey::pressesButton(m_add);
    connect(m_add, &QToolButton::clicked, this, [this] { m_tab.addSnippet(); });
    row->addWidget(m_add);
    m_remove = new QToolButton(footer);
    m_remove->setObjectName(QStringLiteral("deleteSnippet"));
    m_remove->setAutoRaise(true);
    ReturnKey::pressesButton(m_remove);
    connect(m_remove, &QToolButton::clicked, this, [this] { m_tab.deleteSelectedSnippet(); });
    row->addWidget(m_remove);
    row->addStretch(1);
    m_found = new QLabel(footer);
    m_found->setObjectName(QStringLiteral("found"));
    m_found->setTextFormat(Qt::PlainText);
    m_found->setFont(Typography::sized(TextStyle::subheadline));
    row->addWidget(m_found);
    m_sort = new QComboBox(footer);
    m_sort->setObjectName(QStringLiteral("sort"));
    m_sort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Outlined like the settings page's pop-ups.
    m_sort->setStyle(ControlStyle::instance());
    connect(m_sort, &QComboBox::activated, this, [this](int index) {
        m_tab.setSort(SnippetSorts::allCases().value(index, SnippetSort::abbreviation));
    });
    row->addWidget(m_sort);
    return footer;
}

void SnippetListPane::refresh()
{
    const LocalizationManager &loc = m_tab.loc();
    const Store &store = m_tab.store();
    const Palette palette = Palette::named(m_tab.appearance().palette());
    const bool searching = m_tab.isSearching();
    const QColor secondary = SemanticStyle::secondaryLabel(this);

    m_syncing = true;
    if (m_search->text() != m_tab.searchText())
        m_search->setText(m_tab.searchText());
    m_search->setPlaceholderText(loc.localized(QStringLiteral("snippets.search.placeholder")));
    m_syncing = false;
    m_searchBox->setStyleSheet(QStringLiteral("QFrame#searchBox { background: %1; border-radius: %2px; }")
                                   .arg(SemanticStyle::css(palette.field.resolved()))
                                   .arg(palette.smallRadius));
    const int symbol = Typography::pixelSize(TextStyle::callout);
    m_magnifier->setPixmap(SystemSymbol::pixmap(QStringLiteral("magnifyingglass"), QSize(symbol, symbol), secondary,
                                                devicePixelRatioF()));
    m_clear->setVisible(!m_tab.searchText().isEmpty());
    m_clear->setIcon(SystemSymbol::icon(QStringLiteral("xmark.circle.fill"), secondary));
    m_clear->setToolTip(loc.localized(QStringLiteral("snippets.clearSearch")));

    // Both are kept with the library they were made from: a new selection, group or search
    // reuses the conflict set, and the store follows an edit of one trigger without a new pass.
    const std::vector<SnippetSearch::Place> &places = m_tab.visiblePlaces();
    const QSet<QUuid> conflicting = store.conflictingSnippetIDs();
    QHash<QUuid, QString> prefixes;
    for (const SnippetGroup &group : store.groups())
        prefixes.insert(group.id, store.prefix(group));
    const auto count = qsizetype(places.size());

    const Scope scope = searching ? Scope{true, m_tab.searchText(), std::nullopt, SnippetSort{}}
                                  : Scope{false, QString(), m_tab.selectedGroupID(), m_tab.sort()};
    const int place = m_view->verticalScrollBar()->value();

    m_syncing = true;
    m_model->setRows(store.groups(), places, conflicting, std::move(prefixes), searching);
    m_model->setJustAdded(m_tab.justAddedID());
    m_syncing = false;
    markSelection(place, scope != m_shownScope);
    m_shownScope = scope;

    m_body->setCurrentWidget(count == 0 ? m_empty : static_cast<QWidget *>(m_view));
    const QColor tertiary = SemanticStyle::tertiaryLabel(this);
    const int large = Typography::pixelSize(TextStyle::largeTitle);
    m_emptySymbol->setPixmap(SystemSymbol::pixmap(searching ? QStringLiteral("magnifyingglass") : QStringLiteral("tray"),
                                                  QSize(large, large), tertiary, devicePixelRatioF()));
    m_emptyText->setStyleSheet(colour(secondary));
    if (searching) {
        m_emptyText->setText(loc.localized(QStringLiteral("snippets.empty.noMatch"), {m_tab.searchText()}));
        m_emptyAction->setText(loc.localized(QStringLiteral("snippets.clearSearch")));
    } else if (const std::optional<QString> problem = LibraryProblemBanner::headline(store, loc)) {
        // A library that could not be read, or is out of reach, is not an empty one.
        m_emptyText->setText(*problem);
        m_emptyAction->setText(loc.localized(QStringLiteral("library.problem.openSettings")));
    } else {
        m_emptyText->setText(loc.localized(QStringLiteral("snippets.empty.groupEmpty")));
        m_emptyAction->setText(loc.localized(QStringLiteral("snippets.empty.addOne")));
    }
    m_emptyAction->setStyleSheet(QStringLiteral("QPushButton { border: none; %1 }")
                                     .arg(colour(SemanticStyle::accent(this))));

    const QColor primary = SemanticStyle::primaryLabel(this);
    m_add->setIcon(SystemSymbol::icon(QStringLiteral("plus"), primary));
    m_add->setToolTip(loc.localized(QStringLiteral("snippets.new.help")));
    m_add->setEnabled(!store.groups().isEmpty());
    m_remove->setIcon(SystemSymbol::icon(QStringLiteral("minus"), primary));
    m_remove->setToolTip(loc.localized(QStringLiteral("snippets.delete.help")));

    m_found->setVisible(searching);
    m_found->setText(loc.localized(QStringLiteral("snippets.found"), {qlonglong(count)}));
    m_found->setStyleSheet(colour(secondary));
    m_sort->setVisible(!searching);
    m_sort->setToolTip(loc.localized(QStringLiteral("snippets.sort.help")));
    {
        const QSignalBlocker blocker(m_sort);
        m_sort->clear();
        for (const SnippetSort sort : SnippetSorts::allCases())
            m_sort->addItem(loc.localized(SnippetSorts::titleKey(sort)));
        m_sort->setCurrentIndex(int(SnippetSorts::allCases().indexOf(m_tab.sort())));
    }
}

void SnippetListPane::showSelection()
{
    markSelection(m_view->verticalScrollBar()->value(), false);
}

void SnippetListPane::showEdited(qsizetype row)
{
    m_model->followEdit(m_tab.store().groups());
    // The row is painted again rather than announced as changed: the list view answers a changed
    // row by laying out every row again (100,000 of them for a large search, on every key typed
    // into the editor), while its rows are all of one height and this one keeps its own.
    if (row >= 0)
        m_view->update(m_model->index(int(row)));
}

void SnippetListPane::markSelection(int place, bool newList)
{
    const std::optional<QUuid> selected = m_tab.selectedSnippetID();
    const int row = selected ? m_model->row(*selected) : -1;
    m_syncing = true;
    // Marking the selected row must not scroll to it: where the list stands is settled below.
    const bool autoScroll = m_view->hasAutoScroll();
    m_view->setAutoScroll(false);
    if (row >= 0)
        m_view->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    else
        m_view->selectionModel()->clear();
    m_view->setAutoScroll(autoScroll);
    m_syncing = false;
    QScrollBar *bar = m_view->verticalScrollBar();
    if (newList)
        bar->setValue(0);
    else if (selected != m_shownSelection && row >= 0)
        m_view->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
    else
        bar->setValue(place);
    m_shownSelection = selected;
    m_remove->setEnabled(selected.has_value());
}

void SnippetListPane::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
}

void SnippetListPane::showJustAdded(const std::optional<QUuid> &id)
{
    m_model->setJustAdded(id);
    if (!id)
        return;
    const int row = m_model->row(*id);
    if (row >= 0)
        scrollToCentre(row);
}

void SnippetListPane::scrollToCentre(int row)
{
    QScrollBar *bar = m_view->verticalScrollBar();
    const int from = bar->value();
    m_view->scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
    const int to = bar->value();
    if (from == to)
        return;
    bar->setValue(from);
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(scrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QMenu *SnippetListPane::rowMenu(const SearchHit &hit, QWidget *parent)
{
    const LocalizationManager &loc = m_tab.loc();
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("snippetMenu"));
    QAction *duplicate = menu->addAction(loc.localized(QStringLiteral("snippets.duplicate")));
    duplicate->setObjectName(QStringLiteral("duplicate"));
    connect(duplicate, &QAction::triggered, this, [this, hit] { m_tab.duplicate(hit); });
    QAction *toggle = menu->addAction(
        loc.localized(hit.snippet.enabled ? QStringLiteral("snippets.disable") : QStringLiteral("snippets.enable")));
    toggle->setObjectName(QStringLiteral("toggleSnippet"));
    connect(toggle, &QAction::triggered, this, [this, hit] { m_tab.setSnippetEnabled(hit, !hit.snippet.enabled); });
    menu->addSeparator();
    QAction *remove = menu->addAction(loc.localized(QStringLiteral("common.delete")));
    remove->setObjectName(QStringLiteral("deleteSnippet"));
    connect(remove, &QAction::triggered, this, [this, hit] { m_tab.deleteSnippet(hit); });
    return menu;
}
