#pragma once

#include "Matching/SearchHit.h"

#include <QList>
#include <QString>

// The order of a group's snippets in the library page's list. Not kept between visits.
enum class SnippetSort { abbreviation, label, recentlyModified };

namespace SnippetSorts {

// In the order the sort menu lists them.
QList<SnippetSort> allCases();
QString rawValue(SnippetSort sort);
// "sort." + the raw value: the menu title's key.
QString titleKey(SnippetSort sort);

// The hits in `sort` order; a stable sort, so ties keep the order they came in. Texts compare
// case-insensitively in the current locale.
QList<SearchHit> sorted(QList<SearchHit> hits, SnippetSort sort);
// The positions of `snippets` in `sort` order, as sorted() orders their hits.
QList<qsizetype> sortedPositions(const QList<Snippet> &snippets, SnippetSort sort);

} // namespace SnippetSorts
