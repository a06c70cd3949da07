#include "Matching/SnippetSearch.h"

#include "Text/Text.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

// Whether a character boundary surely falls between the units around `offset` of `text`: between
// two ASCII characters except inside CR LF, and between two characters of the basic plane that the
// break rules call "other" (no mark, joiner, prepended sign, Hangul syllable or control), such as
// two accented letters. False means it must be asked of the break rules. The case of ASCII letters
// does not change the answer: they are all "other".
bool plainBoundary(QStringView text, qsizetype offset)
{
    if (offset <= 0 || offset >= text.size())
        return true;
    const char16_t before = text.utf16()[offset - 1];
    const char16_t after = text.utf16()[offset];
    if (before < 0x80 && after < 0x80)
        return !(before == u'\r' && after == u'\n');
    const auto isOther = [](char16_t unit) {
        return !QChar::isSurrogate(unit) && u_getIntPropertyValue(unit, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER;
    };
    return isOther(before) && isOther(after);
}

// What the scan over the folded texts found of an entry: which texts hold the query's units, and
// which were already seen to meet a rule (the occurrence sat between ordinary characters).
enum : char {
    holdsAbbreviation = 1,
    holdsLabel = 2,
    holdsContent = 4,
    labelStarts = 8,
    labelContains = 16,
    contentContains = 32,
};

// The score of the first rule the snippet's folded texts meet, or 0. A text that does not even hold
// the query's units cannot meet its rules.
int score(const SnippetSearchIndex &index, qsizetype i, char holding, const QString &query)
{
    // The stripped abbreviation ends the abbreviation, so neither meets a rule unless the
    // abbreviation holds the query's units.
    if (holding & holdsAbbreviation) {
        const QString abbreviation = index.abbreviation(i);
        const QString stripped = index.stripped(i);
        if (abbreviation == query || stripped == query)
            return SnippetSearch::exactAbbreviationScore;
        if (Text::startsWithCanonical(abbreviation, query) || Text::startsWithCanonical(stripped, query))
            return SnippetSearch::abbreviationStartScore;
        if (Text::containsCanonical(abbreviation, query))
            return SnippetSearch::abbreviationContainsScore;
    }
    if (holding & labelStarts)
        return SnippetSearch::labelStartScore;
    if (holding & labelContains)
        return SnippetSearch::labelContainsScore;
    if (holding & holdsLabel) {
        const QString label = index.label(i);
        if (Text::startsWithCanonical(label, query))
            return SnippetSearch::labelStartScore;
        if (Text::containsCanonical(label, query))
            return SnippetSearch::labelContainsScore;
    }
    if ((holding & contentContains)
        || ((holding & holdsContent) && Text::containsCanonical(index.content(i), query)))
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

void prepare(const SnippetSearchIndex &index, const QList<SnippetGroup> &groups)
{
    const QString localeName = QLocale().bcp47Name();
    if (index.hasCollationRanks(localeName) || !index.fits(groups))
        return;
    if (const std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator(localeName))
        index.collationRanks(groups, *collator, localeName);
}

QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, bool includeDisabled,
                     std::optional<qsizetype> limit)
{
    return run(query, groups, SnippetSearchIndex(groups), includeDisabled, limit);
}

QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, const SnippetSearchIndex &index,
                     bool includeDisabled, std::optional<qsizetype> limit)
{
    const std::vector<Place> places = rank(query, groups, index, includeDisabled, limit);
    // The hits are copied out in library order, each into its ranked slot: reading the library
    // front to back is several times faster than jumping through it in ranked order once it no
    // longer fits in the processor's caches.
    std::vector<qsizetype> groupStarts(size_t(groups.size()) + 1, 0);
    for (qsizetype g = 0; g < groups.size(); ++g)
        groupStarts[size_t(g) + 1] = groupStarts[size_t(g)] + groups.at(g).snippets.size();
    std::vector<qsizetype> slotOfEntry(size_t(groupStarts.back()), -1);
    for (size_t slot = 0; slot < places.size(); ++slot)
        slotOfEntry[size_t(groupStarts[size_t(places[slot].group)] + places[slot].snippet)] = qsizetype(slot);
    QList<SearchHit> hits(qsizetype(places.size()));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const SnippetGroup &group = groups.at(g);
        for (qsizetype position = 0; position < group.snippets.size(); ++position) {
            const qsizetype slot = slotOfEntry[size_t(groupStarts[size_t(g)] + position)];
            if (slot >= 0)
                hits[slot] = SearchHit{group.snippets.at(position), group.id, group.name, places[size_t(slot)].score};
        }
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
    // A label or content whose first occurrence sits between ordinary characters is known to meet
    // its rule while its text is at hand; the others are looked at again when scored.
    std::vector<char> holds(index.entries().size(), 0);
    size_t held = 0;
    const auto mark = [&](qsizetype i, char what) {
        held += holds[size_t(i)] == 0;
        holds[size_t(i)] |= what;
    };
    index.forEachAbbreviationHolding(wanted, [&](qsizetype i, qsizetype) { mark(i, holdsAbbreviation); });
    // The first occurrence decides: one at the start is the only way to start the text, and one
    // elsewhere between ordinary characters already contains the query.
    index.forEachLabelHolding(wanted, [&](qsizetype i, QStringView label, qsizetype at) {
        const bool endsPlainly = plainBoundary(label, at + wanted.size());
        if (at == 0)
            mark(i, endsPlainly ? labelStarts : holdsLabel);
        else
            mark(i, endsPlainly && plainBoundary(label, at) ? labelContains : holdsLabel);
    });
    index.forEachContentHolding(wanted, [&](qsizetype i, QStringView content, qsizetype at) {
        mark(i, plainBoundary(content, at) && plainBoundary(content, at + wanted.size()) ? contentContains
                                                                                           : holdsContent);
    });

    std::vector<Ranked> order;
    order.reserve(held);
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
            const char holding = holds[size_t(i)];
            if (!holding || (!includeDisabled && !snippet.enabled))
                continue;
            if (const int points = score(index, i, holding, wanted))
                order.push_back({&snippet, g, position, points, index.entries()[size_t(i)].length, i});
        }
    }

    const auto kept = qsizetype(std::min<size_t>(limit ? size_t(*limit) : order.size(), order.size()));
    const QString localeName = QLocale().bcp47Name();
    const std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator(localeName);
    const auto placesOf = [&](auto &&rankedAt) {
        std::vector<Place> places;
        places.reserve(size_t(kept));
        for (qsizetype i = 0; i < kept; ++i) {
            const Ranked &ranked = rankedAt(i);
            places.push_back(Place{ranked.group, ranked.position, ranked.score});
        }
        return places;
    };

    // A broad query over a large library ties thousands of hits: they are ordered by each
    // abbreviation's place in collation order, made once for the index, and then the whole order
    // (score, length, that place) is one number per hit.
    const size_t manyTies = std::max<size_t>(64, index.entries().size() / 32);
    if (collator && (index.hasCollationRanks(localeName) || (!limit && order.size() >= manyTies))) {
        const std::vector<quint32> &ranks = index.collationRanks(groups, *collator, localeName);
        std::vector<std::pair<quint64, size_t>> keyed;
        keyed.reserve(order.size());
        for (size_t at = 0; at < order.size(); ++at) {
            const Ranked &ranked = order[at];
            const auto length = quint64(std::min<qsizetype>(ranked.length, (qsizetype(1) << 25) - 1));
            keyed.emplace_back((quint64(127 - ranked.score) << 57) | (length << 32) | ranks[size_t(ranked.entry)], at);
        }
        const auto byKey = [](const auto &a, const auto &b) { return a.first < b.first; };
        if (kept < qsizetype(keyed.size()))
            std::partial_sort(keyed.begin(), keyed.begin() + kept, keyed.end(), byKey);
        else
            std::sort(keyed.begin(), keyed.end(), byKey);
        return placesOf([&](qsizetype i) -> const Ranked & { return order[keyed[size_t(i)].second]; });
    }

    // Otherwise most ties are broken by score and length alone; only hits still tied within the
    // kept part are ordered by collation, and a limit keeps the sort itself partial.
    const auto byScoreAndLength = [](const Ranked &a, const Ranked &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.length != b.length)
            return a.length < b.length;
        return a.entry < b.entry;
    };
    if (kept < qsizetype(order.size()))
        std::partial_sort(order.begin(), order.begin() + kept, order.end(), byScoreAndLength);
    else
        std::sort(order.begin(), order.end(), byScoreAndLength);

    // A few ties compare the keys of their abbreviations; a large tie the places in collation order.
    const std::vector<quint32> *ranks = nullptr;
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

    return placesOf([&](qsizetype i) -> const Ranked & { return order[size_t(i)]; });
}

} // namespace SnippetSearch
