#include "Store/Store.h"

#include "Matching/SnippetSearch.h"
#include "Matching/SnippetSearchIndex.h"
#include "Matching/TriggerChecks.h"
#include "Matching/Triggers.h"

void Store::rebuildIndex()
{
    Matcher rebuilt = Matcher::build(m_groups, m_settings);
    m_searchIndex.reset();
    std::lock_guard lock(m_matcherLock);
    m_matcher = std::move(rebuilt);
}

Store::Matcher Store::matcher() const
{
    std::lock_guard lock(m_matcherLock);
    return m_matcher;
}

std::optional<Snippet> Store::snippet(const QString &abbreviation) const
{
    return Triggers::snippet(abbreviation, matcher(), m_groups, m_settings);
}

QString Store::trigger(const Snippet &snippet, const SnippetGroup &group) const
{
    return Triggers::trigger(snippet, group, m_settings);
}

QString Store::prefix(const SnippetGroup &group) const
{
    return Triggers::prefix(group, m_settings);
}

QString Store::prefix(const std::optional<QUuid> &groupID) const
{
    return Triggers::prefix(groupID, m_groups, m_settings);
}

QList<SearchHit> Store::search(const QString &query, bool includeDisabled,
                               std::optional<qsizetype> limit) const
{
    if (!m_searchIndex)
        m_searchIndex = std::make_shared<const SnippetSearchIndex>(m_groups);
    return SnippetSearch::run(query, m_groups, *m_searchIndex, includeDisabled, limit);
}

QSet<QUuid> Store::conflictingSnippetIDs() const
{
    return TriggerChecks::conflictingSnippetIDs(m_groups, m_settings);
}

QList<SearchHit> Store::snippetsClaiming(const QString &abbreviation,
                                         const std::optional<QUuid> &groupID,
                                         const QUuid &excluding) const
{
    return TriggerChecks::snippetsClaiming(abbreviation, groupID, excluding, m_groups, m_settings);
}

QList<SearchHit> Store::snippetsOverlapping(const QString &abbreviation,
                                            const std::optional<QUuid> &groupID,
                                            const QUuid &excluding) const
{
    return TriggerChecks::snippetsOverlapping(abbreviation, groupID, excluding, m_groups, m_settings);
}
