#pragma once

#include "Matching/SearchHit.h"
#include "Matching/SnippetSearch.h"
#include "Model/SnippetGroup.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

// The rows of the library page's snippet list, one per visible hit. The rows are places in the
// library (which the model shares, not copies), so a search that finds most of a large library
// costs no copy of what it found: a row's hit is made when the view asks for it. What the rows
// need besides the hit (the prefix in force for each group, the snippets that share a trigger) is
// taken once per refresh, never per row: the store keeps the conflict set with its library.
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

    // Replaces every row: `places` are places in `groups`.
    void setRows(const QList<SnippetGroup> &groups, const std::vector<SnippetSearch::Place> &places,
                 QSet<QUuid> conflicting, QHash<QUuid, QString> prefixes, bool showGroup);
    void setJustAdded(const std::optional<QUuid> &id);
    // The library became `groups` by an edit of one snippet that moved no row and changed no row's
    // height. Nothing is announced: the caller repaints the edited row.
    void followEdit(const QList<SnippetGroup> &groups);

    // Every row's hit, in order.
    QList<SearchHit> hits() const;
    // The row of the snippet, or -1.
    int row(const QUuid &snippetID) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const SnippetGroup &groupAt(qsizetype row) const { return m_groups.at(m_places[size_t(row)].group); }
    const Snippet &snippetAt(qsizetype row) const
    {
        return groupAt(row).snippets.at(m_places[size_t(row)].snippet);
    }
    SearchHit hitAt(qsizetype row) const;
    // Whether the rows show the same snippets, in the same groups, as `places` in `groups` do.
    bool showsSame(const QList<SnippetGroup> &groups, const std::vector<SnippetSearch::Place> &places) const;

    QList<SnippetGroup> m_groups;
    std::vector<SnippetSearch::Place> m_places;
    QSet<QUuid> m_conflicting;
    QHash<QUuid, QString> m_prefixes;
    std::optional<QUuid> m_justAdded;
    bool m_showGroup = false;
};

Q_DECLARE_METATYPE(SearchHit)
