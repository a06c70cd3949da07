// The search as it was before the library's texts were folded ahead of time: every field of every
// snippet lowered on every query. Kept unchanged as the reference the indexed search must agree with.
#include "SnippetSearchReference.h"

#include "Matching/SnippetSearch.h"

#include "Text/Text.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

bool isLetterOrNumber(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

char32_t firstCodePoint(const QString &text)
{
    if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.at(0).unicode();
}

// Abbreviations are often written with a sigil of their own (";sig", "//sig"); searching for the
// word should find them as well as it finds "sig".
QString strippingLeadingSigils(const QString &text)
{
    if (text.isEmpty() || isLetterOrNumber(firstCodePoint(text)))
        return text;
    const QStringList characters = Text::graphemes(text);
    qsizetype offset = 0;
    for (const QString &character : characters) {
        if (isLetterOrNumber(firstCodePoint(character)))
            return text.mid(offset);
        offset += character.size();
    }
    return QString();
}

// The score of the first rule the snippet meets, or 0. Label and content are lowered only when the
// abbreviation decided nothing.
int score(const Snippet &snippet, const QString &query)
{
    const QString abbreviation = Text::lowerCanonical(snippet.abbreviation);
    const QString stripped = strippingLeadingSigils(abbreviation);
    if (abbreviation == query || stripped == query)
        return SnippetSearch::exactAbbreviationScore;
    if (Text::startsWithCanonical(abbreviation, query) || Text::startsWithCanonical(stripped, query))
        return SnippetSearch::abbreviationStartScore;
    if (Text::containsCanonical(abbreviation, query))
        return SnippetSearch::abbreviationContainsScore;
    const QString label = Text::lowerCanonical(snippet.label);
    if (Text::startsWithCanonical(label, query))
        return SnippetSearch::labelStartScore;
    if (Text::containsCanonical(label, query))
        return SnippetSearch::labelContainsScore;
    if (Text::containsCanonical(Text::lowerCanonical(snippet.content), query))
        return SnippetSearch::contentContainsScore;
    return 0;
}

// Ignoring case means ignoring tertiary differences; accents still count, as they do to a reader.
std::unique_ptr<icu::Collator> caseInsensitiveCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(QLocale().bcp47Name().toStdString(), status);
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

QByteArray collationKey(const icu::Collator &collator, const QString &text)
{
    const icu::UnicodeString source(false, reinterpret_cast<const char16_t *>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    QByteArray key(64, Qt::Uninitialized);
    int32_t needed = collator.getSortKey(source, reinterpret_cast<uint8_t *>(key.data()),
                                         static_cast<int32_t>(key.size()));
    if (needed > key.size()) {
        key.resize(needed);
        needed = collator.getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), needed);
    }
    key.resize(needed);
    return key;
}

} // namespace

namespace SnippetSearchReference {

QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, bool includeDisabled,
                     std::optional<qsizetype> limit)
{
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
        QByteArray collationKey;
    };
    std::vector<Ranked> order;
    for (const SnippetGroup &group : groups) {
        if (!includeDisabled && !group.enabled)
            continue;
        for (const Snippet &snippet : group.snippets) {
            if (!includeDisabled && !snippet.enabled)
                continue;
            if (const int points = score(snippet, wanted)) {
                order.push_back({&group, &snippet, points, Text::length(snippet.abbreviation),
                                 qsizetype(order.size()), {}});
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

    const std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator();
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
                order[i].collationKey = collationKey(*collator, order[i].snippet->abbreviation);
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

} // namespace SnippetSearchReference
