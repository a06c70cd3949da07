#include "Library/SnippetSort.h"

#include "Text/Text.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace SnippetSorts {

QList<SnippetSort> allCases()
{
    return {SnippetSort::abbreviation, SnippetSort::label, SnippetSort::recentlyModified};
}

QString rawValue(SnippetSort sort)
{
    switch (sort) {
    case SnippetSort::label:
        return QStringLiteral("label");
    case SnippetSort::recentlyModified:
        return QStringLiteral("recentlyModified");
    case SnippetSort::abbreviation:
        break;
    }
    return QStringLiteral("abbreviation");
}

QString titleKey(SnippetSort sort)
{
    return QStringLiteral("sort.") + rawValue(sort);
}

namespace {

// The stable order of `count` items by `sort`, each read through `snippetAt`.
template <typename SnippetAt>
QList<qsizetype> order(qsizetype count, SnippetSort sort, SnippetAt snippetAt)
{
    QList<qsizetype> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    if (sort == SnippetSort::recentlyModified) {
        std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
            return snippetAt(a).modifiedAt > snippetAt(b).modifiedAt;
        });
        return positions;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each text's sort key once, not once per comparison: the list is sorted on every change.
    QList<QCollatorSortKey> keys;
    keys.reserve(count);
    // Keyed on the lower-cased text: texts that differ only in case compare equal and keep their
    // order, where the collator alone would still order them by case.
    for (qsizetype i = 0; i < count; ++i) {
        const Snippet &snippet = snippetAt(i);
        keys.append(collator.sortKey(Text::lower(sort == SnippetSort::label ? snippet.displayTitle()
                                                                             : snippet.abbreviation)));
    }
    std::stable_sort(positions.begin(), positions.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys.at(a).compare(keys.at(b)) < 0; });
    return positions;
}

} // namespace

QList<SearchHit> sorted(QList<SearchHit> hits, SnippetSort sort)
{
    const QList<qsizetype> positions =
        order(hits.size(), sort, [&](qsizetype i) -> const Snippet & { return hits.at(i).snippet; });
    QList<SearchHit> result;
    result.reserve(hits.size());
    for (const qsizetype index : positions)
        result.append(std::move(hits[index]));
    return result;
}

QList<qsizetype> sortedPositions(const QList<Snippet> &snippets, SnippetSort sort)
{
    return order(snippets.size(), sort, [&](qsizetype i) -> const Snippet & { return snippets.at(i); });
}

} // namespace SnippetSorts
