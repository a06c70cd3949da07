#include "Library/SnippetListModel.h"

SnippetListModel::SnippetListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SnippetListModel::setRows(QList<SearchHit> hits, QSet<QUuid> conflicting, QHash<QUuid, QString> prefixes,
                               bool showGroup)
{
    // Nothing to redo when only the selection or the state around the list changed; a reset
    // would also disturb a view that is handling the click that changed the selection.
    if (hits == m_hits && conflicting == m_conflicting && prefixes == m_prefixes && showGroup == m_showGroup)
        return;
    beginResetModel();
    m_hits = std::move(hits);
    m_conflicting = std::move(conflicting);
    m_prefixes = std::move(prefixes);
    m_showGroup = showGroup;
    m_rows.clear();
    m_rows.reserve(m_hits.size());
    for (int i = 0; i < m_hits.size(); ++i)
        m_rows.insert(m_hits.at(i).snippet.id, i);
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

int SnippetListModel::row(const QUuid &snippetID) const
{
    return m_rows.value(snippetID, -1);
}

int SnippetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant SnippetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const SearchHit &hit = m_hits.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return hit.snippet.abbreviation;
    case HitRole:
        return QVariant::fromValue(hit);
    case PrefixRole:
        return m_prefixes.value(hit.groupID);
    case ConflictingRole:
        return m_conflicting.contains(hit.snippet.id);
    case JustAddedRole:
        return m_justAdded == hit.snippet.id;
    case ShowGroupRole:
        return m_showGroup;
    case SnippetIDRole:
        return hit.snippet.id;
    default:
        return {};
    }
}
