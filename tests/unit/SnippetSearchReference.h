#pragma once

#include "Matching/SearchHit.h"
#include "Model/SnippetGroup.h"

#include <QList>
#include <QString>

#include <optional>

// The library search without an index, lowering every text on every query: the reference the
// indexed search is compared with.
namespace SnippetSearchReference {

QList<SearchHit> run(const QString &query, const QList<SnippetGroup> &groups, bool includeDisabled,
                     std::optional<qsizetype> limit = std::nullopt);

} // namespace SnippetSearchReference
