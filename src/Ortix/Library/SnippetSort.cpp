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

QList<SearchHit> sorted(QList<SearchHit> hits, SnippetSort sort)
{
    if (sort == SnippetSort::recentlyModified) {
        std::stable_sort(hits.begin(), hits.end(), [](const SearchHit &a, const SearchHit &b) {
            return a.snippet.modifiedAt > b.snippet.modifiedAt;
        });
        return hits;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each text's sort key once, not once per comparison: the list is sorted on every change.
    QList<QCollatorSortKey> keys;
    keys.reserve(hits.size());
    // Keyed on the lower-cased text: texts that differ only in case compare equal and keep their
    // order, where the collator alone would still order them by case.
    for (const SearchHit &hit : std::as_const(hits))
        keys.append(collator.sortKey(
            Text::lower(sort == SnippetSort::label ? hit.snippet.displayTitle() : hit.snippet.abbreviation)));
    QList<qsizetype> order(hits.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys.at(a).compare(keys.at(b)) < 0; });
    QList<SearchHit> result;
    result.reserve(hits.size());
    for (const qsizetype index : std::as_const(order))
        result.append(std::move(hits[index]));
    return result;
}

} // namespace SnippetSorts
