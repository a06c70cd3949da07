#include "TriggerChecksReference.h"

#include "Text/Text.h"
#include "Matching/Triggers.h"

#include <QHash>

#include <algorithm>

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether the plain (ASCII) trigger `prefix` + `abbreviation` cannot be `target`: its composed
// form is itself, so a different length or a different unit rules it out without making it.
bool plainTriggerDiffers(QStringView prefix, QStringView abbreviation, QStringView target)
{
    return prefix.size() + abbreviation.size() != target.size() || !target.startsWith(prefix)
        || target.sliced(prefix.size()) != abbreviation;
}

// Whether neither of the lowered plain trigger `prefix` + `abbreviation` and `target` can start
// the other: they already differ within the shorter one.
bool plainTriggerDiverges(QStringView prefix, QStringView abbreviation, QStringView target)
{
    const qsizetype shorter = std::min(prefix.size() + abbreviation.size(), target.size());
    for (qsizetype i = 0; i < shorter; ++i) {
        const char16_t unit = i < prefix.size() ? prefix[i].unicode() : abbreviation[i - prefix.size()].unicode();
        if (asciiLower(unit) != target[i].unicode())
            return true;
    }
    return false;
}

} // namespace

namespace TriggerChecksReference {

QSet<QUuid> conflictingSnippetIDs(const QList<SnippetGroup> &groups, const AppSettings &settings)
{
    // Keyed like the trigger index, but across its two tables: an exact-case trigger and a
    // case-blind one that lower-case to the same text still compete for that typed form. The
    // first snippet of each key is kept; any later one marks both as conflicting.
    qsizetype count = 0;
    for (const SnippetGroup &group : groups)
        count += group.enabled ? group.snippets.size() : 0;
    QHash<QString, QUuid> firstByKey;
    firstByKey.reserve(count);
    QSet<QUuid> conflicting;
    for (const SnippetGroup &group : groups) {
        if (!group.enabled)
            continue;
        const QString prefix = Triggers::prefix(group, settings);
        const bool plainPrefix = isAscii(prefix);
        for (const Snippet &snippet : group.snippets) {
            if (!snippet.enabled || snippet.abbreviation.isEmpty())
                continue;
            QString key;
            if (plainPrefix && isAscii(snippet.abbreviation)) {
                // A plain trigger is its own composed form: it is made (and lowered) in one go.
                key = prefix + snippet.abbreviation;
                if (snippet.matchesCaseInsensitively()) {
                    for (QChar &c : key)
                        c = QChar(asciiLower(c.unicode()));
                }
            } else {
                const QString trigger = prefix + snippet.abbreviation;
                key = snippet.matchesCaseInsensitively() ? Text::lowerCanonical(trigger) : Text::canonical(trigger);
            }
            const auto first = firstByKey.constFind(key);
            if (first == firstByKey.cend()) {
                firstByKey.insert(key, snippet.id);
            } else {
                conflicting.insert(first.value());
                conflicting.insert(snippet.id);
            }
        }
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
        const bool plainPrefix = isAscii(prefix);
        for (const Snippet &snippet : group.snippets) {
            if (snippet.id == excluding || snippet.abbreviation.isEmpty())
                continue;
            // Most triggers are plain text and most differ from the target at once; only the
            // others are composed to be compared.
            if (plainPrefix && isAscii(snippet.abbreviation)
                && plainTriggerDiffers(prefix, snippet.abbreviation, target))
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
        const bool plainPrefix = isAscii(prefix);
        for (const Snippet &snippet : group.snippets) {
            if (!snippet.enabled || snippet.abbreviation.isEmpty() || snippet.id == excluding)
                continue;
            if (plainPrefix && isAscii(snippet.abbreviation)
                && plainTriggerDiverges(prefix, snippet.abbreviation, target))
                continue;
            const QString trigger = Text::lowerCanonical(prefix + snippet.abbreviation);
            if (trigger != target
                && (Text::startsWithCanonical(trigger, target) || Text::startsWithCanonical(target, trigger)))
                hits.append(SearchHit{snippet, group.id, group.name, 0});
        }
    }
    return hits;
}

} // namespace TriggerChecksReference
