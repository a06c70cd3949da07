#include "Store/Store.h"

#include "Matching/SnippetSearch.h"
#include "Matching/SnippetSearchIndex.h"
#include "Matching/TriggerCheckIndex.h"
#include "Matching/Triggers.h"

#include <utility>

void Store::rebuildIndex()
{
    Matcher rebuilt = Matcher::build(m_groups, m_settings);
    m_searchIndex.reset();
    m_triggerChecks.reset();
    std::lock_guard lock(m_matcherLock);
    m_matcher = std::move(rebuilt);
}

void Store::publishEdit(const QList<SnippetGroup> &groups, const SnippetEdit &edit)
{
    m_groups = groups;
    scheduleSave();
    followInSearchIndex(edit);
    followInTriggerChecks(edit);
    if (!followInMatcher(edit)) {
        Matcher rebuilt = Matcher::build(m_groups, m_settings);
        std::lock_guard lock(m_matcherLock);
        m_matcher = std::move(rebuilt);
    }
    Q_EMIT groupsChanged(m_groups);
}

void Store::followInSearchIndex(const SnippetEdit &edit)
{
    if (!m_searchIndex)
        return;
    qsizetype entry = edit.position;
    for (qsizetype g = 0; g < edit.group; ++g)
        entry += m_groups.at(g).snippets.size();
    if (edit.before && edit.after)
        m_searchIndex->replaceSnippet(entry, *edit.after, edit.before->abbreviation != edit.after->abbreviation);
    else if (edit.after)
        m_searchIndex->insertSnippet(edit.group, entry, *edit.after);
    else if (edit.before)
        m_searchIndex->removeSnippet(edit.group, entry);
    // A search index that does not fit the library is never used; it is made again.
    if (!m_searchIndex->fits(m_groups))
        m_searchIndex.reset();
}

void Store::followInTriggerChecks(const SnippetEdit &edit)
{
    if (!m_triggerChecks)
        return;
    if (edit.before && edit.after)
        m_triggerChecks->replaceSnippet(m_groups, edit.group, edit.position, *edit.before);
    else if (edit.after)
        m_triggerChecks->insertSnippet(m_groups, edit.group, edit.position);
    else if (edit.before)
        m_triggerChecks->removeSnippet(m_groups, edit.group, edit.position, *edit.before);
}

bool Store::followInMatcher(const SnippetEdit &edit)
{
    const SnippetGroup &group = m_groups.at(edit.group);
    const auto indexed = [&](const std::optional<Snippet> &snippet) {
        return group.enabled && snippet && snippet->enabled && !snippet->abbreviation.isEmpty();
    };
    const bool wasIndexed = indexed(edit.before);
    const bool isIndexed = indexed(edit.after);
    if (!wasIndexed && !isIndexed) {
        // No trigger changes, but the index shares the library and knows its snippets by place.
        const int shift = edit.before && edit.after ? 0 : edit.after ? 1 : -1;
        std::lock_guard lock(m_matcherLock);
        m_matcher.follow(m_groups, edit.group, edit.position, shift);
        return true;
    }
    const QString prefix = Triggers::prefix(group, m_settings);
    const auto sameSlot = [](const Snippet &a, const Snippet &b) {
        return a.abbreviation == b.abbreviation && a.matchesCaseInsensitively() == b.matchesCaseInsensitively();
    };
    if (wasIndexed && isIndexed && sameSlot(*edit.before, *edit.after)) {
        // The trigger stays: the snippet the trigger finds takes the new value, unless another
        // snippet with that trigger comes later and keeps it. A snippet whose id appears twice
        // cannot be told from its twin by the trigger index: the index is made again. (Looked
        // for before the lock is taken: the engine asks the index on every key.)
        for (const SnippetGroup &other : std::as_const(m_groups)) {
            for (const Snippet &snippet : other.snippets) {
                if (snippet.id == edit.after->id && &snippet != &group.snippets.at(edit.position))
                    return false;
            }
        }
        std::lock_guard lock(m_matcherLock);
        return m_matcher.replace(m_groups, prefix + edit.after->abbreviation, *edit.before);
    }
    // A new snippet takes a trigger no snippet holds; any other change of trigger may hand a
    // trigger back to a snippet it shadowed, which only a rebuild finds.
    if (!edit.before && isIndexed) {
        std::lock_guard lock(m_matcherLock);
        return m_matcher.insertNew(m_groups, edit.group, edit.position, prefix);
    }
    return false;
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
        m_searchIndex = std::make_unique<SnippetSearchIndex>(m_groups);
    return SnippetSearch::run(query, m_groups, *m_searchIndex, includeDisabled, limit);
}

std::vector<SnippetSearch::Place> Store::searchPlaces(const QString &query, bool includeDisabled,
                                                      std::optional<qsizetype> limit) const
{
    if (!m_searchIndex)
        m_searchIndex = std::make_unique<SnippetSearchIndex>(m_groups);
    return SnippetSearch::rank(query, m_groups, *m_searchIndex, includeDisabled, limit);
}

const TriggerCheckIndex &Store::triggerChecks() const
{
    if (!m_triggerChecks || !m_triggerChecks->describes(m_groups, m_settings))
        m_triggerChecks = std::make_unique<TriggerCheckIndex>(m_groups, m_settings);
    return *m_triggerChecks;
}

QSet<QUuid> Store::conflictingSnippetIDs() const
{
    return triggerChecks().conflictingSnippetIDs();
}

QList<SearchHit> Store::snippetsClaiming(const QString &abbreviation,
                                         const std::optional<QUuid> &groupID,
                                         const QUuid &excluding) const
{
    return triggerChecks().snippetsClaiming(abbreviation, groupID, excluding);
}

QList<SearchHit> Store::snippetsOverlapping(const QString &abbreviation,
                                            const std::optional<QUuid> &groupID,
                                            const QUuid &excluding) const
{
    return triggerChecks().snippetsOverlapping(abbreviation, groupID, excluding);
}
