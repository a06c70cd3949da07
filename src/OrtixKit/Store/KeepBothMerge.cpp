#include "Store/KeepBothMerge.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace KeepBothMerge {

SnippetGroup *counterpart(QList<SnippetGroup> &groups, const SnippetGroup &group)
{
    const auto byID = std::find_if(groups.begin(), groups.end(),
                                   [&](const SnippetGroup &g) { return g.id == group.id; });
    if (byID != groups.end())
        return &*byID;
    const auto byName = std::find_if(groups.begin(), groups.end(),
                                      [&](const SnippetGroup &g) { return g.name == group.name; });
    return byName != groups.end() ? &*byName : nullptr;
}

QUuid ownID(QSet<QUuid> &taken, const QUuid &id)
{
    QUuid fresh = id;
    while (taken.contains(fresh))
        fresh = QUuid::createUuid();
    taken.insert(fresh);
    return fresh;
}

QList<SnippetGroup> merged(const QList<SnippetGroup> &current, const QList<SnippetGroup> &other)
{
    QList<SnippetGroup> groups = current;
    QSet<QUuid> snippetIDs;
    QSet<QUuid> groupIDs;
    // Each snippet as it is now, wherever it is: one the user moved to another group meanwhile
    // is there already.
    QHash<QUuid, Snippet> snippets;
    for (const SnippetGroup &group : current) {
        groupIDs.insert(group.id);
        for (const Snippet &snippet : group.snippets) {
            snippetIDs.insert(snippet.id);
            snippets.insert(snippet.id, snippet);
        }
    }
    // Every id stays unique in the library: what comes in under an id already taken gets its own.
    for (const SnippetGroup &incoming : other) {
        SnippetGroup *target = counterpart(groups, incoming);
        if (!target) {
            SnippetGroup added = incoming;
            added.id = ownID(groupIDs, incoming.id);
            added.snippets.clear();
            groups.append(added);
            target = &groups.last();
        }
        for (const Snippet &snippet : incoming.snippets) {
            const auto present = snippets.constFind(snippet.id);
            if (present != snippets.cend() && *present == snippet)
                continue;
            // Brought in once already under an id of its own (a second try after a failed save).
            const bool broughtIn = std::any_of(target->snippets.cbegin(), target->snippets.cend(),
                                               [&](const Snippet &here) {
                                                   Snippet probe = snippet;
                                                   probe.id = here.id;
                                                   return probe == here;
                                               });
            if (broughtIn)
                continue;
            Snippet added = snippet;
            added.id = ownID(snippetIDs, snippet.id);
            target->snippets.append(added);
        }
    }
    return groups;
}

} // namespace KeepBothMerge
