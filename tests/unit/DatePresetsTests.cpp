#include "Placeholders/DatePresets.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QStringList ids(const QList<DatePreset> &presets)
{
    QStringList out;
    for (const DatePreset &preset : presets)
        out.append(preset.id + u'=' + preset.body);
    return out;
}

TEST(DatePresets, MenusInOrder)
{
    EXPECT_EQ(ids(DatePresets::all()),
              (QStringList{QStringLiteral("european=dd/MM/yyyy"), QStringLiteral("us=MM/dd/yyyy"),
                           QStringLiteral("iso=yyyy-MM-dd"), QStringLiteral("long=EEEE d MMMM yyyy"),
                           QStringLiteral("short=d MMM yyyy"), QStringLiteral("monthYear=MMMM yyyy"),
                           QStringLiteral("time=HH:mm"), QStringLiteral("isoDateTime=yyyy-MM-dd HH:mm")}));
    EXPECT_EQ(ids(DatePresets::relative()),
              (QStringList{QStringLiteral("tomorrow=+1d:dd/MM/yyyy"), QStringLiteral("nextWeek=+7d:dd/MM/yyyy"),
                           QStringLiteral("nextMonth=+1M:dd/MM/yyyy")}));
}

TEST(DatePreset, MacroAndExample)
{
    const QTimeZone rome("Europe/Rome");
    const QDateTime newYearsEve(QDate(2024, 12, 31), QTime(18, 0), rome);
    const DatePreset &iso = DatePresets::all().at(2);
    EXPECT_EQ(iso.macro(), QStringLiteral("%date:yyyy-MM-dd%"));
    EXPECT_EQ(iso.example(newYearsEve, QLocale("en_US"), rome), QStringLiteral("2024-12-31"));

    const DatePreset &tomorrow = DatePresets::relative().at(0);
    EXPECT_EQ(tomorrow.example(newYearsEve, QLocale("it_IT"), rome), QStringLiteral("01/01/2025"));
    const DatePreset &longDate = DatePresets::all().at(3);
    EXPECT_EQ(longDate.example(newYearsEve, QLocale("it_IT"), rome), QStringLiteral("martedì 31 dicembre 2024"));
    // The example is taken in the given zone: 18:00 in Rome is already the next day in Tokyo.
    EXPECT_EQ(iso.example(newYearsEve, QLocale("en_US"), QTimeZone("Asia/Tokyo")), QStringLiteral("2025-01-01"));
}

} // namespace
