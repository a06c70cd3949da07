#include "Library/SnippetListModel.h"

SnippetListModel::SnippetListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

bool SnippetListModel::showsSame(const QList<SnippetGroup> &groups,
                                 const std::vector<SnippetSearch::Place> &places) const
{
    if (places.size() != m_places.size())
        return false;
    if (groups.constData() == m_groups.constData() && groups.size() == m_groups.size())
        return places == m_places;
    for (size_t row = 0; row < places.size(); ++row) {
        const SnippetGroup &group = groups.at(places[row].group);
        const SnippetGroup &shown = groupAt(qsizetype(row));
        if (places[row].score != m_places[row].score || group.id != shown.id || group.name != shown.name
            || group.snippets.at(places[row].snippet) != snippetAt(qsizetype(row)))
            return false;
    }
    return true;
}

void SnippetListModel::setRows(const QList<SnippetGroup> &groups, const std::vector<SnippetSearch::Place> &places,
                               QSet<QUuid> conflicting, QHash<QUuid, QString> prefixes, bool showGroup)
{
    // Nothing to redo when only the selection or the state around the list changed; a reset
    // would also disturb a view that is handling the click that changed the selection.
    if (showsSame(groups, places) && conflicting == m_conflicting && prefixes == m_prefixes
        && showGroup == m_showGroup) {
        m_groups = groups;
        m_places = places;
        return;
    }
    beginResetModel();
    m_groups = groups;
    m_places = places;
    m_conflicting = std::move(conflicting);
    m_prefixes = std::move(prefixes);
    m_showGroup = showGroup;
    endResetModel();
}

void SnippetListModel::setJustAdded(const std::optional<QUuid> &id)
{
    const std::optional<QUuid> previous = m_justAdded;
    m_justAdded = id;
    for (const std::optional<QUuid> &changed : {previous, id}) {
        if (!changed)
            continue;
        const int at = row(*changed);
        if (at >= 0)
            Q_EMIT dataChanged(index(at), index(at), {JustAddedRole});
    }
}

void SnippetListModel::followEdit(const QList<SnippetGroup> &groups)
{
    m_groups = groups;
}

SearchHit SnippetListModel::hitAt(qsizetype row) const
{
    const SnippetGroup &group = groupAt(row);
    return SearchHit{group.snippets.at(m_places[size_t(row)].snippet), group.id, group.name,
                     m_places[size_t(row)].score};
}

QList<SearchHit> SnippetListModel::hits() const
{
    QList<SearchHit> hits;
    hits.reserve(qsizetype(m_places.size()));
    for (qsizetype row = 0; row < qsizetype(m_places.size()); ++row)
        hits.append(hitAt(row));
    return hits;
}

int SnippetListModel::row(const QUuid &snippetID) const
{
    // Asked once per refresh for the selected snippet: one pass over the rows costs less than
    // keeping a table of every row's id up to date.
    for (qsizetype row = 0; row < qsizetype(m_places.size()); ++row) {
        if (snippetAt(row).id == snippetID)
            return int(row);
    }
    return -1;
}

int SnippetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_places.size());
}

QVariant SnippetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_places.size()))
        return {};
    const qsizetype row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return snippetAt(row).abbreviation;
    case HitRole:
        return QVariant::fromValue(hitAt(row));
    case PrefixRole:
        return m_prefixes.value(groupAt(row).id);
    case ConflictingRole:
        return m_conflicting.contains(snippetAt(row).id);
    case JustAddedRole:
        return m_justAdded == snippetAt(row).id;
    case ShowGroupRole:
        return m_showGroup;
    case SnippetIDRole:
        return snippetAt(row).id;
    default:
        return {};
    }
}
