#include "Store/KeptEditsMerge.h"

#include "SnippetFixtures.h"

#include <QMultiMap>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixtures::group;
using Fixtures::snippet;
using Side = KeptEditsMerge::Side;

// What each trigger expands to in `groups`: a trigger held twice shows twice.
QMultiMap<QString, QString> expansions(const QList<SnippetGroup> &groups)
{
    QMultiMap<QString, QString> found;
    for (const SnippetGroup &g : groups) {
        for (const Snippet &s : g.snippets)
            found.insert(g.prefix.value_or(QString()) + s.abbreviation, s.content);
    }
    return found;
}

Snippet *find(Side &side, const QString &abbreviation)
{
    for (SnippetGroup &g : side.groups) {
        for (Snippet &s : g.snippets) {
            if (s.abbreviation == abbreviation)
                return &s;
        }
    }
    return nullptr;
}

void change(Side &side, const QString &abbreviation, const QString &content)
{
    find(side, abbreviation)->content = content;
}

void remove(Side &side, const QString &abbreviation)
{
    for (SnippetGroup &g : side.groups)
        g.snippets.removeIf([&](const Snippet &s) { return s.abbreviation == abbreviation; });
}

void add(Side &side, const QString &abbreviation, const QString &content)
{
    side.groups.first().snippets.append(snippet(abbreviation, {}, QString(), content));
}

// The library as last saved held "addr" and "sig"; the copy kept edits made on it, and the library
// file moved on meanwhile (another computer's saves). Each trigger expands to what the user last
// wrote for it on either side; where both sides wrote, the library's keeps the trigger and the
// copy's is kept beside it.
TEST(KeptEditsMerge, BringsBackWhatOnlyTheCopyChangedAndKeepsWhatTheLibraryChanged)
{
    const SnippetGroup work = group({snippet(QStringLiteral("addr"), {}, QString(), QStringLiteral("Old Street 1")),
                                     snippet(QStringLiteral("sig"), {}, QString(), QStringLiteral("Best"))},
                                    std::nullopt, true, QStringLiteral("Work"));
    const Side base{{work}, AppSettings()};
    using Edit = std::function<void(Side &)>;
    const Edit none = [](Side &) {};
    const struct {
        const char *name;
        Edit copyEdit;
        Edit libraryEdit;
        QMultiMap<QString, QString> expected;
    } cases[] = {
        {"changed only in the copy", [](Side &s) { change(s, "addr", "Copy Road 5"); }, none,
         {{"addr", "Copy Road 5"}, {"sig", "Best"}}},
        {"changed only in the library", none, [](Side &s) { change(s, "addr", "New Avenue 9"); },
         {{"addr", "New Avenue 9"}, {"sig", "Best"}}},
        {"changed in both", [](Side &s) { change(s, "addr", "Copy Road 5"); },
         [](Side &s) { change(s, "addr", "New Avenue 9"); },
         {{"addr", "New Avenue 9"}, {"addr2", "Copy Road 5"}, {"sig", "Best"}}},
        {"changed in both, the copy's under another trigger",
         [](Side &s) {
             change(s, "addr", "Copy Road 5");
             find(s, "addr")->abbreviation = QStringLiteral("road");
         },
         [](Side &s) { change(s, "addr", "New Avenue 9"); },
         {{"addr", "New Avenue 9"}, {"road", "Copy Road 5"}, {"sig", "Best"}}},
        {"changed in both alike", [](Side &s) { change(s, "addr", "Same Lane"); },
         [](Side &s) { change(s, "addr", "Same Lane"); }, {{"addr", "Same Lane"}, {"sig", "Best"}}},
        {"deleted in the library, left alone in the copy", none, [](Side &s) { remove(s, "sig"); },
         {{"addr", "Old Street 1"}}},
        {"deleted in the library, changed in the copy", [](Side &s) { change(s, "sig", "Kind regards"); },
         [](Side &s) { remove(s, "sig"); }, {{"addr", "Old Street 1"}, {"sig", "Kind regards"}}},
        {"deleted in the copy, left alone in the library", [](Side &s) { remove(s, "sig"); }, none,
         {{"addr", "Old Street 1"}}},
        {"deleted in the copy, changed in the library", [](Side &s) { remove(s, "sig"); },
         [](Side &s) { change(s, "sig", "Cheers"); }, {{"addr", "Old Street 1"}, {"sig", "Cheers"}}},
        {"added on each side", [](Side &s) { add(s, "mine", "from the copy"); },
         [](Side &s) { add(s, "theirs", "from the library"); },
         {{"addr", "Old Street 1"}, {"sig", "Best"}, {"mine", "from the copy"}, {"theirs", "from the library"}}},
        {"another computer edited and deleted, the copy only added",
         [](Side &s) { add(s, "note", "kept at quit"); },
         [](Side &s) {
             change(s, "addr", "New Avenue 9");
             remove(s, "sig");
         },
         {{"addr", "New Avenue 9"}, {"note", "kept at quit"}}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        Side copy = base;
        each.copyEdit(copy);
        Side library = base;
        each.libraryEdit(library);

        const Side merged = KeptEditsMerge::merged(library, copy, base);

        EXPECT_EQ(expansions(merged.groups), each.expected);
        QSet<QUuid> ids;
        for (const SnippetGroup &g : merged.groups) {
            for (const Snippet &s : g.snippets) {
                EXPECT_FALSE(ids.contains(s.id)) << "an id is held twice";
                ids.insert(s.id);
            }
        }
    }
}

// Groups and settings follow the same rule: what only the copy changed comes back, a group the copy
// deleted goes only when the library left it as it was, and settings are taken key by key.
TEST(KeptEditsMerge, GroupsAndSettingsComeBackWhereOnlyTheCopyChangedThem)
{
    const Snippet trip = snippet(QStringLiteral("trip"));
    const SnippetGroup work = group({snippet(QStringLiteral("addr")), trip}, std::nullopt, true, QStringLiteral("Work"));
    const SnippetGroup travel = group({}, QStringLiteral(";"), true, QStringLiteral("Travel"));
    const SnippetGroup old = group({snippet(QStringLiteral("fax"))}, std::nullopt, true, QStringLiteral("Old"));
    const SnippetGroup archive = group({snippet(QStringLiteral("memo"))}, std::nullopt, true, QStringLiteral("Archive"));
    const Side base{{work, travel, old, archive}, AppSettings()};

    Side copy = base;
    copy.groups[0].name = QStringLiteral("Office");
    copy.groups[0].snippets.removeLast();
    copy.groups[1].snippets.append(trip);   // moved to Travel
    copy.groups.removeAt(3);                // Archive deleted
    copy.groups.removeAt(2);                // Old deleted
    copy.settings.playSoundOnExpand = true;
    copy.settings.prefix = QStringLiteral("#");

    Side library = base;
    library.groups[2].snippets.append(snippet(QStringLiteral("phone")));   // Old added to since
    library.settings.prefix = QStringLiteral("!");

    const Side merged = KeptEditsMerge::merged(library, copy, base);

    QStringList names;
    for (const SnippetGroup &g : merged.groups)
        names.append(g.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Office"), QStringLiteral("Travel"), QStringLiteral("Old")}));
    EXPECT_EQ(expansions(merged.groups),
              (QMultiMap<QString, QString>{{"addr", "expansion of addr"}, {";trip", "expansion of trip"},
                                           {"phone", "expansion of phone"}}));
    EXPECT_TRUE(merged.settings.playSoundOnExpand);
    EXPECT_EQ(merged.settings.prefix, QStringLiteral("!")) << "a key both sides changed keeps the library's value";
}

} // namespace
