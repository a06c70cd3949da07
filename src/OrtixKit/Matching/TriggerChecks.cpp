#include "Matching/TriggerChecks.h"

#include "Text/Text.h"
#include "Matching/Triggers.h"

#include <QHash>

namespace TriggerChecks {

QSet<QUuid> conflictingSnippetIDs(const QList<SnippetGroup> &groups, const AppSettings &settings)
{
    // Keyed like the trigger index, but across its two tables: an exact-case trigger and a
    // case-blind one that lower-case to the same text still compete for that typed form.
    QHash<QString, QList<QUuid>> idsByKey;
    for (const SnippetGroup &group : groups) {
        if (!group.enabled)
            continue;
        const QString prefix = Triggers::prefix(group, settings);
        for (const Snippet &snippet : group.snippets) {
            if (!snippet.enabled || snippet.abbreviation.isEmpty())
                continue;
            const QString trigger = prefix + snippet.abbreviation;
            const QString key = snippet.matchesCaseInsensitively() ? Text::lowerCanonical(trigger)
                                                                   : Text::canonical(trigger);
            idsByKey[key].append(snippet.id);
        }
    }
    QSet<QUuid> conflicting;
    for (const QList<QUuid> &ids : std::as_const(idsByKey)) {
        if (ids.size() > 1)
            conflicting.unite(QSet<QUuid>(ids.cbegin(), ids.cend()));
    }
    return conflicting;
}

QList<SearchHit> snippetsClaiming(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                  const QUuid &excluding, const QList<SnippetGroup> &groups,
                                  const AppSettings &settings)
{
    if (abbreviation.isEmpty())
        return {};
    const QString target = Text::canonical(Triggers::prefix(groupID, groups, settings) + abbreviation);
    QList<SearchHit> hits;
    for (const SnippetGroup &group : groups) {
        const QString prefix = Triggers::prefix(group, settings);
        for (const Snippet &snippet : group.snippets) {
            if (snippet.id == excluding || snippet.abbreviation.isEmpty())
                continue;
            if (Text::canonical(prefix + snippet.abbreviation) == target)
                hits.append(SearchHit{snippet, group.id, group.name, 0});
        }
    }
    return hits;
}

QList<SearchHit> snippetsOverlapping(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                     const QUuid &excluding, const QList<SnippetGroup> &groups,
                                     const AppSettings &settings)
{
    if (abbreviation.isEmpty())
        return {};
    const QString target =
        Text::lowerCanonical(Triggers::prefix(groupID, groups, settings) + abbreviation);
    QList<SearchHit> hits;
    for (const SnippetGroup &group : groups) {
        if (!group.enabled)
            continue;
        const QString prefix = Triggers::prefix(group, settings);
        for (const Snippet &snippet : group.snippets) {
            if (!snippet.enabled || snippet.abbreviation.isEmpty() || snippet.id == excluding)
                continue;
            const QString trigger = Text::lowerCanonical(prefix + snippet.abbreviation);
            if (trigger != target
                && (Text::startsWithCanonical(trigger, target) || Text::startsWithCanonical(target, trigger)))
                hits.append(SearchHit{snippet, group.id, group.name, 0});
        }
    }
    return hits;
}

} // namespace TriggerChecks
