#include "Matching/Triggers.h"

#include "Text/Text.h"

namespace Triggers {

QString prefix(const SnippetGroup &group, const AppSettings &settings)
{
    return group.prefix.value_or(settings.prefix);
}

QString prefix(const std::optional<QUuid> &groupID, const QList<SnippetGroup> &groups,
               const AppSettings &settings)
{
    if (groupID) {
        for (const SnippetGroup &group : groups) {
            if (group.id == *groupID)
                return prefix(group, settings);
        }
    }
    return settings.prefix;
}

QString trigger(const Snippet &snippet, const SnippetGroup &group, const AppSettings &settings)
{
    return prefix(group, settings) + snippet.abbreviation;
}

std::optional<Snippet> snippet(const QString &abbreviation, const StoreMatcher &matcher,
                               const QList<SnippetGroup> &groups, const AppSettings &settings)
{
    if (auto found = matcher.find(abbreviation))
        return found;

    const QString &libraryPrefix = settings.prefix;
    const QString bare = !libraryPrefix.isEmpty() && Text::startsWith(abbreviation, libraryPrefix)
        ? Text::right(abbreviation, Text::length(abbreviation) - Text::length(libraryPrefix))
        : abbreviation;
    if (auto found = matcher.find(libraryPrefix + bare))
        return found;

    for (const SnippetGroup &group : groups) {
        if (!group.enabled)
            continue;
        for (const Snippet &candidate : group.snippets) {
            if (Text::canonicallyEqual(candidate.abbreviation, bare))
                return candidate;
        }
    }
    return std::nullopt;
}

} // namespace Triggers
