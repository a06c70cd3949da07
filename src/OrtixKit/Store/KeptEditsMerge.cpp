#include "Store/KeptEditsMerge.h"

#include "Matching/AbbreviationNaming.h"
#include "Store/KeepBothMerge.h"
#include "Text/Text.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <utility>

namespace KeptEditsMerge {

namespace {

struct Placed {
    QUuid group;
    Snippet snippet;
};

QHash<QUuid, Placed> snippetsByID(const QList<SnippetGroup> &groups)
{
    QHash<QUuid, Placed> found;
    for (const SnippetGroup &group : groups) {
        for (const Snippet &snippet : group.snippets)
            found.insert(snippet.id, Placed{group.id, snippet});
    }
    return found;
}

QHash<QUuid, SnippetGroup> groupsByID(const QList<SnippetGroup> &groups)
{
    QHash<QUuid, SnippetGroup> found;
    for (const SnippetGroup &group : groups)
        found.insert(group.id, group);
    return found;
}

// The value of one field after the merge: the copy's where only the copy changed it.
template <typename T>
T threeWay(const T &library, const T &copy, const T &base)
{
    return copy != base && library == base ? copy : library;
}

AppSettings mergedSettings(const AppSettings &library, const AppSettings &copy, const AppSettings &base)
{
    const QJsonObject ours = library.toJson();
    const QJsonObject theirs = copy.toJson();
    const QJsonObject before = base.toJson();
    QJsonObject result = ours;
    for (auto key = theirs.begin(); key != theirs.end(); ++key)
        result.insert(key.key(), threeWay(ours.value(key.key()), QJsonValue(key.value()), before.value(key.key())));
    return AppSettings::fromJson(result);
}

// The library being merged into, with the places where snippets come in.
class Result {
public:
    explicit Result(const QList<SnippetGroup> &groups)
        : m_groups(groups)
    {
        for (const SnippetGroup &group : groups) {
            m_groupIDs.insert(group.id);
            for (const Snippet &snippet : group.snippets) {
                m_snippetIDs.insert(snippet.id);
                m_abbreviations.insert(snippet.abbreviation);
                m_triggers.insert(Text::canonical(snippet.abbreviation));
            }
        }
    }

    QList<SnippetGroup> &groups() { return m_groups; }

    // Adds `snippet` to the group of the result that stands for the copy's `group` (the same id,
    // else the same name), made from it when there is none.
    void add(Snippet snippet, const SnippetGroup &group)
    {
        snippet.id = KeepBothMerge::ownID(m_snippetIDs, snippet.id);
        m_abbreviations.insert(snippet.abbreviation);
        m_triggers.insert(Text::canonical(snippet.abbreviation));
        counterpart(group).snippets.append(snippet);
    }

    // Adds the copy's version of a snippet the library changed too: beside the library's, under
    // an abbreviation of its own so that the library's keeps the trigger.
    void addBeside(Snippet snippet, const SnippetGroup &group)
    {
        snippet.id = QUuid::createUuid();
        if (m_triggers.contains(Text::canonical(snippet.abbreviation)))
            snippet.abbreviation = AbbreviationNaming::duplicate(snippet.abbreviation, m_abbreviations);
        add(snippet, group);
    }

    // Makes sure the result has a group that stands for the copy's `group`.
    void include(const SnippetGroup &group) { counterpart(group); }

private:
    SnippetGroup &counterpart(const SnippetGroup &group)
    {
        if (SnippetGroup *found = KeepBothMerge::counterpart(m_groups, group))
            return *found;
        SnippetGroup made = group;
        made.id = KeepBothMerge::ownID(m_groupIDs, group.id);
        made.snippets.clear();
        m_groups.append(made);
        return m_groups.last();
    }

    QList<SnippetGroup> m_groups;
    QSet<QUuid> m_groupIDs;
    QSet<QUuid> m_snippetIDs;
    QSet<QString> m_abbreviations;
    // The abbreviations as the trigger index tells them apart (canonically composed).
    QSet<QString> m_triggers;
};

} // namespace

Side merged(const Side &library, const Side &copy, const Side &base)
{
    const QHash<QUuid, Placed> inLibrary = snippetsByID(library.groups);
    const QHash<QUuid, Placed> inCopy = snippetsByID(copy.groups);
    const QHash<QUuid, Placed> inBase = snippetsByID(base.groups);
    const QHash<QUuid, SnippetGroup> copyGroups = groupsByID(copy.groups);
    const QHash<QUuid, SnippetGroup> baseGroups = groupsByID(base.groups);

    // What the copy holds against the library's snippets, in the library's places: its version
    // replaces one only the copy changed, and goes where the copy moved it; one only the copy
    // deleted goes.
    QList<SnippetGroup> groups;
    QList<Placed> moved;
    QList<Placed> beside;
    for (const SnippetGroup &libraryGroup : library.groups) {
        SnippetGroup group = libraryGroup;
        group.snippets.clear();
        const auto baseGroup = baseGroups.constFind(group.id);
        const auto copyGroup = copyGroups.constFind(group.id);
        if (baseGroup != baseGroups.cend() && copyGroup != copyGroups.cend()) {
            group.name = threeWay(group.name, copyGroup->name, baseGroup->name);
            group.prefix = threeWay(group.prefix, copyGroup->prefix, baseGroup->prefix);
            group.enabled = threeWay(group.enabled, copyGroup->enabled, baseGroup->enabled);
        }
        for (const Snippet &snippet : libraryGroup.snippets) {
            const auto wasBase = inBase.constFind(snippet.id);
            const auto inCopyNow = inCopy.constFind(snippet.id);
            const bool inBaseToo = wasBase != inBase.cend();
            if (inCopyNow == inCopy.cend()) {
                // Deleted in the copy: it goes only as the library still had it then.
                if (inBaseToo && wasBase->snippet == snippet && wasBase->group == libraryGroup.id)
                    continue;
                group.snippets.append(snippet);
                continue;
            }
            const Placed &copied = *inCopyNow;
            if (!inBaseToo) {
                // Under the same id on both sides since: both stay unless they are the same.
                group.snippets.append(snippet);
                if (copied.snippet != snippet)
                    beside.append(copied);
                continue;
            }
            // The content and the group are each the copy's where only the copy changed them.
            const Snippet &was = wasBase->snippet;
            Snippet chosen = snippet;
            bool changedOnBothSides = false;
            if (copied.snippet != was) {
                if (snippet == was)
                    chosen = copied.snippet;
                else
                    changedOnBothSides = copied.snippet != snippet;
            }
            const bool movedInCopy = copied.group != wasBase->group && libraryGroup.id == wasBase->group;
            if (movedInCopy && !changedOnBothSides)
                moved.append(Placed{copied.group, chosen});
            else
                group.snippets.append(chosen);
            if (changedOnBothSides)
                beside.append(copied);
        }
        // A group the copy deleted goes when the library left it as it was and nothing stays in it.
        const bool deletedInCopy = baseGroup != baseGroups.cend() && copyGroup == copyGroups.cend();
        if (deletedInCopy && *baseGroup == libraryGroup && group.snippets.isEmpty())
            continue;
        groups.append(group);
    }

    Result result(groups);
    // Groups added in the copy are there, even empty ones.
    for (const SnippetGroup &group : copy.groups) {
        if (!baseGroups.contains(group.id))
            result.include(group);
    }
    const auto groupOf = [&](const Placed &placed) { return copyGroups.value(placed.group); };
    for (const Placed &placed : std::as_const(moved))
        result.add(placed.snippet, groupOf(placed));
    // What the library lacks: added in the copy, or deleted in the library since and changed in
    // the copy; a snippet the copy left as it was stays deleted.
    for (const SnippetGroup &group : copy.groups) {
        for (const Snippet &snippet : group.snippets) {
            if (inLibrary.contains(snippet.id))
                continue;
            const auto wasBase = inBase.constFind(snippet.id);
            if (wasBase != inBase.cend() && wasBase->snippet == snippet && wasBase->group == group.id)
                continue;
            result.add(snippet, group);
        }
    }
    for (const Placed &placed : std::as_const(beside))
        result.addBeside(placed.snippet, groupOf(placed));

    return {result.groups(), mergedSettings(library.settings, copy.settings, base.settings)};
}

} // namespace KeptEditsMerge
