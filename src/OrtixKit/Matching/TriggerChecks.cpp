#include "Matching/TriggerChecks.h"

#include "Matching/TriggerCheckIndex.h"

namespace TriggerChecks {

QSet<QUuid> conflictingSnippetIDs(const QList<SnippetGroup> &groups, const AppSettings &settings)
{
    return TriggerCheckIndex(groups, settings).conflictingSnippetIDs();
}

QList<SearchHit> snippetsClaiming(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                  const QUuid &excluding, const QList<SnippetGroup> &groups,
                                  const AppSettings &settings)
{
    return TriggerCheckIndex(groups, settings).snippetsClaiming(abbreviation, groupID, excluding);
}

QList<SearchHit> snippetsOverlapping(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                     const QUuid &excluding, const QList<SnippetGroup> &groups,
                                     const AppSettings &settings)
{
    return TriggerCheckIndex(groups, settings).snippetsOverlapping(abbreviation, groupID, excluding);
}

} // namespace TriggerChecks
