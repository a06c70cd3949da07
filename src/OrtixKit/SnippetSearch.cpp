#include "SnippetSearch.h"

#include "Text.h"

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
    if (Text::startsWith(abbreviation, query) || Text::startsWith(stripped, query))
        return SnippetSearch::abbreviationStartScore;
    if (Text::contains(abbreviation, query))
        return SnippetSearch::abbreviationContainsScore;
    const QString label = Text::lowerCanonical(snippet.label);
    if (Text::startsWith(label, query))
        return SnippetSearch::labelStartScore;
    if (Text::contains(label, query))
        return SnippetSearch::labelContainsScore;
    if (Text::contains(Text::lowerCanonical(snippet.content), query))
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

icu::UnicodeString alias(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

} // namespace

namespace SnippetSearch {

QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, bool includeDisabled,
                     std::optional<qsizetype> limit)
{
    const QString wanted = Text::lowerCanonical(Text::trimmed(query));
    if (wanted.isEmpty() || (limit && *limit <= 0))
        return {};

    QList<SearchHit> hits;
    for (const SnippetGroup &group : groups) {
        if (!includeDisabled && !group.enabled)
            continue;
        for (const Snippet &snippet : group.snippets) {
            if (!includeDisabled && !snippet.enabled)
                continue;
            if (const int points = score(snippet, wanted))
                hits.append(SearchHit{snippet, group.id, group.name, points});
        }
    }

    struct Ranked {
        qsizetype hit;
        qsizetype length;
    };
    std::vector<Ranked> order;
    order.reserve(hits.size());
    for (qsizetype i = 0; i < hits.size(); ++i)
        order.push_back({i, Text::length(hits.at(i).snippet.abbreviation)});
    const std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator();
    std::stable_sort(order.begin(), order.end(), [&](const Ranked &a, const Ranked &b) {
        const SearchHit &left = hits.at(a.hit);
        const SearchHit &right = hits.at(b.hit);
        if (left.score != right.score)
            return left.score > right.score;
        if (a.length != b.length)
            return a.length < b.length;
        if (!collator)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        return collator->compare(alias(left.snippet.abbreviation), alias(right.snippet.abbreviation),
                                 status) == UCOL_LESS;
    });

    const qsizetype kept = limit ? std::min(*limit, qsizetype(order.size())) : qsizetype(order.size());
    QList<SearchHit> sorted;
    sorted.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        sorted.append(std::move(hits[order[i].hit]));
    return sorted;
}

} // namespace SnippetSearch
