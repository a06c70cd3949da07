#include "Placeholders/DateMacro.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

#include <limits>

namespace {

using DateMacro::CodeMatch;
using DateMacro::Component;
using DateMacro::Offset;
using DateMacro::ShiftMatch;
using DateMacro::UnitComponent;

TEST(DateMacroUnits, CaseSensitiveTable)
{
    struct Case { QString unit; std::optional<UnitComponent> expected; } cases[] = {
        {QStringLiteral("s"), UnitComponent{Component::Second, 1}},
        {QStringLiteral("m"), UnitComponent{Component::Minute, 1}},
        {QStringLiteral("h"), UnitComponent{Component::Hour, 1}},
        {QStringLiteral("H"), UnitComponent{Component::Hour, 1}},
        {QStringLiteral("d"), UnitComponent{Component::Day, 1}},
        {QStringLiteral("D"), UnitComponent{Component::Day, 1}},
        {QStringLiteral("w"), UnitComponent{Component::Day, 7}},
        {QStringLiteral("W"), UnitComponent{Component::Day, 7}},
        {QStringLiteral("M"), UnitComponent{Component::Month, 1}},
        {QStringLiteral("y"), UnitComponent{Component::Year, 1}},
        {QStringLiteral("Y"), UnitComponent{Component::Year, 1}},
        {QStringLiteral("S"), std::nullopt},
        {QStringLiteral("x"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("dd"), std::nullopt},
        {QStringLiteral("d\u0301"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateMacro::component(c.unit), c.expected) << c.unit.toStdString();
}

TEST(DateMacroSplitOffset, SignDigitsUnitAndColon)
{
    struct Case { QString body; std::optional<Offset> expected; } cases[] = {
        {QStringLiteral("+1d:dd/MM/yyyy"), Offset{1, QStringLiteral("d"), QStringLiteral("dd/MM/yyyy")}},
        {QStringLiteral("-2w:EEEE"), Offset{-2, QStringLiteral("w"), QStringLiteral("EEEE")}},
        {QStringLiteral("+1d:"), Offset{1, QStringLiteral("d"), QString()}},
        {QStringLiteral("+007M:a:b"), Offset{7, QStringLiteral("M"), QStringLiteral("a:b")}},
        {QStringLiteral("+9223372036854775807y:y"),
         Offset{std::numeric_limits<qint64>::max(), QStringLiteral("y"), QStringLiteral("y")}},
        {QStringLiteral("+1d"), std::nullopt},
        {QStringLiteral("+d:dd"), std::nullopt},
        {QStringLiteral("1d:dd"), std::nullopt},
        {QStringLiteral("+1x:dd"), std::nullopt},
        {QStringLiteral("+1d-dd"), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QString(), std::nullopt},
        // Twenty digits do not fit in 64 bits, nor does the magnitude of the smallest 64-bit value.
        {QStringLiteral("+12345678901234567890d:dd"), std::nullopt},
        {QStringLiteral("-9223372036854775808d:dd"), std::nullopt},
        // Other digits end the run; a mark on the unit or on the colon makes another character.
        {QStringLiteral("+\u0661d:dd"), std::nullopt},
        {QStringLiteral("+1d\u0301:dd"), std::nullopt},
        {QStringLiteral("+1d:\u0301dd"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateMacro::splitOffset(c.body), c.expected) << c.body.toStdString();
}

TEST(DateMacroPercentDateShift, RecognisesShiftAtStart)
{
    struct Case { QString rest; std::optional<ShiftMatch> expected; } cases[] = {
        {QStringLiteral("%@+1d"), ShiftMatch{1, QStringLiteral("d"), 5}},
        {QStringLiteral("%@-10M"), ShiftMatch{-10, QStringLiteral("M"), 6}},
        {QStringLiteral("%@+1d%d"), ShiftMatch{1, QStringLiteral("d"), 5}},
        {QStringLiteral("%@+2wxyz"), ShiftMatch{2, QStringLiteral("w"), 5}},
        {QStringLiteral("%@+0003h"), ShiftMatch{3, QStringLiteral("h"), 8}},
        {QStringLiteral("%@+9223372036854775807s"),
         ShiftMatch{std::numeric_limits<qint64>::max(), QStringLiteral("s"), 23}},
        {QStringLiteral("%@+1"), std::nullopt},
        {QStringLiteral("%@1d"), std::nullopt},
        {QStringLiteral("%@+d"), std::nullopt},
        {QStringLiteral("%@+1S"), std::nullopt},
        {QStringLiteral("%@"), std::nullopt},
        {QStringLiteral("@+1d"), std::nullopt},
        {QStringLiteral("%@+99999999999999999999d"), std::nullopt},
        {QStringLiteral("%\u0301@+1d"), std::nullopt},
        {QStringLiteral("%@+1d\u0301"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateMacro::percentDateShift(c.rest), c.expected) << c.rest.toStdString();
}

TEST(DateMacroPercentDateCode, FirstCodeInTableOrder)
{
    struct Case { QString rest; std::optional<CodeMatch> expected; } cases[] = {
        {QStringLiteral("%Y"), CodeMatch{QStringLiteral("Y"), 2}},
        {QStringLiteral("%1H"), CodeMatch{QStringLiteral("1H"), 3}},
        {QStringLiteral("%1m/%d"), CodeMatch{QStringLiteral("1m"), 3}},
        {QStringLiteral("%Y2026"), CodeMatch{QStringLiteral("Y"), 2}},
        {QStringLiteral("%d "), CodeMatch{QStringLiteral("d"), 2}},
        {QStringLiteral("%p"), CodeMatch{QStringLiteral("p"), 2}},
        {QStringLiteral("%M%S"), CodeMatch{QStringLiteral("M"), 2}},
        {QStringLiteral("%Ya"), std::nullopt},
        {QStringLiteral("%1Hx"), std::nullopt},
        {QStringLiteral("%z"), std::nullopt},
        {QStringLiteral("%"), std::nullopt},
        {QStringLiteral("%1"), std::nullopt},
        {QString(), std::nullopt},
        // A pair of hexadecimal digits after the "%" is an escape, fullwidth forms included.
        {QStringLiteral("%d1"), std::nullopt},
        {QStringLiteral("%e5"), std::nullopt},
        {QStringLiteral("%Ba"), std::nullopt},
        {QStringLiteral("%20"), std::nullopt},
        {QStringLiteral("%d\uFF11"), std::nullopt},
        {QStringLiteral("%\uFF21\uFF46"), std::nullopt},
        // A combining mark makes another character: no code, and no letter after one.
        {QStringLiteral("%Y\u0308"), std::nullopt},
        {QStringLiteral("%Ya\u0301"), CodeMatch{QStringLiteral("Y"), 2}},
        {QStringLiteral("%\u0301Y"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateMacro::percentDateCode(c.rest), c.expected) << c.rest.toStdString();
}

TEST(DateMacroPercentDateCode, TableHoldsSeventeenCodesInMatchOrder)
{
    QStringList codes;
    for (const auto &entry : DateMacro::percentDateCodes())
        codes.append(entry.code);
    EXPECT_EQ(codes.join(u' '), QStringLiteral("1m 1H 1I Y y m B b d e A a H I M S p"));
}

} // namespace
