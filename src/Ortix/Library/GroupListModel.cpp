#include "Library/GroupListModel.h"

GroupListModel::GroupListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void GroupListModel::setGroups(QList<SnippetGroup> groups, QString libraryPrefix)
{
    beginResetModel();
    m_groups = std::move(groups);
    m_libraryPrefix = std::move(libraryPrefix);
    endResetModel();
}

int GroupListModel::row(const QUuid &groupID) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).id == groupID)
            return i;
    }
    return -1;
}

int GroupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant GroupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const SnippetGroup &group = m_groups.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return group.name;
    case GroupRole:
        return QVariant::fromValue(group);
    case PrefixRole:
        return group.prefix.value_or(m_libraryPrefix);
    case GroupIDRole:
        return group.id;
    default:
        return {};
    }
}
