#include "Store/KeepBothMerge.h"

#include "SnippetFixtures.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Fixtures::group;
using Fixtures::snippet;

QSet<QUuid> snippetIDs(const QList<SnippetGroup> &groups)
{
    QSet<QUuid> ids;
    for (const SnippetGroup &g : groups) {
        for (const Snippet &s : g.snippets)
            ids.insert(s.id);
    }
    return ids;
}

qsizetype snippetCount(const QList<SnippetGroup> &groups)
{
    qsizetype count = 0;
    for (const SnippetGroup &g : groups)
        count += g.snippets.size();
    return count;
}

// The other version is an older copy of this library with edits of its own: whatever either
// side holds is in the result, once, and every id in it is unique.
TEST(KeepBothMerge, KeepsEverySnippetOfBothSidesOnceUnderIdsOfTheirOwn)
{
    const Snippet same = snippet(QStringLiteral("sig"));
    Snippet mineEdited = snippet(QStringLiteral("addr"));
    Snippet theirsEdited = mineEdited;
    theirsEdited.content = QStringLiteral("2 Other Street");
    const Snippet moved = snippet(QStringLiteral("moved"));
    const Snippet onlyThere = snippet(QStringLiteral("new"));
    const Snippet deletedHere = snippet(QStringLiteral("gone"));

    const SnippetGroup work = group({same, mineEdited}, QStringLiteral(";"), true, QStringLiteral("Work"));
    const SnippetGroup home = group({moved}, std::nullopt, true, QStringLiteral("Home"));
    // The other side: the same Work group (same id, another name and prefix there), the moved
    // snippet still in Work, a Home group made on its own (another id, same name), a new group.
    SnippetGroup otherWork = work;
    otherWork.name = QStringLiteral("Office");
    otherWork.prefix = QStringLiteral("!");
    otherWork.snippets = {same, theirsEdited, moved, deletedHere};
    SnippetGroup otherHome = group({onlyThere}, std::nullopt, true, QStringLiteral("Home"));
    const SnippetGroup travel = group({snippet(QStringLiteral("trip"))}, std::nullopt, true, QStringLiteral("Travel"));

    const QList<SnippetGroup> merged = KeepBothMerge::merged({work, home}, {otherWork, otherHome, travel});

    ASSERT_EQ(merged.size(), 3);
    // The current groups stay as they are, first, with their names, prefixes and ids.
    EXPECT_EQ(merged[0].id, work.id);
    EXPECT_EQ(merged[0].name, QStringLiteral("Work"));
    EXPECT_EQ(merged[0].prefix, QStringLiteral(";"));
    EXPECT_EQ(merged[1].id, home.id);
    EXPECT_EQ(merged[2].name, QStringLiteral("Travel"));
    // Work: its own two, the other version of addr beside this one, the snippet deleted here.
    // The moved snippet is in Home already and does not come back twice.
    ASSERT_EQ(merged[0].snippets.size(), 4);
    EXPECT_EQ(merged[0].snippets[0], same);
    EXPECT_EQ(merged[0].snippets[1], mineEdited);
    EXPECT_EQ(merged[0].snippets[2].content, theirsEdited.content);
    EXPECT_NE(merged[0].snippets[2].id, mineEdited.id);
    EXPECT_EQ(merged[0].snippets[3], deletedHere);
    EXPECT_EQ(merged[1].snippets, (QList<Snippet>{moved, onlyThere}));
    EXPECT_EQ(snippetIDs(merged).size(), snippetCount(merged)) << "every id unique";

    // A second merge of the same version (after a save that failed) adds nothing more.
    EXPECT_EQ(KeepBothMerge::merged(merged, {otherWork, otherHome, travel}), merged);
}

TEST(KeepBothMerge, AGroupOfTheSameIdJoinsItAndAnEmptySideChangesNothing)
{
    const Snippet s = snippet(QStringLiteral("a"));
    const SnippetGroup here = group({s}, std::nullopt, true, QStringLiteral("Here"));
    // The same group renamed on the other side: matched by id, its snippets join it.
    SnippetGroup clash = group({snippet(QStringLiteral("b"))}, std::nullopt, true, QStringLiteral("There"));
    clash.id = here.id;
    const QList<SnippetGroup> merged = KeepBothMerge::merged({here}, {clash});
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].snippets.size(), 2);
    EXPECT_TRUE(KeepBothMerge::merged({}, {}).isEmpty());
    EXPECT_EQ(KeepBothMerge::merged({here}, {}), QList<SnippetGroup>{here});
}

} // namespace
