#pragma once

#include "Model/SnippetGroup.h"

#include <QAbstractListModel>

// The rows of the groups sidebar: the library's groups in stored order, each with the prefix in
// force for it.
class GroupListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        GroupRole = Qt::UserRole + 1,   // SnippetGroup
        PrefixRole,                     // QString: its own prefix, else the library's
        GroupIDRole,                    // QUuid
    };

    explicit GroupListModel(QObject *parent = nullptr);

    void setGroups(QList<SnippetGroup> groups, QString libraryPrefix);
    const QList<SnippetGroup> &groups() const { return m_groups; }
    const QString &libraryPrefix() const { return m_libraryPrefix; }
    int row(const QUuid &groupID) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SnippetGroup> m_groups;
    QString m_libraryPrefix;
};

Q_DECLARE_METATYPE(SnippetGroup)
