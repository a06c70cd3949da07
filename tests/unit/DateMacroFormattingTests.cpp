#include "Placeholders/DateMacro.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

#include <limits>

namespace {

const QTimeZone rome("Europe/Rome");
const QTimeZone newYork("America/New_York");
const QLocale english("en_US");
const QLocale italian("it_IT");
const QLocale russian("ru_RU");

// Tuesday 5 March 2024, 14:07:09 in Rome.
const QDateTime tuesdayAfternoon(QDate(2024, 3, 5), QTime(14, 7, 9), rome);

std::string show(const QString &text)
{
    return text.toStdString();
}

TEST(DateMacroPercentDateCodeString, EveryCodeInThreeLocales)
{
    struct Case { QString code; QString english; QString italian; QString russian; } cases[] = {
        {QStringLiteral("1m"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("3")},
        {QStringLiteral("1H"), QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14")},
        {QStringLiteral("1I"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")},
        {QStringLiteral("Y"), QStringLiteral("2024"), QStringLiteral("2024"), QStringLiteral("2024")},
        {QStringLiteral("y"), QStringLiteral("24"), QStringLiteral("24"), QStringLiteral("24")},
        {QStringLiteral("m"), QStringLiteral("03"), QStringLiteral("03"), QStringLiteral("03")},
        {QStringLiteral("B"), QStringLiteral("March"), QStringLiteral("marzo"), QStringLiteral("марта")},
        {QStringLiteral("b"), QStringLiteral("Mar"), QStringLiteral("mar"), QStringLiteral("мар.")},
        {QStringLiteral("d"), QStringLiteral("05"), QStringLiteral("05"), QStringLiteral("05")},
        {QStringLiteral("e"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5")},
        {QStringLiteral("A"), QStringLiteral("Tuesday"), QStringLiteral("martedì"), QStringLiteral("вторник")},
        {QStringLiteral("a"), QStringLiteral("Tue"), QStringLiteral("mar"), QStringLiteral("вт")},
        {QStringLiteral("H"), QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14")},
        {QStringLiteral("I"), QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("02")},
        {QStringLiteral("M"), QStringLiteral("07"), QStringLiteral("07"), QStringLiteral("07")},
        {QStringLiteral("S"), QStringLiteral("09"), QStringLiteral("09"), QStringLiteral("09")},
        {QStringLiteral("p"), QStringLiteral("PM"), QStringLiteral("PM"), QStringLiteral("PM")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateMacro::stringForPercentDateCode(c.code, tuesdayAfternoon, rome, english), c.english)
            << show(c.code);
        EXPECT_EQ(DateMacro::stringForPercentDateCode(c.code, tuesdayAfternoon, rome, italian), c.italian)
            << show(c.code);
        EXPECT_EQ(DateMacro::stringForPercentDateCode(c.code, tuesdayAfternoon, rome, russian), c.russian)
            << show(c.code);
    }
}

TEST(DateMacroPercentDateCodeString, UnknownCodeStaysAsWritten)
{
    EXPECT_EQ(DateMacro::stringForPercentDateCode(QStringLiteral("q"), tuesdayAfternoon, rome, english),
              QStringLiteral("%q"));
    // Codes compare exactly: the table has "1m", not "1M".
    EXPECT_EQ(DateMacro::stringForPercentDateCode(QStringLiteral("1M"), tuesdayAfternoon, rome, english),
              QStringLiteral("%1M"));
}

TEST(DateMacroFormatted, TimeZoneAndLocaleDecideTheText)
{
    EXPECT_EQ(DateMacro::formatted(tuesdayAfternoon, QStringLiteral("HH:mm"), newYork, english),
              QStringLiteral("08:07"));
    // Fixed-offset zones have no IANA name and still format at their offset.
    EXPECT_EQ(DateMacro::formatted(tuesdayAfternoon, QStringLiteral("HH:mm xxx"), QTimeZone(5 * 3600 + 1800),
                                   english),
              QStringLiteral("18:37 +05:30"));
    EXPECT_EQ(DateMacro::formatted(tuesdayAfternoon, QStringLiteral("EEEE d MMMM yyyy"), rome, russian),
              QStringLiteral("вторник 5 марта 2024"));
    // The locale's own calendar formats; only the arithmetic is gregorian.
    EXPECT_EQ(DateMacro::formatted(tuesdayAfternoon, QStringLiteral("yyyy"), rome, QLocale("th_TH")),
              QStringLiteral("2567"));
    EXPECT_EQ(DateMacro::formatted(tuesdayAfternoon, QStringLiteral("MMMM"), rome, QLocale::c()),
              QStringLiteral("March"));
    EXPECT_EQ(DateMacro::formatted(tuesdayAfternoon, QString(), rome, english), QString());
    EXPECT_EQ(DateMacro::formatted(tuesdayAfternoon, QStringLiteral("'at' HH 'o''clock'"), rome, english),
              QStringLiteral("at 14 o'clock"));
}

TEST(DateMacroStringForBody, OffsetThenPattern)
{
    const QDateTime lastOfJanuary(QDate(2023, 1, 31), QTime(9, 0), rome);
    const QDateTime newYearsEve(QDate(2024, 12, 31), QTime(23, 30), rome);
    struct Case { QString body; QDateTime now; QString expected; } cases[] = {
        {QStringLiteral("dd/MM/yyyy"), tuesdayAfternoon, QStringLiteral("05/03/2024")},
        {QStringLiteral("+1d:dd/MM/yyyy"), tuesdayAfternoon, QStringLiteral("06/03/2024")},
        {QStringLiteral("-2w:dd/MM/yyyy"), tuesdayAfternoon, QStringLiteral("20/02/2024")},
        {QStringLiteral("+90m:HH:mm"), tuesdayAfternoon, QStringLiteral("15:37")},
        {QStringLiteral("+1H:HH"), tuesdayAfternoon, QStringLiteral("15")},
        {QStringLiteral("-30s:mm:ss"), tuesdayAfternoon, QStringLiteral("06:39")},
        {QStringLiteral("+1y:yyyy"), tuesdayAfternoon, QStringLiteral("2025")},
        // The day is clamped to the end of a shorter month.
        {QStringLiteral("+1M:dd/MM/yyyy"), lastOfJanuary, QStringLiteral("28/02/2023")},
        {QStringLiteral("+1d:dd/MM/yyyy"), newYearsEve, QStringLiteral("01/01/2025")},
        {QStringLiteral("+1d:"), tuesdayAfternoon, QString()},
        // A malformed offset makes the whole body a pattern: digits and signs are literal there.
        {QStringLiteral("+12345678901234567890d:dd"), tuesdayAfternoon,
         QStringLiteral("+123456789012345678905:05")},
        {QStringLiteral("+1x:dd"), tuesdayAfternoon, QStringLiteral("+1+01:05")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateMacro::stringForBody(c.body, c.now, rome, english), c.expected) << show(c.body);
}

TEST(DateMacroAdding, DaysKeepTheWallClockAcrossDaylightSaving)
{
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm xxx");
    struct Case { QDateTime start; QTimeZone zone; QString amountAndUnit; QString expected; } cases[] = {
        // Rome springs forward on 31 March 2024: a day is 23 hours, 24 hours overshoot by one.
        {QDateTime(QDate(2024, 3, 30), QTime(12, 0), rome), rome, QStringLiteral("+1d:"),
         QStringLiteral("2024-03-31 12:00 +02:00")},
        {QDateTime(QDate(2024, 3, 30), QTime(12, 0), rome), rome, QStringLiteral("+24h:"),
         QStringLiteral("2024-03-31 13:00 +02:00")},
        // 02:30 does not exist that day; the later side of the gap is taken.
        {QDateTime(QDate(2024, 3, 30), QTime(2, 30), rome), rome, QStringLiteral("+1d:"),
         QStringLiteral("2024-03-31 03:30 +02:00")},
        // New York falls back on 3 November 2024: a day is 25 hours.
        {QDateTime(QDate(2024, 11, 2), QTime(12, 0), newYork), newYork, QStringLiteral("+1d:"),
         QStringLiteral("2024-11-03 12:00 -05:00")},
        {QDateTime(QDate(2024, 11, 2), QTime(12, 0), newYork), newYork, QStringLiteral("+24h:"),
         QStringLiteral("2024-11-03 11:00 -05:00")},
        {QDateTime(QDate(2024, 11, 9), QTime(12, 0), newYork), newYork, QStringLiteral("-1w:"),
         QStringLiteral("2024-11-02 12:00 -04:00")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateMacro::stringForBody(c.amountAndUnit + pattern, c.start, c.zone, english), c.expected)
            << show(c.amountAndUnit);
    }
}

TEST(DateMacroAdding, UnrepresentableResultLeavesTheDateUnchanged)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    struct Case { qint64 amount; QString unit; } cases[] = {
        {largest, QStringLiteral("w")},   // times seven overflows 64 bits
        {largest / 2, QStringLiteral("W")},
        {largest, QStringLiteral("s")},   // in milliseconds it overflows
        {largest / 10000, QStringLiteral("s")},   // fits in milliseconds, beyond the calendar
        {largest, QStringLiteral("d")},
        {5'000'000'000, QStringLiteral("d")},
        {-5'000'000'000, QStringLiteral("d")},
        {2'200'000'000, QStringLiteral("d")},   // more than one 32-bit step
        {2'130'000'000, QStringLiteral("d")},
        {largest, QStringLiteral("M")},
        {100'000'000, QStringLiteral("M")},
        {largest, QStringLiteral("y")},
        {-largest, QStringLiteral("y")},
        {6'000'000, QStringLiteral("y")},
        {5'830'000, QStringLiteral("y")},   // a valid year, after the calendar's last instant
        {-5'849'000, QStringLiteral("y")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateMacro::adding(tuesdayAfternoon, c.amount, c.unit, rome), std::nullopt)
            << c.amount << show(c.unit);
        const QString body = (c.amount < 0 ? QString() : QStringLiteral("+")) + QString::number(c.amount) + c.unit
            + QStringLiteral(":yyyy-MM-dd HH:mm:ss");
        EXPECT_EQ(DateMacro::stringForBody(body, tuesdayAfternoon, rome, english),
                  QStringLiteral("2024-03-05 14:07:09"))
            << show(body);
    }
    EXPECT_EQ(DateMacro::adding(tuesdayAfternoon, 1, QStringLiteral("x"), rome), std::nullopt);
    EXPECT_EQ(DateMacro::adding(QDateTime(), 1, QStringLiteral("d"), rome), std::nullopt);
}

TEST(DateMacroAdding, FarButRepresentableDatesAreReached)
{
    // Hours beyond the calendar's 32-bit step still land on an exact instant.
    const std::optional<QDateTime> hours = DateMacro::adding(tuesdayAfternoon, 3'000'000'000, QStringLiteral("h"), rome);
    ASSERT_TRUE(hours);
    EXPECT_EQ(hours->toMSecsSinceEpoch(), tuesdayAfternoon.toMSecsSinceEpoch() + 3'000'000'000LL * 3'600'000);

    const std::optional<QDateTime> years = DateMacro::adding(tuesdayAfternoon, 1'000'000, QStringLiteral("Y"), rome);
    ASSERT_TRUE(years);
    EXPECT_EQ(years->toTimeZone(rome).date(), QDate(1'002'024, 3, 5));

    const std::optional<QDateTime> months = DateMacro::adding(tuesdayAfternoon, -12 * 2048, QStringLiteral("M"), rome);
    ASSERT_TRUE(months);
    EXPECT_EQ(DateMacro::formatted(*months, QStringLiteral("d MMM y G HH:mm"), rome, english),
              QStringLiteral("5 Mar 25 BC 14:07"));
}

} // namespace
