#include "Matching/Triggers.h"

#include "SnippetFixtures.h"

#include <gtest/gtest.h>

namespace {

using Fixtures::group;
using Fixtures::snippet;

TEST(TriggersPrefix, GroupPrefixElseLibraryPrefix)
{
    AppSettings settings;
    settings.prefix = QStringLiteral("\\");
    const SnippetGroup own = group({snippet(QStringLiteral("ty"))}, QStringLiteral(";"));
    const SnippetGroup bare = group({snippet(QStringLiteral("oggi"))}, QString());
    const SnippetGroup inherits = group({snippet(QStringLiteral("sig"))});
    SnippetGroup sameIdLater = group({}, QStringLiteral("!"));
    sameIdLater.id = own.id;
    const QList<SnippetGroup> groups{own, bare, inherits, sameIdLater};

    EXPECT_EQ(Triggers::prefix(own, settings), QStringLiteral(";"));
    EXPECT_EQ(Triggers::prefix(bare, settings), QString());
    EXPECT_EQ(Triggers::prefix(inherits, settings), QStringLiteral("\\"));
    EXPECT_EQ(Triggers::trigger(own.snippets.first(), own, settings), QStringLiteral(";ty"));
    EXPECT_EQ(Triggers::trigger(bare.snippets.first(), bare, settings), QStringLiteral("oggi"));
    EXPECT_EQ(Triggers::trigger(inherits.snippets.first(), inherits, settings), QStringLiteral("\\sig"));

    EXPECT_EQ(Triggers::prefix(own.id, groups, settings), QStringLiteral(";"));   // the first one
    EXPECT_EQ(Triggers::prefix(bare.id, groups, settings), QString());
    EXPECT_EQ(Triggers::prefix(inherits.id, groups, settings), QStringLiteral("\\"));
    EXPECT_EQ(Triggers::prefix(std::nullopt, groups, settings), QStringLiteral("\\"));
    EXPECT_EQ(Triggers::prefix(QUuid::createUuid(), groups, settings), QStringLiteral("\\"));
}

TEST(TriggersSnippet, FindsNestedReferencesByTriggerOrAbbreviation)
{
    AppSettings settings;
    settings.prefix = QStringLiteral("\\");
    const Snippet sig = snippet(QStringLiteral("sig"));
    const Snippet ty = snippet(QStringLiteral("ty"));
    const Snippet off = snippet(QStringLiteral("off"), {Fixtures::Disabled});
    const Snippet hidden = snippet(QStringLiteral("hidden"));
    const Snippet exact = snippet(QStringLiteral("Ex"), {Fixtures::CaseSensitive});
    const QList<SnippetGroup> groups{
        group({sig, off, exact}),
        group({ty}, QStringLiteral(";")),
        group({hidden}, std::nullopt, false),
    };
    const StoreMatcher matcher = StoreMatcher::build(groups, settings);

    const struct { QString text; std::optional<QUuid> expected; } cases[] = {
        {QStringLiteral("\\sig"), sig.id},     // full trigger
        {QStringLiteral("sig"), sig.id},       // under the library prefix
        {QStringLiteral("SIG"), sig.id},       // in any case, like typing it
        {QStringLiteral(";ty"), ty.id},        // full trigger of a group with its own prefix
        {QStringLiteral("ty"), ty.id},         // bare abbreviation
        {QStringLiteral("\\ty"), ty.id},       // the prefix dropped, then the bare abbreviation
        {QStringLiteral("TY"), std::nullopt},  // bare abbreviations compare exactly
        {QStringLiteral("off"), off.id},       // disabled snippet of an enabled group
        {QStringLiteral("\\off"), off.id},
        {QStringLiteral("Ex"), exact.id},
        {QStringLiteral("ex"), std::nullopt},
        {QStringLiteral("hidden"), std::nullopt},
        {QStringLiteral("\\hidden"), std::nullopt},
        {QStringLiteral("nothing"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto found = Triggers::snippet(c.text, matcher, groups, settings);
        EXPECT_EQ(found ? std::optional<QUuid>(found->id) : std::nullopt, c.expected)
            << c.text.toStdString();
    }
}

TEST(TriggersSnippet, BareAbbreviationsCompareCanonically)
{
    AppSettings settings;
    settings.prefix = QStringLiteral(";");
    const Snippet cafe = snippet(QStringLiteral("caf\u00e9"), {Fixtures::Disabled});
    const QList<SnippetGroup> groups{group({cafe})};
    const StoreMatcher matcher = StoreMatcher::build(groups, settings);
    const auto found = Triggers::snippet(QStringLiteral(";cafe\u0301"), matcher, groups, settings);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, cafe.id);
}

} // namespace
