#include "Text/Text.h"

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
        {QStringLiteral("a\rb\n\r"), 5},
        {QStringLiteral("caf\u00e9 \u00a9\u02ff\u0085"), 8},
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

TEST(TextTail, BoundariesOfTheLastCharactersOnly)
{
    const QString text = QStringLiteral("ab") + eAcuteDecomposed + QStringLiteral("\r\n") + familyEmoji
        + QStringLiteral("c");
    // Offsets: a 0, b 1, e+acute 2, CR LF 4, family 6, c 14, end 15.
    struct Case { qsizetype count; QList<qsizetype> expected; } cases[] = {
        {0, {15}},
        {1, {14, 15}},
        {2, {6, 14, 15}},
        {4, {2, 4, 6, 14, 15}},
        {6, {0, 1, 2, 4, 6, 14, 15}},
        {50, {0, 1, 2, 4, 6, 14, 15}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text::tailBoundaries(text, c.count), c.expected) << c.count;
    EXPECT_EQ(Text::tailBoundaries(QString(), 3), QList<qsizetype>{0});
    EXPECT_EQ(Text::tailBoundaries(flag + flag, 1), (QList<qsizetype>{4, 8}));
}

TEST(TextMatching, StartsWithAndContainsCompareWholeCharacters)
{
    struct Case { QString text; QString part; bool starts; bool contains; } cases[] = {
        {QStringLiteral("caf") + eAcuteDecomposed, QStringLiteral("caf") + eAcuteComposed, true, true},
        {eAcuteDecomposed + QStringLiteral("x"), QStringLiteral("e"), false, false},
        {QStringLiteral("x") + eAcuteComposed, QStringLiteral("e"), false, false},
        {QStringLiteral("abc"), QString(), true, true},
        {QStringLiteral("abc"), QStringLiteral("bc"), false, true},
        {QStringLiteral("abc"), QStringLiteral("abcd"), false, false},
        {QStringLiteral("a\r\nb"), QStringLiteral("\nb"), false, false},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\r"), false, false},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\r\n"), true, true},
        {familyEmoji, QStringLiteral("\U0001F468"), false, false},
        {QStringLiteral("xe") + eAcuteDecomposed, QStringLiteral("e"), false, true},   // second e
        {QStringLiteral("A"), QStringLiteral("a"), false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Text::startsWith(c.text, c.part), c.starts) << c.text.toStdString() << " / " << c.part.toStdString();
        EXPECT_EQ(Text::contains(c.text, c.part), c.contains) << c.text.toStdString() << " / " << c.part.toStdString();
    }
}

} // namespace
