#include "Text.h"

#include <gtest/gtest.h>

namespace {

const QString eAcuteDecomposed = QStringLiteral("e\u0301");   // e + combining acute
const QString eAcuteComposed = QStringLiteral("\u00e9");
const QString familyEmoji = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
const QString flag = QStringLiteral("\U0001F1EE\U0001F1F9");

TEST(TextLength, CountsGraphemeClustersNotCodeUnits)
{
    struct Case { QString text; qsizetype expected; } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {eAcuteDecomposed, 1},
        {familyEmoji, 1},
        {flag + flag, 2},
        {QStringLiteral("\r\n"), 1},
        {QStringLiteral("a") + eAcuteDecomposed + familyEmoji, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text::length(c.text), c.expected) << c.text.toStdString();
}

TEST(TextSlices, NeverSplitACluster)
{
    const QString text = QStringLiteral("x") + eAcuteDecomposed + familyEmoji + QStringLiteral("y");
    EXPECT_EQ(Text::left(text, 2), QStringLiteral("x") + eAcuteDecomposed);
    EXPECT_EQ(Text::right(text, 2), familyEmoji + QStringLiteral("y"));
    EXPECT_EQ(Text::chopped(text, 1), QStringLiteral("x") + eAcuteDecomposed + familyEmoji);
    EXPECT_EQ(Text::left(text, 10), text);
    EXPECT_EQ(Text::right(text, 10), text);
    EXPECT_EQ(Text::chopped(text, 10), QString());
    EXPECT_EQ(Text::left(text, 0), QString());
    EXPECT_EQ(Text::right(text, 0), QString());
    EXPECT_EQ(Text::graphemes(text).size(), 4);
}

TEST(TextCase, FullMappingIndependentOfLocale)
{
    EXPECT_EQ(Text::lower(QStringLiteral("ABC")), QStringLiteral("abc"));
    // Full mapping: dotted capital I lowers to i + combining dot, not to a Turkish dotless form.
    EXPECT_EQ(Text::lower(QStringLiteral("\u0130")), QStringLiteral("i\u0307"));
    EXPECT_EQ(Text::lower(QStringLiteral("I")), QStringLiteral("i"));
    EXPECT_EQ(Text::upper(QStringLiteral("stra\u00dfe")), QStringLiteral("STRASSE"));
    EXPECT_EQ(Text::lower(QStringLiteral("\u0394\u039F")), QStringLiteral("\u03B4\u03BF"));
}

TEST(TextEquality, CanonicalEquivalenceOnly)
{
    EXPECT_TRUE(Text::canonicallyEqual(eAcuteDecomposed, eAcuteComposed));
    EXPECT_FALSE(Text::canonicallyEqual(QStringLiteral("A"), QStringLiteral("a")));
    // Compatibility forms are not folded: the ligature stays apart from "fi".
    EXPECT_FALSE(Text::canonicallyEqual(QStringLiteral("\uFB01"), QStringLiteral("fi")));
    EXPECT_EQ(Text::canonical(eAcuteDecomposed), eAcuteComposed);
}

TEST(TextTrim, RemovesHorizontalBlanksOnly)
{
    EXPECT_EQ(Text::trimmed(QStringLiteral(" \t\u00A0\u2003abc \u3000")), QStringLiteral("abc"));
    EXPECT_EQ(Text::trimmed(QStringLiteral("\nabc\n")), QStringLiteral("\nabc\n"));
    EXPECT_EQ(Text::trimmed(QStringLiteral("  ")), QString());
    EXPECT_EQ(Text::trimmed(QStringLiteral("a b")), QStringLiteral("a b"));
}

} // namespace
