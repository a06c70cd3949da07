#include "Support/LogLine.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TEST(LogLineEscaped, WritesOutControlCharactersSoNoMessageSpansTwoLines)
{
    struct Case { QString text; QString expected; } cases[] = {
        {QStringLiteral("plain text, ünïcödé ✓ \U0001F600"), QStringLiteral("plain text, ünïcödé ✓ \U0001F600")},
        {QStringLiteral("a\nb"), QStringLiteral("a\\nb")},
        {QStringLiteral("file\r\n[2026-03-14 09:26:53.589] forged"),
         QStringLiteral("file\\r\\n[2026-03-14 09:26:53.589] forged")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\\there")},
        {QStringLiteral("esc\x1b[31m"), QStringLiteral("esc\\u{1b}[31m")},
        {QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("\\u{0}nul")},
        {QStringLiteral("del\x7f c1\u0085"), QStringLiteral("del\\u{7f} c1\\u{85}")},
        {QStringLiteral("ls\u2028ps\u2029"), QStringLiteral("ls\\u{2028}ps\\u{2029}")},
        {QString(QChar(0xd800)) + QStringLiteral("x"), QStringLiteral("\\u{d800}x")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogLine::escaped(c.text), c.expected) << c.text.toStdString();
}

TEST(LogLineMake, IsStampInBracketsBlankMessageAndOneLineFeed)
{
    const QDateTime time(QDate(2026, 3, 14), QTime(9, 26, 53, 589), Qt::LocalTime);
    EXPECT_EQ(LogLine::make(time, QStringLiteral("log cleared")),
              QStringLiteral("[2026-03-14 09:26:53.589] log cleared\n"));
    EXPECT_EQ(LogLine::make(time, QString()), QStringLiteral("[2026-03-14 09:26:53.589] \n"));
    EXPECT_EQ(LogLine::make(time, QStringLiteral("two\nlines")),
              QStringLiteral("[2026-03-14 09:26:53.589] two\\nlines\n"));
}

TEST(LogLineStamp, UsesLocalTimeWithMilliseconds)
{
    const QDateTime utc(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone::utc());
    const QDateTime local = utc.toLocalTime();
    EXPECT_EQ(LogLine::stamp(utc), local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    EXPECT_TRUE(LogLine::stamp(utc).endsWith(QStringLiteral(":05.006")));
}

} // namespace
