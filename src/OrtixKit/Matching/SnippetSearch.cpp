#include "Matching/SnippetSearch.h"

#include "Text/Text.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

// The score of the first rule the snippet's folded texts meet, or 0. A label or content that does
// not even hold the query's units (`mayHoldLabel`, `mayHoldContent` false) cannot meet its rules.
int score(const SnippetSearchIndex &index, qsizetype i, bool mayHoldLabel, bool mayHoldContent,
          const QString &query)
{
    const SnippetSearchIndex::Entry &entry = index.entries()[size_t(i)];
    if (entry.abbreviation == query || entry.stripped == query)
        return SnippetSearch::exactAbbreviationScore;
    if (Text::startsWithCanonical(entry.abbreviation, query) || Text::startsWithCanonical(entry.stripped, query))
        return SnippetSearch::abbreviationStartScore;
    if (Text::containsCanonical(entry.abbreviation, query))
        return SnippetSearch::abbreviationContainsScore;
    if (mayHoldLabel) {
        const QString label = index.label(i);
        if (Text::startsWithCanonical(label, query))
            return SnippetSearch::labelStartScore;
        if (Text::containsCanonical(label, query))
            return SnippetSearch::labelContainsScore;
    }
    if (mayHoldContent && Text::containsCanonical(index.content(i), query))
        return SnippetSearch::contentContainsScore;
    return 0;
}

// Ignoring case means ignoring tertiary differences; accents still count, as they do to a reader.
std::unique_ptr<icu::Collator> caseInsensitiveCollator(const QString &localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(localeName.toStdString(), status);
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

} // namespace

namespace SnippetSearch {

QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, bool includeDisabled,
                     std::optional<qsizetype> limit)
{
    return run(query, groups, SnippetSearchIndex(groups), includeDisabled, limit);
}

QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, const SnippetSearchIndex &index,
                     bool includeDisabled, std::optional<qsizetype> limit)
{
    if (!index.fits(groups))
        return run(query, groups, SnippetSearchIndex(groups), includeDisabled, limit);
    const QString wanted = Text::lowerCanonical(Text::trimmed(query));
    if (wanted.isEmpty() || (limit && *limit <= 0))
        return {};

    // Hits are ranked as references into the library and copied out only when kept, so a broad
    // query over a large library does not copy every snippet it touches.
    struct Ranked {
        const SnippetGroup *group;
        const Snippet *snippet;
        int score;
        qsizetype length;
        qsizetype visit;
        qsizetype entry;
        QByteArray collationKey;
    };
    // One pass over all labels and one over all contents find the few snippets worth a close look.
    std::vector<char> labelHolds(index.entries().size(), 0);
    std::vector<char> contentHolds(index.entries().size(), 0);
    index.forEachLabelHolding(wanted, [&](qsizetype i) { labelHolds[size_t(i)] = 1; });
    index.forEachContentHolding(wanted, [&](qsizetype i) { contentHolds[size_t(i)] = 1; });

    std::vector<Ranked> order;
    qsizetype entry = 0;
    for (const SnippetGroup &group : groups) {
        if (!includeDisabled && !group.enabled) {
            entry += group.snippets.size();
            continue;
        }
        for (const Snippet &snippet : group.snippets) {
            const qsizetype i = entry++;
            if (!includeDisabled && !snippet.enabled)
                continue;
            if (const int points = score(index, i, labelHolds[size_t(i)], contentHolds[size_t(i)], wanted)) {
                order.push_back({&group, &snippet, points, index.entries()[size_t(i)].length,
                                 qsizetype(order.size()), i, {}});
            }
        }
    }

    // Most ties are broken by score and length alone; only hits still tied within the kept part
    // pay for a collation key, and a limit keeps the sort itself partial.
    const auto byScoreAndLength = [](const Ranked &a, const Ranked &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.length != b.length)
            return a.length < b.length;
        return a.visit < b.visit;
    };
    const auto kept = qsizetype(std::min<size_t>(limit ? size_t(*limit) : order.size(), order.size()));
    if (kept < qsizetype(order.size()))
        std::partial_sort(order.begin(), order.begin() + kept, order.end(), byScoreAndLength);
    else
        std::sort(order.begin(), order.end(), byScoreAndLength);

    const QString localeName = QLocale().bcp47Name();
    const std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator(localeName);
    const auto byCollationThenVisit = [](const Ranked &a, const Ranked &b) {
        return a.collationKey != b.collationKey ? a.collationKey < b.collationKey : a.visit < b.visit;
    };
    for (qsizetype start = 0; collator && start < kept;) {
        const int firstScore = order[start].score;
        const qsizetype firstLength = order[start].length;
        const auto tied = [&](const Ranked &r) { return r.score == firstScore && r.length == firstLength; };
        qsizetype end = start + 1;
        while (end < kept && tied(order[end]))
            ++end;
        // Hits tied with the last kept one may wait beyond the kept part and collate before it.
        if (end == kept)
            end = std::partition(order.begin() + kept, order.end(), tied) - order.begin();
        if (end - start > 1) {
            for (qsizetype i = start; i < end; ++i)
                order[i].collationKey = index.collationKey(order[i].entry, *collator, localeName,
                                                           order[i].snippet->abbreviation);
            std::sort(order.begin() + start, order.begin() + end, byCollationThenVisit);
        }
        start = end;
    }

    QList<SearchHit> hits;
    hits.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i) {
        const Ranked &ranked = order[i];
        hits.append(SearchHit{*ranked.snippet, ranked.group->id, ranked.group->name, ranked.score});
    }
    return hits;
}

} // namespace SnippetSearch
