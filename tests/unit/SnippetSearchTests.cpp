#include "Matching/SnippetSearch.h"

#include "SnippetFixtures.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using Fixtures::group;
using Fixtures::snippet;

QStringList abbreviations(const QList<SearchHit> &hits)
{
    QStringList out;
    for (const SearchHit &hit : hits)
        out.append(hit.snippet.abbreviation);
    return out;
}

TEST(SnippetSearchScore, FirstRuleThatHoldsDecides)
{
    const struct { Snippet snippet; int score; } cases[] = {
        {snippet(QStringLiteral("sig")), 100},
        {snippet(QStringLiteral(";sig")), 100},            // sigils dropped
        {snippet(QStringLiteral("//SIG")), 100},
        {snippet(QStringLiteral("sign")), 90},
        {snippet(QStringLiteral("\\signature")), 90},
        {snippet(QStringLiteral("xsig")), 70},
        {snippet(QStringLiteral("ab"), {}, QStringLiteral("Sig line")), 60},
        {snippet(QStringLiteral("ab"), {}, QStringLiteral("My sig")), 50},
        {snippet(QStringLiteral("ab"), {}, QStringLiteral("x"), QStringLiteral("Best, {clipboard} SIG")), 30},
        {snippet(QStringLiteral("ab"), {}, QStringLiteral("x"), QStringLiteral("nothing here")), 0},
        {snippet(QStringLiteral("s-i-g"), {}, QStringLiteral("s i g")), 0},
    };
    for (const auto &c : cases) {
        const auto hits = SnippetSearch::run(QStringLiteral(" SIG\t"), {group({c.snippet})}, false);
        if (c.score == 0) {
            EXPECT_TRUE(hits.isEmpty()) << c.snippet.abbreviation.toStdString();
            continue;
        }
        ASSERT_EQ(hits.size(), 1) << c.snippet.abbreviation.toStdString();
        EXPECT_EQ(hits.first().score, c.score) << c.snippet.abbreviation.toStdString();
        EXPECT_EQ(hits.first().snippet, c.snippet);
    }
}

TEST(SnippetSearchScore, SigilsAndCharactersFollowUnicode)
{
    const struct { QString abbreviation; QString query; int score; } cases[] = {
        {QStringLiteral("1st"), QStringLiteral("st"), 70},          // a digit is no sigil
        {QStringLiteral("\u00a7\u00e9t\u00e9"), QStringLiteral("e\u0301te\u0301"), 100},
        {QStringLiteral("--\u0416\u0443\u043a"), QStringLiteral("\u0436\u0443"), 90},
        {QStringLiteral("cafe\u0301"), QStringLiteral("cafe"), 0},   // not a whole character
        {QStringLiteral("STRASSE"), QStringLiteral("stra\u00dfe"), 0}, // lower-casing, no folding
        {QStringLiteral("\u0130x"), QStringLiteral("i\u0307x"), 100},
        {QStringLiteral(";;"), QStringLiteral(";;"), 100},
    };
    for (const auto &c : cases) {
        const auto hits = SnippetSearch::run(c.query, {group({snippet(c.abbreviation, {}, QStringLiteral("-"),
                                                                      QStringLiteral("-"))})}, true);
        EXPECT_EQ(hits.isEmpty() ? 0 : hits.first().score, c.score) << c.abbreviation.toStdString();
    }
}

TEST(SnippetSearchFilter, BlankQueriesAndDisabledSnippets)
{
    const SnippetGroup on = group({snippet(QStringLiteral("sig")), snippet(QStringLiteral("sig-off"), {Fixtures::Disabled})},
                                  std::nullopt, true, QStringLiteral("On"));
    const SnippetGroup off = group({snippet(QStringLiteral("sig-in-off"))}, std::nullopt, false, QStringLiteral("Off"));
    const QList<SnippetGroup> groups{on, off};

    EXPECT_TRUE(SnippetSearch::run(QString(), groups, true).isEmpty());
    EXPECT_TRUE(SnippetSearch::run(QStringLiteral(" \t\u3000"), groups, true).isEmpty());

    const auto enabledOnly = SnippetSearch::run(QStringLiteral("sig"), groups, false);
    ASSERT_EQ(enabledOnly.size(), 1);
    EXPECT_EQ(enabledOnly.first(), (SearchHit{on.snippets.at(0), on.id, QStringLiteral("On"), 100}));
    EXPECT_EQ(enabledOnly.first().id(), on.snippets.at(0).id);

    const auto all = SnippetSearch::run(QStringLiteral("sig"), groups, true);
    EXPECT_EQ(abbreviations(all), (QStringList{"sig", "sig-off", "sig-in-off"}));
    EXPECT_EQ(all.at(2).groupID, off.id);
    EXPECT_EQ(all.at(2).groupName, QStringLiteral("Off"));
}

TEST(SnippetSearchOrder, ScoreThenLengthThenLocaleThenLibraryOrder)
{
    const QList<SnippetGroup> groups{
        group({snippet(QStringLiteral(";sig")), snippet(QStringLiteral("Sig")), snippet(QStringLiteral("xsig")),
               snippet(QStringLiteral("signb"))}),
        group({snippet(QStringLiteral("sig")), snippet(QStringLiteral("signa"))}),
    };
    const auto hits = SnippetSearch::run(QStringLiteral("sig"), groups, true);
    // Equal score and length: "Sig" and "sig" keep library order when the locale ties them.
    EXPECT_EQ(abbreviations(hits), (QStringList{"Sig", "sig", ";sig", "signa", "signb", "xsig"}));
}

TEST(SnippetSearchOrder, LocaleDecidesTheLastTieBreak)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    const QList<SnippetGroup> groups{group({snippet(QStringLiteral("\u00f6x")), snippet(QStringLiteral("zx"))})};
    // Swedish sorts "ö" after "z"; most other languages sort it with "o".
    EXPECT_EQ(abbreviations(SnippetSearch::run(QStringLiteral("x"), groups, true)),
              (QStringList{"zx", "\u00f6x"}));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(abbreviations(SnippetSearch::run(QStringLiteral("x"), groups, true)),
              (QStringList{"\u00f6x", "zx"}));
    QLocale::setDefault(saved);
}

TEST(SnippetSearchLimit, KeepsTheBestHits)
{
    QList<Snippet> snippets;
    for (int i = 0; i < 10; ++i)
        snippets.append(snippet(QStringLiteral("x").repeated(i) + QStringLiteral("sig")));
    const QList<SnippetGroup> groups{group(snippets)};
    EXPECT_EQ(abbreviations(SnippetSearch::run(QStringLiteral("sig"), groups, false, 3)),
              (QStringList{"sig", "xsig", "xxsig"}));
    EXPECT_EQ(SnippetSearch::run(QStringLiteral("sig"), groups, false).size(), 10);
    EXPECT_EQ(SnippetSearch::run(QStringLiteral("sig"), groups, false, 20).size(), 10);
    EXPECT_TRUE(SnippetSearch::run(QStringLiteral("sig"), groups, false, 0).isEmpty());
}

TEST(SnippetSearchLimit, TiesCutByTheLimitAreStillOrderedByLocale)
{
    const QList<SnippetGroup> groups{group({snippet(QStringLiteral("zsig")), snippet(QStringLiteral("sig")),
                                            snippet(QStringLiteral("ysig")), snippet(QStringLiteral("Asig")),
                                            snippet(QStringLiteral("asig"))})};
    EXPECT_EQ(abbreviations(SnippetSearch::run(QStringLiteral("sig"), groups, false, 2)),
              (QStringList{"sig", "Asig"}));
    EXPECT_EQ(abbreviations(SnippetSearch::run(QStringLiteral("sig"), groups, false, 3)),
              (QStringList{"sig", "Asig", "asig"}));
    EXPECT_EQ(abbreviations(SnippetSearch::run(QStringLiteral("sig"), groups, false)),
              (QStringList{"sig", "Asig", "asig", "ysig", "zsig"}));
}

} // namespace
