#include "Matching/SnippetSearch.h"

#include "Text/Text.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

// The score of the first rule the snippet's folded texts meet, or 0. A text that does not even hold
// the query's units (`mayHold...` false) cannot meet its rules.
int score(const SnippetSearchIndex &index, qsizetype i, bool mayHoldAbbreviation, bool mayHoldLabel,
          bool mayHoldContent, const QString &query)
{
    // The stripped abbreviation ends the abbreviation, so neither meets a rule unless the
    // abbreviation holds the query's units.
    if (mayHoldAbbreviation) {
        const SnippetSearchIndex::Entry &entry = index.entries()[size_t(i)];
        if (entry.abbreviation == query || entry.stripped == query)
            return SnippetSearch::exactAbbreviationScore;
        if (Text::startsWithCanonical(entry.abbreviation, query) || Text::startsWithCanonical(entry.stripped, query))
            return SnippetSearch::abbreviationStartScore;
        if (Text::containsCanonical(entry.abbreviation, query))
            return SnippetSearch::abbreviationContainsScore;
    }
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
    const std::vector<Place> places = rank(query, groups, index, includeDisabled, limit);
    QList<SearchHit> hits;
    hits.reserve(qsizetype(places.size()));
    for (const Place &place : places) {
        const SnippetGroup &group = groups.at(place.group);
        hits.append(SearchHit{group.snippets.at(place.snippet), group.id, group.name, place.score});
    }
    return hits;
}

std::vector<Place> rank(const QString &query, const QList<SnippetGroup> &groups, const SnippetSearchIndex &index,
                        bool includeDisabled, std::optional<qsizetype> limit)
{
    if (!index.fits(groups))
        return rank(query, groups, SnippetSearchIndex(groups), includeDisabled, limit);
    const QString wanted = Text::lowerCanonical(Text::trimmed(query));
    if (wanted.isEmpty() || (limit && *limit <= 0))
        return {};

    // Hits are ranked as references into the library and copied out only when kept, so a broad
    // query over a large library does not copy every snippet it touches. Entries are visited in
    // library order, so an entry's number is its place in the visit.
    struct Ranked {
        const Snippet *snippet;
        qsizetype group;
        qsizetype position;
        int score;
        qsizetype length;
        qsizetype entry;
    };
    // One pass over all abbreviations, one over all labels and one over all contents find the few
    // snippets worth a close look; the rest are passed over by one look at their flags.
    enum : char { holdsAbbreviation = 1, holdsLabel = 2, holdsContent = 4 };
    std::vector<char> holds(index.entries().size(), 0);
    index.forEachAbbreviationHolding(wanted, [&](qsizetype i) { holds[size_t(i)] |= holdsAbbreviation; });
    index.forEachLabelHolding(wanted, [&](qsizetype i) { holds[size_t(i)] |= holdsLabel; });
    index.forEachContentHolding(wanted, [&](qsizetype i) { holds[size_t(i)] |= holdsContent; });

    std::vector<Ranked> order;
    qsizetype entry = 0;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const SnippetGroup &group = groups.at(g);
        if (!includeDisabled && !group.enabled) {
            entry += group.snippets.size();
            continue;
        }
        for (qsizetype position = 0; position < group.snippets.size(); ++position) {
            const Snippet &snippet = group.snippets.at(position);
            const qsizetype i = entry++;
            const char held = holds[size_t(i)];
            if (!held || (!includeDisabled && !snippet.enabled))
                continue;
            if (const int points = score(index, i, held & holdsAbbreviation, held & holdsLabel,
                                         held & holdsContent, wanted))
                order.push_back({&snippet, g, position, points, index.entries()[size_t(i)].length, i});
        }
    }

    // Most ties are broken by score and length alone; only hits still tied within the kept part
    // are ordered by collation, and a limit keeps the sort itself partial.
    const auto byScoreAndLength = [](const Ranked &a, const Ranked &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.length != b.length)
            return a.length < b.length;
        return a.entry < b.entry;
    };
    const auto kept = qsizetype(std::min<size_t>(limit ? size_t(*limit) : order.size(), order.size()));
    if (kept < qsizetype(order.size()))
        std::partial_sort(order.begin(), order.begin() + kept, order.end(), byScoreAndLength);
    else
        std::sort(order.begin(), order.end(), byScoreAndLength);

    const QString localeName = QLocale().bcp47Name();
    const std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator(localeName);
    // A few ties compare the keys of their abbreviations; many (a broad query over a large library)
    // compare the places of all abbreviations in collation order, made once for the index.
    const size_t manyTies = std::max<size_t>(64, index.entries().size() / 32);
    const std::vector<quint32> *ranks = nullptr;
    if (collator && index.hasCollationRanks(localeName))
        ranks = &index.collationRanks(groups, *collator, localeName);
    std::vector<const QByteArray *> keys;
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
            if (!ranks && size_t(end - start) >= manyTies)
                ranks = &index.collationRanks(groups, *collator, localeName);
            if (ranks) {
                std::sort(order.begin() + start, order.begin() + end, [&](const Ranked &a, const Ranked &b) {
                    return (*ranks)[size_t(a.entry)] < (*ranks)[size_t(b.entry)];
                });
            } else {
                // Sorted by key through a permutation, so each key is looked up once.
                keys.clear();
                for (qsizetype i = start; i < end; ++i)
                    keys.push_back(&index.collationKey(order[i].entry, *collator, localeName,
                                                       order[i].snippet->abbreviation));
                std::vector<qsizetype> permutation(size_t(end - start));
                for (size_t at = 0; at < permutation.size(); ++at)
                    permutation[at] = qsizetype(at);
                std::sort(permutation.begin(), permutation.end(), [&](qsizetype a, qsizetype b) {
                    const int byKey = keys[size_t(a)]->compare(*keys[size_t(b)]);
                    return byKey != 0 ? byKey < 0 : order[start + a].entry < order[start + b].entry;
                });
                std::vector<Ranked> sorted;
                sorted.reserve(permutation.size());
                for (const qsizetype at : permutation)
                    sorted.push_back(order[start + at]);
                std::copy(sorted.begin(), sorted.end(), order.begin() + start);
            }
        }
        start = end;
    }

    std::vector<Place> places;
    places.reserve(size_t(kept));
    for (qsizetype i = 0; i < kept; ++i)
        places.push_back(Place{order[i].group, order[i].position, order[i].score});
    return places;
}

} // namespace SnippetSearch
