#include "Library/SnippetsTab.h"

#include "Desktop/Notifications.h"
#include "Library/GroupsSidebar.h"
#include "Library/LibraryAlert.h"
#include "Library/SnippetEditor.h"
#include "Library/SnippetListPane.h"
#include "Localization/LocalizationManager.h"
#include "Matching/AbbreviationNaming.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "Panels/SemanticStyle.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// The editor pane's empty state: a symbol, a title and a hint, centred.
class EmptyEditor final : public QWidget
{
public:
    EmptyEditor(const LocalizationManager &loc, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("emptyEditor"));
        auto *column = new QVBoxLayout(this);
        column->setSpacing(10);
        column->addStretch(1);
        m_symbol = new QLabel(this);
        m_symbol->setAlignment(Qt::AlignCenter);
        column->addWidget(m_symbol);
        m_title = new QLabel(loc.localized(QStringLiteral("editor.empty.title")), this);
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setTextFormat(Qt::PlainText);
        column->addWidget(m_title);
        m_hint = new QLabel(loc.localized(QStringLiteral("editor.empty.hint")), this);
        m_hint->setAlignment(Qt::AlignCenter);
        m_hint->setTextFormat(Qt::PlainText);
        m_hint->setWordWrap(true);
        m_hint->setFont(Typography::sized(TextStyle::subheadline));
        column->addWidget(m_hint);
        column->addStretch(1);

        restyle();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        // The colours follow the light or dark look at once.
        if (event->type() == QEvent::PaletteChange && !m_restyling) {
            m_restyling = true;
            restyle();
            m_restyling = false;
        }
    }

private:
    void restyle()
    {
        const QColor tertiary = SemanticStyle::tertiaryLabel(this);
        m_symbol->setPixmap(SystemSymbol::pixmap(QStringLiteral("text.badge.plus"), QSize(40, 40), tertiary,
                                                 devicePixelRatioF()));
        m_title->setStyleSheet(QStringLiteral("color: %1;").arg(SemanticStyle::css(SemanticStyle::secondaryLabel(this))));
        m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(SemanticStyle::css(tertiary)));
    }

    bool m_restyling = false;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
};

} // namespace

SnippetsTab::SnippetsTab(Store &store, LocalizationManager &loc, AppearanceSettings &appearance, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
{
    setObjectName(QStringLiteral("snippetsTab"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    layout->addWidget(m_splitter);

    m_sidebar = new GroupsSidebar(*this, m_splitter);
    m_sidebar->setMinimumWidth(sidebarMinimum);
    m_sidebar->setMaximumWidth(sidebarMaximum);
    m_list = new SnippetListPane(*this, m_splitter);
    m_list->setMinimumWidth(listMinimum);
    m_list->setMaximumWidth(listMaximum);
    m_editorPane = new QStackedWidget(m_splitter);
    m_editorPane->setMinimumWidth(editorMinimum);
    m_emptyEditor = new EmptyEditor(m_loc, m_editorPane);
    m_editorPane->addWidget(m_emptyEditor);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_editorPane);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    m_splitter->setSizes({sidebarMinimum, 300, 600});

    m_listRefresh.setSingleShot(true);
    m_listRefresh.setInterval(listRefreshDelayMs);
    connect(&m_listRefresh, &QTimer::timeout, this, &SnippetsTab::refresh);
    connect(&m_store, &Store::groupsChanged, this, &SnippetsTab::libraryChanged);
    connect(&m_store, &Store::settingsChanged, this, &SnippetsTab::libraryChanged);
    connect(&m_store, &Store::loadFailureChanged, this, &SnippetsTab::libraryChanged);
    connect(&m_store, &Store::isLibraryUnavailableChanged, this, &SnippetsTab::libraryChanged);
    connect(&m_appearance, &AppearanceSettings::paletteChanged, this, &SnippetsTab::refresh);
    connect(&m_loc, &LocalizationManager::languageChanged, this, &SnippetsTab::refresh);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &SnippetsTab::refresh);
    Notifications &center = Notifications::defaultCenter();
    connect(&center, &Notifications::newSnippetRequested, this, [this] {
        if (isVisible())
            addSnippet();
    });
    connect(&center, &Notifications::focusSearchRequested, this, [this] {
        if (isVisible())
            focusSearch();
    });
}

SnippetsTab::~SnippetsTab() = default;

void SnippetsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    if (!m_selectedGroupID && !m_store.groups().isEmpty())
        m_selectedGroupID = m_store.groups().first().id;
    refresh();
    showSelectedSnippet();
}

// ---- State ---------------------------------------------------------------------------------

void SnippetsTab::selectGroup(const std::optional<QUuid> &groupID)
{
    if (m_selectedGroupID == groupID)
        return;
    m_selectedGroupID = groupID;
    refresh();
}

void SnippetsTab::selectSnippet(const std::optional<QUuid> &snippetID)
{
    if (m_selectedSnippetID == snippetID)
        return;
    m_selectedSnippetID = snippetID;
    showSelectedSnippet();
    // Only the selection moved: the rows, the groups and the looks stay as the last refresh made
    // them, unless the list is still to catch up with typing in the editor.
    if (m_listRefresh.isActive()) {
        refresh();
        return;
    }
    m_list->showSelection();
    Q_EMIT stateChanged();
}

void SnippetsTab::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    refresh();
}

void SnippetsTab::setSort(SnippetSort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    refresh();
}

bool SnippetsTab::isSearching() const
{
    return !trimmedBlanks(m_searchText).isEmpty();
}

const std::vector<SnippetSearch::Place> &SnippetsTab::visiblePlaces() const
{
    // The rows are kept with what they were made from: a new selected snippet, a highlight or a
    // refresh for another reason reuses them instead of sorting or searching the library again.
    const QList<SnippetGroup> &groups = m_store.groups();
    if (m_hitsCache && m_hitsCache->groups.constData() == groups.constData()
        && m_hitsCache->groups.size() == groups.size() && m_hitsCache->groupID == m_selectedGroupID
        && m_hitsCache->searchText == m_searchText && m_hitsCache->sort == m_sort)
        return m_hitsCache->places;
    m_hitsCache = HitsCache{groups, m_selectedGroupID, m_searchText, m_sort, computeVisiblePlaces(), std::nullopt};
    return m_hitsCache->places;
}

std::vector<SnippetSearch::Place> SnippetsTab::computeVisiblePlaces() const
{
    // Places, not copies: a search over a large library finds tens of thousands of snippets, of
    // which the list shows a screenful.
    if (isSearching())
        return m_store.searchPlaces(m_searchText, true);
    if (!m_selectedGroupID)
        return {};
    const std::optional<qsizetype> index = m_store.groupIndex(*m_selectedGroupID);
    if (!index)
        return {};
    std::vector<SnippetSearch::Place> places;
    const QList<qsizetype> positions = SnippetSorts::sortedPositions(m_store.groups().at(*index).snippets, m_sort);
    places.reserve(size_t(positions.size()));
    for (const qsizetype position : positions)
        places.push_back(SnippetSearch::Place{*index, position, 0});
    return places;
}

std::optional<SnippetSearch::Place> SnippetsTab::placeOf(const QUuid &snippetID) const
{
    // The place found last is looked at first: every key typed into the editor looks up its
    // snippet several times, and a pass over a library of 100,000 snippets for each would be
    // felt in the typing.
    const QList<SnippetGroup> &groups = m_store.groups();
    if (m_lastPlace && m_lastPlace->group < groups.size()) {
        const QList<Snippet> &snippets = groups.at(m_lastPlace->group).snippets;
        if (m_lastPlace->snippet < snippets.size() && snippets.at(m_lastPlace->snippet).id == snippetID)
            return m_lastPlace;
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<Snippet> &snippets = groups.at(g).snippets;
        for (qsizetype position = 0; position < snippets.size(); ++position) {
            if (snippets.at(position).id == snippetID) {
                m_lastPlace = SnippetSearch::Place{g, position, 0};
                return m_lastPlace;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::pair<QUuid, Snippet>> SnippetsTab::locate(const QUuid &snippetID) const
{
    const std::optional<SnippetSearch::Place> place = placeOf(snippetID);
    if (!place)
        return std::nullopt;
    const SnippetGroup &group = m_store.groups().at(place->group);
    return std::make_pair(group.id, group.snippets.at(place->snippet));
}

// ---- Refreshing ----------------------------------------------------------------------------

void SnippetsTab::refresh()
{
    m_listRefresh.stop();
    m_sidebar->refresh();
    m_list->refresh();
    Q_EMIT stateChanged();
}

void SnippetsTab::libraryChanged()
{
    // The editor first: it takes the library's value of its snippet when that changed elsewhere
    // (a reload from disk, a resolved conflict), and goes when its snippet went, so it never
    // writes a stale copy back.
    bool ownWrite = false;
    if (m_editor) {
        const std::optional<std::pair<QUuid, Snippet>> located = locate(m_editor->snippet().id);
        if (!located) {
            showSelectedSnippet();
        } else if (m_lastWritten && located->second == *m_lastWritten) {
            ownWrite = m_ownWritePending;
            // The editor wrote its copy without the time of the edit, which the library now holds.
            m_editor->followModified(located->second.modifiedAt);
        } else {
            Snippet working = m_editor->snippet();
            working.modifiedAt = located->second.modifiedAt;
            if (working != located->second)
                m_editor->adopt(located->second);
            m_lastWritten = located->second;
        }
    }
    const bool abbreviationChanged = m_ownWriteChangedAbbreviation;
    m_ownWritePending = false;
    m_ownWriteChangedAbbreviation = false;
    if (!ownWrite) {
        updateEditorInputs();
        m_listRefresh.stop();
        refresh();
        return;
    }
    // A keystroke in the editor: its warnings follow the abbreviation at once, and the list
    // catches up when the typing pauses, so that typing never waits for the whole library.
    if (abbreviationChanged)
        updateEditorInputs();
    if (!abbreviationChanged && m_lastWritten && rowFollowsOwnWrite(*m_lastWritten))
        return;
    m_listRefresh.start();
}

bool SnippetsTab::rowFollowsOwnWrite(const Snippet &written)
{
    // The rows of a search are ordered by score, then by the abbreviation, then by library order.
    // A write that kept the abbreviation and the snippet's place keeps the order of every row as
    // long as the snippet's own score stays as it was: its row takes the new text at once, and a
    // library of 100,000 snippets is not searched again for every key typed into the editor.
    if (!isSearching() || m_listRefresh.isActive() || !m_hitsCache)
        return false;
    HitsCache &cache = *m_hitsCache;
    const QList<SnippetGroup> &groups = m_store.groups();
    if (cache.groupID != m_selectedGroupID || cache.searchText != m_searchText || cache.sort != m_sort
        || cache.groups.size() != groups.size())
        return false;
    const std::optional<SnippetSearch::Place> place = placeOf(written.id);
    if (!place)
        return false;
    const QList<Snippet> &snippets = groups.at(place->group).snippets;
    const QList<Snippet> &before = cache.groups.at(place->group).snippets;
    if (before.size() != snippets.size() || before.at(place->snippet).id != written.id
        || before.at(place->snippet).abbreviation != snippets.at(place->snippet).abbreviation)
        return false;
    const qsizetype row = cachedRowOf(*place);
    SnippetGroup alone;
    alone.snippets = {snippets.at(place->snippet)};
    const QList<SearchHit> hit = SnippetSearch::run(m_searchText, {alone}, true);
    const int score = hit.isEmpty() ? 0 : hit.first().score;
    if (score != (row < 0 ? 0 : cache.places[size_t(row)].score))
        return false;
    cache.groups = groups;
    m_list->showEdited(row);
    return true;
}

qsizetype SnippetsTab::cachedRowOf(const SnippetSearch::Place &place)
{
    HitsCache &cache = *m_hitsCache;
    const auto samePlace = [&place](const SnippetSearch::Place &other) {
        return other.group == place.group && other.snippet == place.snippet;
    };
    if (cache.lastRow && samePlace(cache.lastRow->first))
        return cache.lastRow->second;
    const auto shown = std::find_if(cache.places.begin(), cache.places.end(), samePlace);
    const qsizetype row = shown == cache.places.end() ? -1 : shown - cache.places.begin();
    cache.lastRow = std::pair(place, row);
    return row;
}

void SnippetsTab::showSelectedSnippet()
{
    const std::optional<std::pair<QUuid, Snippet>> located =
        m_selectedSnippetID ? locate(*m_selectedSnippetID) : std::nullopt;
    if (m_editor && located && m_editor->snippet().id == located->second.id)
        return;
    m_lastWritten.reset();
    if (!located) {
        if (m_editor)
            m_editor->unload();
        m_editor = nullptr;
        m_editorPane->setCurrentWidget(m_emptyEditor);
        return;
    }
    const bool focus = m_justAddedID == located->second.id;
    if (!m_editorWidget) {
        m_editorWidget = new SnippetEditor(m_store, m_loc, m_appearance, located->second, focus,
                                           [this](const Snippet &snippet) { editorChanged(snippet); }, m_editorPane);
        m_editorPane->addWidget(m_editorWidget);
    } else {
        m_editorWidget->load(located->second, focus);
    }
    m_editor = m_editorWidget;
    m_lastWritten = located->second;
    m_editorPane->setCurrentWidget(m_editor);
    updateEditorInputs();
}

void SnippetsTab::updateEditorInputs()
{
    if (!m_editor)
        return;
    const Snippet &snippet = m_editor->snippet();
    const std::optional<std::pair<QUuid, Snippet>> located = locate(snippet.id);
    if (!located)
        return;
    const QUuid group = located->first;
    const QList<SearchHit> conflicts = m_store.snippetsClaiming(snippet.abbreviation, group, snippet.id);
    const QList<SearchHit> overlaps = m_store.settings().expandImmediately
        ? m_store.snippetsOverlapping(snippet.abbreviation, group, snippet.id)
        : QList<SearchHit>();
    m_editor->setInputs(m_store.prefix(std::optional<QUuid>(group)), conflicts, overlaps);
}

void SnippetsTab::editorChanged(Snippet snippet)
{
    // Written into the group that holds the snippet now; a snippet that is gone stays gone
    // (the store would otherwise append the editor's copy to the group again).
    const std::optional<std::pair<QUuid, Snippet>> located = locate(snippet.id);
    if (!located)
        return;
    m_ownWriteChangedAbbreviation = snippet.abbreviation != located->second.abbreviation;
    snippet.modifiedAt = QDateTime::currentDateTimeUtc();
    m_lastWritten = snippet;
    m_ownWritePending = true;
    m_store.updateSnippet(snippet, located->first);
}

// ---- Actions -------------------------------------------------------------------------------

void SnippetsTab::markJustAdded(const QUuid &id)
{
    m_justAddedID = id;
    m_list->showJustAdded(id);
    QTimer::singleShot(highlightMs, this, [this, id] {
        if (m_justAddedID == id) {
            m_justAddedID.reset();
            m_list->showJustAdded(std::nullopt);
        }
    });
}

void SnippetsTab::addSnippet()
{
    m_searchText.clear();
    std::optional<QUuid> target;
    if (m_selectedGroupID && m_store.groupIndex(*m_selectedGroupID))
        target = m_selectedGroupID;
    else if (!m_store.groups().isEmpty())
        target = m_store.groups().first().id;
    else if (m_selectedGroupID)
        // The selected group went away with the last of them: the new snippet gets a new group
        // rather than going nowhere.
        target = m_store.addGroup(m_loc.localized(QStringLiteral("snippets.group.newDefaultName"))).id;
    if (!target) {
        refresh();
        return;
    }
    m_selectedGroupID = target;
    m_sort = SnippetSort::recentlyModified;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Snippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.caseSensitive = true;
    snippet.adaptCase = false;
    snippet.enabled = true;
    snippet.createdAt = now;
    snippet.modifiedAt = now;
    m_justAddedID = snippet.id;
    m_store.updateSnippet(snippet, *target);
    m_selectedSnippetID = snippet.id;
    showSelectedSnippet();
    refresh();
    markJustAdded(snippet.id);
}

// A row's hit is the list's copy, which catches up with typing in the editor only when the typing
// pauses: every row action takes the snippet as the library holds it when the action runs.
void SnippetsTab::duplicate(const SearchHit &hit)
{
    const std::optional<std::pair<QUuid, Snippet>> located = locate(hit.snippet.id);
    if (!located)
        return;
    const Snippet &original = located->second;
    Snippet copy = original;
    copy.id = QUuid::createUuid();
    QSet<QString> taken;
    for (const Snippet &snippet : m_store.allSnippets())
        taken.insert(snippet.abbreviation);
    copy.abbreviation = AbbreviationNaming::duplicate(original.abbreviation, taken);
    copy.label = original.label.isEmpty()
        ? QString()
        : m_loc.localized(QStringLiteral("snippets.copyLabel"), {original.label});
    copy.createdAt = QDateTime::currentDateTimeUtc();
    copy.modifiedAt = QDateTime::currentDateTimeUtc();
    m_store.updateSnippet(copy, located->first);
    m_selectedGroupID = located->first;
    m_selectedSnippetID = copy.id;
    m_justAddedID = copy.id;
    showSelectedSnippet();
    refresh();
    markJustAdded(copy.id);
}

void SnippetsTab::setSnippetEnabled(const SearchHit &hit, bool enabled)
{
    const std::optional<std::pair<QUuid, Snippet>> located = locate(hit.snippet.id);
    if (!located)
        return;
    Snippet snippet = located->second;
    snippet.enabled = enabled;
    m_store.updateSnippet(snippet, located->first);
}

void SnippetsTab::deleteSnippet(const SearchHit &hit)
{
    const std::optional<std::pair<QUuid, Snippet>> located = locate(hit.snippet.id);
    if (!located)
        return;
    m_store.removeSnippet(located->second.id, located->first);
    if (m_selectedSnippetID == hit.snippet.id) {
        m_selectedSnippetID.reset();
        showSelectedSnippet();
        refresh();
    }
}

void SnippetsTab::deleteSelectedSnippet()
{
    if (!m_selectedSnippetID)
        return;
    const std::optional<std::pair<QUuid, Snippet>> located = locate(*m_selectedSnippetID);
    if (!located)
        return;
    m_store.removeSnippet(located->second.id, located->first);
    m_selectedSnippetID.reset();
    showSelectedSnippet();
    refresh();
}

void SnippetsTab::focusSearch()
{
    m_list->focusSearch();
}

void SnippetsTab::createGroup()
{
    const SnippetGroup group = m_store.addGroup(m_loc.localized(QStringLiteral("snippets.group.newDefaultName")));
    m_selectedGroupID = group.id;
    m_searchText.clear();
    refresh();
}

void SnippetsTab::toggleGroupEnabled(const QUuid &groupID)
{
    const std::optional<qsizetype> index = m_store.groupIndex(groupID);
    if (!index)
        return;
    QList<SnippetGroup> groups = m_store.groups();
    groups[*index].enabled = !groups[*index].enabled;
    m_store.setGroups(groups);
}

void SnippetsTab::renameGroup(const QUuid &groupID)
{
    const std::optional<qsizetype> index = m_store.groupIndex(groupID);
    if (!index)
        return;
    QLineEdit field;
    field.setObjectName(QStringLiteral("alertField"));
    field.setFixedSize(240, 24);
    field.setText(m_store.groups().at(*index).name);
    const bool confirmed = LibraryAlert::ask(this, m_loc.localized(QStringLiteral("snippets.group.renameTitle")), QString(),
                                             m_loc.localized(QStringLiteral("common.rename")),
                                             m_loc.localized(QStringLiteral("common.cancel")), &field);
    if (!confirmed || field.text().isEmpty())
        return;
    // Looked up again: the library may have changed while the question was open.
    const std::optional<qsizetype> now = m_store.groupIndex(groupID);
    if (!now)
        return;
    QList<SnippetGroup> groups = m_store.groups();
    groups[*now].name = field.text();
    m_store.setGroups(groups);
}

void SnippetsTab::setGroupPrefix(const QUuid &groupID)
{
    const std::optional<qsizetype> index = m_store.groupIndex(groupID);
    if (!index)
        return;
    const SnippetGroup group = m_store.groups().at(*index);
    const QString libraryPrefix = m_store.settings().prefix;
    QLineEdit field;
    field.setObjectName(QStringLiteral("alertField"));
    field.setFixedSize(80, 24);
    field.setText(group.prefix.value_or(QString()));
    field.setPlaceholderText(libraryPrefix);
    field.setFont(SemanticStyle::monospaced(TextStyle::body, QFont::DemiBold));
    const bool confirmed = LibraryAlert::ask(
        this, m_loc.localized(QStringLiteral("snippets.group.prefixTitle"), {group.name}),
        m_loc.localized(QStringLiteral("snippets.group.prefixMessage"), {libraryPrefix}),
        m_loc.localized(QStringLiteral("snippets.group.prefixSave")), m_loc.localized(QStringLiteral("common.cancel")),
        &field);
    if (confirmed)
        m_store.setPrefix(field.text(), groupID);
}

void SnippetsTab::deleteGroup(const QUuid &groupID)
{
    const std::optional<qsizetype> index = m_store.groupIndex(groupID);
    if (!index)
        return;
    const SnippetGroup group = m_store.groups().at(*index);
    if (!group.snippets.isEmpty()) {
        const bool confirmed = LibraryAlert::ask(
            this, m_loc.localized(QStringLiteral("snippets.group.deleteTitle"), {group.name}),
            m_loc.localized(QStringLiteral("snippets.group.deleteMessage"), {int(group.snippets.size())}),
            m_loc.localized(QStringLiteral("common.delete")), m_loc.localized(QStringLiteral("common.cancel")), nullptr,
            LibraryAlert::Stakes::irreversible);
        if (!confirmed)
            return;
    }
    m_store.removeGroup(groupID);
    if (m_selectedGroupID == groupID) {
        m_selectedGroupID = m_store.groups().isEmpty() ? std::nullopt : std::optional<QUuid>(m_store.groups().first().id);
        refresh();
    }
}
