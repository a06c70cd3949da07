#pragma once

#include "Matching/SearchHit.h"
#include "Matching/SnippetSearchIndex.h"
#include "Model/SnippetGroup.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The search of the inline palette and of the library's snippet list: a scan of the whole library
// scored by abbreviation, label and content, ignoring case. The texts are compared as the index
// holds them, lowered and composed when the library changed, so a query costs one pass of plain
// substring searches over the library.
namespace SnippetSearch {

constexpr int exactAbbreviationScore = 100;
constexpr int abbreviationStartScore = 90;
constexpr int abbreviationContainsScore = 70;
constexpr int labelStartScore = 60;
constexpr int labelContainsScore = 50;
constexpr int contentContainsScore = 30;

// A hit as its place in the library: snippet `snippet` of group `group`, both counted from 0.
struct Place {
    qsizetype group = 0;
    qsizetype snippet = 0;
    int score = 0;
    bool operator==(const Place &) const = default;
};

// The hits of run() as places, in the same order, for a caller that shows a few of many hits at a
// time and copies only those out of the library.
std::vector<Place> rank(const QString &query, const QList<SnippetGroup> &groups, const SnippetSearchIndex &index,
                        bool includeDisabled, std::optional<qsizetype> limit = std::nullopt);

// Best first: higher score, then shorter abbreviation, then the abbreviations in the user's
// locale ignoring case; otherwise library order. `limit` keeps at most that many hits.
QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, const SnippetSearchIndex &index,
                     bool includeDisabled, std::optional<qsizetype> limit = std::nullopt);

// Makes beforehand what the first broad search over `index` would otherwise make while the user
// waits: the places of the abbreviations in the collation order of the user's locale. For the
// thread that makes an index before it is used; `groups` is the library it was made from.
void prepare(const SnippetSearchIndex &index, const QList<SnippetGroup> &groups);

// The same over groups that have no index yet: one is made for this search alone.
QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, bool includeDisabled,
                     std::optional<qsizetype> limit = std::nullopt);

} // namespace SnippetSearch
