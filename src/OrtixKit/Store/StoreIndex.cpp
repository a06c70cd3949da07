#include "Store/Store.h"

#include "Matching/SnippetSearch.h"
#include "Matching/SnippetSearchIndex.h"
#include "Matching/TriggerCheckIndex.h"
#include "Matching/Triggers.h"

#include <memory>
#include <utility>

void Store::rebuildIndex()
{
    Matcher rebuilt = Matcher::build(m_groups, m_settings);
    {
        std::lock_guard lock(m_matcherLock);
        m_matcher = std::move(rebuilt);
    }
    prepareTriggerChecks();
}

void Store::publishEdit(const QList<SnippetGroup> &groups, const SnippetEdit &edit)
{
    // A snippet added may bring in an id some other snippet holds; an edit keeps its snippet's id.
    if (edit.after && (!edit.before || edit.before->id != edit.after->id))
        m_idHeldAlone.reset();
    m_groups = groups;
    scheduleSave();
    followInSearchIndex(edit);
    followInTriggerChecks(TriggerChecksEdit{m_groups, edit});
    if (!followInMatcher(edit)) {
        Matcher rebuilt = Matcher::build(m_groups, m_settings);
        std::lock_guard lock(m_matcherLock);
        m_matcher = std::move(rebuilt);
    }
    Q_EMIT groupsChanged(m_groups);
}

void Store::followInSearchIndex(const SnippetEdit &edit)
{
    if (!m_searchIndex && !m_preparingSearchIndex)
        return;
    SearchIndexEdit change;
    change.group = edit.group;
    change.entry = edit.position;
    for (qsizetype g = 0; g < edit.group; ++g)
        change.entry += m_groups.at(g).snippets.size();
    if (edit.before && edit.after) {
        change.kind = SearchIndexEdit::Kind::replace;
        change.snippet = edit.after;
        change.abbreviationChanged = edit.before->abbreviation != edit.after->abbreviation;
    } else if (edit.after) {
        change.kind = SearchIndexEdit::Kind::insert;
        change.snippet = edit.after;
    } else if (edit.before) {
        change.kind = SearchIndexEdit::Kind::remove;
    } else {
        return;
    }
    followInSearchIndex(change);
}

void Store::followInSearchIndex(const SearchIndexEdit &edit)
{
    if (!m_searchIndex) {
        if (m_preparingSearchIndex)
            m_searchIndexEdits.push_back(edit);
        return;
    }
    if (edit.kind == SearchIndexEdit::Kind::replace) {
        // Keys typed into one snippet: the index needs only its latest texts, and no other entry
        // moves meanwhile, so the replacement waits for the next search or another change.
        if (m_searchIndexReplace && m_searchIndexReplace->entry == edit.entry) {
            const bool abbreviationChanged = m_searchIndexReplace->abbreviationChanged || edit.abbreviationChanged;
            m_searchIndexReplace = edit;
            m_searchIndexReplace->abbreviationChanged = abbreviationChanged;
            return;
        }
        applyHeldReplace();
        m_searchIndexReplace = edit;
        return;
    }
    // Held back, the replacement names its entry by a place that this edit may move.
    applyHeldReplace();
    apply(*m_searchIndex, edit);
    // A search index that does not fit the library is never used; it is made again.
    if (!m_searchIndex->fits(m_groups))
        prepareSearchIndex();
}

void Store::applyHeldReplace() const
{
    if (!m_searchIndexReplace)
        return;
    const SearchIndexEdit edit = std::move(*m_searchIndexReplace);
    m_searchIndexReplace.reset();
    if (m_searchIndex)
        apply(*m_searchIndex, edit);
}

void Store::apply(SnippetSearchIndex &index, const SearchIndexEdit &edit)
{
    switch (edit.kind) {
    case SearchIndexEdit::Kind::replace:
        index.replaceSnippet(edit.entry, *edit.snippet, edit.abbreviationChanged);
        break;
    case SearchIndexEdit::Kind::insert:
        index.insertSnippet(edit.group, edit.entry, *edit.snippet);
        break;
    case SearchIndexEdit::Kind::remove:
        index.removeSnippet(edit.group, edit.entry);
        break;
    case SearchIndexEdit::Kind::appendGroup:
        index.appendGroup();
        break;
    }
}

template <typename Index, typename Make>
std::shared_ptr<std::unique_ptr<Index>> Store::prepareOnIndexQueue(
    const std::atomic<quint64> &generation, Make make, void (Store::*prepared)(quint64, std::unique_ptr<Index>))
{
    if (!m_indexQueue)
        m_indexQueue = std::make_unique<SerialQueue>(QStringLiteral("ortix.search.index"));
    const quint64 asked = generation.load();
    auto slot = std::make_shared<std::unique_ptr<Index>>();
    m_indexQueue->async([this, &generation, asked, make = std::move(make), prepared, slot] {
        // A library replaced again meanwhile makes this one's index useless.
        if (generation.load() != asked)
            return;
        *slot = make();
        QMetaObject::invokeMethod(
            this, [this, asked, slot, prepared] { (this->*prepared)(asked, std::move(*slot)); },
            Qt::QueuedConnection);
    });
    return slot;
}

void Store::prepareSearchIndex()
{
    m_searchIndex.reset();
    m_searchIndexReplace.reset();
    m_searchIndexEdits.clear();
    m_preparingSearchIndex = true;
    ++m_searchIndexGeneration;
    // The groups go as a copy that shares the library's data: the main thread's edits make lists
    // of their own and never write into what the queue reads.
    m_searchIndexOnItsWay = prepareOnIndexQueue(m_searchIndexGeneration, [groups = m_groups] {
        auto index = std::make_unique<SnippetSearchIndex>(groups);
        SnippetSearch::prepare(*index, groups);
        return index;
    }, &Store::searchIndexPrepared);
}

void Store::searchIndexPrepared(quint64 generation, std::unique_ptr<SnippetSearchIndex> index)
{
    // A search that could not wait took it or made its own, or the library was replaced since.
    if (!m_preparingSearchIndex || generation != m_searchIndexGeneration.load())
        return;
    if (!takeSearchIndex(std::move(index)))
        prepareSearchIndex();
    else
        releaseFreedHeap();
}

bool Store::takeSearchIndex(std::unique_ptr<SnippetSearchIndex> index) const
{
    for (const SearchIndexEdit &edit : std::as_const(m_searchIndexEdits))
        apply(*index, edit);
    m_searchIndexEdits.clear();
    m_preparingSearchIndex = false;
    m_searchIndexOnItsWay.reset();
    // A search index that does not fit the library is never used.
    if (!index->fits(m_groups))
        return false;
    m_searchIndex = std::move(index);
    return true;
}

const SnippetSearchIndex &Store::searchIndex() const
{
    applyHeldReplace();
    if (!m_searchIndex && m_preparingSearchIndex && m_searchIndexOnItsWay) {
        const auto onItsWay = m_searchIndexOnItsWay;
        m_indexQueue->sync([] {});
        if (*onItsWay)
            takeSearchIndex(std::move(*onItsWay));
    }
    if (!m_searchIndex) {
        m_searchIndex = std::make_unique<SnippetSearchIndex>(m_groups);
        // The one on its way is no longer needed.
        m_preparingSearchIndex = false;
        m_searchIndexEdits.clear();
        m_searchIndexOnItsWay.reset();
    }
    return *m_searchIndex;
}

void Store::followInTriggerChecks(const TriggerChecksEdit &edit)
{
    if (m_triggerChecks)
        apply(*m_triggerChecks, edit);
    else if (m_preparingTriggerChecks)
        m_triggerChecksEdits.push_back(edit);
}

void Store::apply(TriggerCheckIndex &index, const TriggerChecksEdit &edit)
{
    if (!edit.edit) {
        index.follow(edit.groups);
        return;
    }
    const SnippetEdit &step = *edit.edit;
    if (step.before && step.after)
        index.replaceSnippet(edit.groups, step.group, step.position, *step.before);
    else if (step.after)
        index.insertSnippet(edit.groups, step.group, step.position);
    else if (step.before)
        index.removeSnippet(edit.groups, step.group, step.position, *step.before);
}

void Store::prepareTriggerChecks()
{
    m_triggerChecks.reset();
    m_triggerChecksEdits.clear();
    m_preparingTriggerChecks = true;
    ++m_triggerChecksGeneration;
    prepareOnIndexQueue(m_triggerChecksGeneration, [groups = m_groups, settings = m_settings] {
        auto index = std::make_unique<TriggerCheckIndex>(groups, settings);
        // The list of snippets marks the conflicts as soon as it is shown.
        index->conflictingSnippetIDs();
        return index;
    }, &Store::triggerChecksPrepared);
}

void Store::triggerChecksPrepared(quint64 generation, std::unique_ptr<TriggerCheckIndex> index)
{
    // A check that could not wait made its own, or the library was replaced since.
    if (!m_preparingTriggerChecks || generation != m_triggerChecksGeneration.load())
        return;
    for (const TriggerChecksEdit &edit : std::as_const(m_triggerChecksEdits))
        apply(*index, edit);
    m_triggerChecksEdits.clear();
    m_preparingTriggerChecks = false;
    // An index that does not describe the library is never used; the next check makes its own.
    if (index->describes(m_groups, m_settings))
        m_triggerChecks = std::move(index);
    // The index was made on the queue's thread, whose heap keeps what the making let go.
    releaseFreedHeap();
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
        if (!holdsItsIDAlone(edit.group, edit.position))
            return false;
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

bool Store::holdsItsIDAlone(qsizetype group, qsizetype position)
{
    const Snippet &held = m_groups.at(group).snippets.at(position);
    if (m_idHeldAlone == held.id)
        return true;
    for (const SnippetGroup &other : std::as_const(m_groups)) {
        for (const Snippet &snippet : other.snippets) {
            if (snippet.id == held.id && &snippet != &held)
                return false;
        }
    }
    m_idHeldAlone = held.id;
    return true;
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
    return SnippetSearch::run(query, m_groups, searchIndex(), includeDisabled, limit);
}

std::vector<SnippetSearch::Place> Store::searchPlaces(const QString &query, bool includeDisabled,
                                                      std::optional<qsizetype> limit) const
{
    return SnippetSearch::rank(query, m_groups, searchIndex(), includeDisabled, limit);
}

const TriggerCheckIndex &Store::triggerChecks() const
{
    if (!m_triggerChecks || !m_triggerChecks->describes(m_groups, m_settings)) {
        m_triggerChecks = std::make_unique<TriggerCheckIndex>(m_groups, m_settings);
        // The one on its way is no longer needed.
        m_preparingTriggerChecks = false;
        m_triggerChecksEdits.clear();
    }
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
