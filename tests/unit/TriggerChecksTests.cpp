#include "Matching/TriggerCheckIndex.h"

#include "SnippetFixtures.h"

#include <gtest/gtest.h>

namespace {

using Fixtures::group;
using Fixtures::snippet;

AppSettings backslash()
{
    AppSettings settings;
    settings.prefix = QStringLiteral("\\");
    return settings;
}

QStringList abbreviations(const QList<SearchHit> &hits)
{
    QStringList out;
    for (const SearchHit &hit : hits) {
        EXPECT_EQ(hit.score, 0);
        out.append(hit.snippet.abbreviation);
    }
    return out;
}

TEST(TriggerChecksConflicts, SnippetsSharingAnIndexKey)
{
    using namespace Fixtures;
    const Snippet ab = snippet(QStringLiteral("Ab"));
    const Snippet ab2 = snippet(QStringLiteral("ab"));
    const Snippet ownPrefix = snippet(QStringLiteral("ab"));
    const Snippet exactAb = snippet(QStringLiteral("Xy"), {CaseSensitive});
    const Snippet looseXy = snippet(QStringLiteral("xy"));
    const Snippet exactLower = snippet(QStringLiteral("mn"), {CaseSensitive});
    const Snippet looseUpper = snippet(QStringLiteral("MN"));
    const Snippet adapting = snippet(QStringLiteral("PQ"), {CaseSensitive, AdaptCase});
    const Snippet loosePq = snippet(QStringLiteral("pq"));
    const Snippet disabled = snippet(QStringLiteral("ab"), {Disabled});
    const Snippet inDisabledGroup = snippet(QStringLiteral("ab"));
    const Snippet empty1 = snippet(QString());
    const Snippet empty2 = snippet(QString());
    const Snippet bare = snippet(QStringLiteral("\\ab"));
    const Snippet composed = snippet(QStringLiteral("\u00e9"));
    const Snippet decomposed = snippet(QStringLiteral("e\u0301"));
    const QList<SnippetGroup> groups{
        group({ab, ab2, exactAb, looseXy, exactLower, looseUpper, adapting, loosePq, disabled, empty1,
               empty2, composed, decomposed}),
        group({ownPrefix}, QStringLiteral(";")),
        group({inDisabledGroup}, std::nullopt, false),
        group({bare}, QString()),   // no prefix: its key is the bare "\ab"
    };
    const QSet<QUuid> expected{ab.id, ab2.id, bare.id, exactLower.id, looseUpper.id, adapting.id,
                               loosePq.id, composed.id, decomposed.id};
    EXPECT_EQ(TriggerCheckIndex(groups, backslash()).conflictingSnippetIDs(), expected);
    EXPECT_TRUE(TriggerCheckIndex({}, backslash()).conflictingSnippetIDs().isEmpty());
}

TEST(TriggerChecksClaims, ExactTriggerOfAnySnippetButTheEditedOne)
{
    const Snippet edited = snippet(QStringLiteral("ty"));
    const SnippetGroup main = group({edited, snippet(QStringLiteral("ty"), {Fixtures::Disabled}),
                                     snippet(QStringLiteral("TY")), snippet(QStringLiteral("typo"))});
    const SnippetGroup disabled = group({snippet(QStringLiteral("ty"))}, std::nullopt, false);
    const SnippetGroup semicolon = group({snippet(QStringLiteral("ty"))}, QStringLiteral(";"));
    const SnippetGroup bare = group({snippet(QStringLiteral("\\ty")), snippet(QString())}, QString());
    const QList<SnippetGroup> groups{main, disabled, semicolon, bare};
    const AppSettings settings = backslash();

    const TriggerCheckIndex checks(groups, settings);

    const auto hits = checks.snippetsClaiming(QStringLiteral("ty"), std::nullopt, edited.id);
    EXPECT_EQ(abbreviations(hits), (QStringList{"ty", "ty", "\\ty"}));
    EXPECT_EQ(hits.at(0).snippet.id, main.snippets.at(1).id);
    EXPECT_EQ(hits.at(1).groupID, disabled.id);
    EXPECT_EQ(hits.at(2).groupID, bare.id);

    EXPECT_EQ(checks.snippetsClaiming(QStringLiteral("ty"), QUuid::createUuid(), edited.id), hits);
    EXPECT_EQ(abbreviations(checks.snippetsClaiming(QStringLiteral("ty"), semicolon.id, edited.id)), QStringList{"ty"});
    EXPECT_EQ(checks.snippetsClaiming(QStringLiteral("ty"), semicolon.id, edited.id).first().groupID, semicolon.id);
    EXPECT_TRUE(checks.snippetsClaiming(QString(), std::nullopt, edited.id).isEmpty());
}

TEST(TriggerChecksOverlaps, EnabledTriggersThatStartOrAreStartedByTheTarget)
{
    const Snippet edited = snippet(QStringLiteral("typ"));
    const QList<SnippetGroup> groups{
        group({snippet(QStringLiteral("t")), snippet(QStringLiteral("typo")), snippet(QStringLiteral("TYPE")),
               snippet(QStringLiteral("ty")), snippet(QStringLiteral("x")), snippet(QStringLiteral("tyx"), {Fixtures::Disabled}),
               edited}),
        group({snippet(QStringLiteral("tyre"))}, std::nullopt, false),
        group({snippet(QStringLiteral("ty"))}, QStringLiteral(";")),
        group({snippet(QStringLiteral("\\"))}, QString()),   // the bare prefix starts every trigger
    };
    const TriggerCheckIndex checks(groups, backslash());
    const auto hits = checks.snippetsOverlapping(QStringLiteral("ty"), std::nullopt, edited.id);
    EXPECT_EQ(abbreviations(hits), (QStringList{"t", "typo", "TYPE", "\\"}));
    EXPECT_TRUE(checks.snippetsOverlapping(QString(), std::nullopt, edited.id).isEmpty());
}

// Plain triggers are told apart without being composed; accented and decomposed ones are still
// compared in their composed form, against plain and accented targets alike.
TEST(TriggerChecksClaims, AccentedTriggersCompareComposedBesidePlainOnes)
{
    const Snippet edited = snippet(QStringLiteral("x"));
    const QList<SnippetGroup> groups{group({snippet(QStringLiteral("caf\u00e9")), snippet(QStringLiteral("cafe\u0301")),
                                            snippet(QStringLiteral("cafe")), snippet(QStringLiteral("CAF\u00c9")),
                                            snippet(QStringLiteral("CAFE")), snippet(QStringLiteral("cab")), edited})};
    const TriggerCheckIndex checks(groups, backslash());
    EXPECT_EQ(abbreviations(checks.snippetsClaiming(QStringLiteral("cafe\u0301"), std::nullopt, edited.id)),
              (QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")}));
    EXPECT_EQ(abbreviations(checks.snippetsClaiming(QStringLiteral("cafe"), std::nullopt, edited.id)),
              QStringList{QStringLiteral("cafe")});
    EXPECT_EQ(abbreviations(checks.snippetsOverlapping(QStringLiteral("caf"), std::nullopt, edited.id)),
              (QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301"), QStringLiteral("cafe"),
                           QStringLiteral("CAF\u00c9"), QStringLiteral("CAFE")}));
}

} // namespace
