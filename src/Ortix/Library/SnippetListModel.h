#pragma once

#include "Matching/SearchHit.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <optional>

// The rows of the library page's snippet list, one per visible hit. What the rows need besides
// the hit (the prefix in force for each group, the snippets that share a trigger) is computed once
// per refresh, never per row: the conflict set alone is a pass over the whole library.
class SnippetListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        HitRole = Qt::UserRole + 1,   // SearchHit
        PrefixRole,                   // QString: the trigger prefix in force for the hit's group
        ConflictingRole,              // bool
        JustAddedRole,                // bool
        ShowGroupRole,                // bool
        SnippetIDRole,                // QUuid
    };

    explicit SnippetListModel(QObject *parent = nullptr);

    // Replaces every row.
    void setRows(QList<SearchHit> hits, QSet<QUuid> conflicting, QHash<QUuid, QString> prefixes, bool showGroup);
    void setJustAdded(const std::optional<QUuid> &id);

    const QList<SearchHit> &hits() const { return m_hits; }
    // The row of the snippet, or -1.
    int row(const QUuid &snippetID) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SearchHit> m_hits;
    QHash<QUuid, int> m_rows;
    QSet<QUuid> m_conflicting;
    QHash<QUuid, QString> m_prefixes;
    std::optional<QUuid> m_justAdded;
    bool m_showGroup = false;
};

Q_DECLARE_METATYPE(SearchHit)
