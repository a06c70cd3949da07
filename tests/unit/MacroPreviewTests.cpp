#include "Placeholders/MacroPreview.h"

#include <gtest/gtest.h>

namespace {

TEST(MacroPreview, ShowsDefaultsNamesAndBracketedPlaceholders)
{
    const QTimeZone rome(QByteArrayLiteral("Europe/Rome"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 1, 31), QTime(9, 0), Qt::UTC);

    struct Case { QString content; QString expected; } cases[] = {
        {QStringLiteral("Dear %filltext:name=who%, %fillarea:name=b:default=Body%"), QStringLiteral("Dear (who), Body")},
        {QStringLiteral("%fillpopup:name=c:red:green%"), QStringLiteral("red")},
        {QStringLiteral("%fillpopup:name=c:red:default=blue%"), QStringLiteral("blue")},
        {QStringLiteral("%fillpopup:name=c%"), QStringLiteral("(c)")},
        {QStringLiteral("%filltext:%"), QStringLiteral("()")},
        {QStringLiteral("%snippet:zz%"), QStringLiteral("[zz]")},
        {QStringLiteral("a%clipboard%key:tab%%|b"), QStringLiteral("a[clipboard]b")},
        {QStringLiteral("a%fillpart:name=p:default=no%hidden%fillpartend%b"), QStringLiteral("ab")},
        {QStringLiteral("a%fillpart:name=p%shown%fillpartend%b"), QStringLiteral("ashownb")},
        {QStringLiteral("%fillpart:name=p:default=no%hello"), QStringLiteral("hello")},
        // Everything up to the matching end is left out, inner parts included.
        {QStringLiteral("a%fillpart:name=o:default=no%b%fillpart:name=i%c%fillpartend%d%fillpartend%e"),
         QStringLiteral("ae")},
        {QStringLiteral("%@+1d%d %date:dd%"), QStringLiteral("01 31")},
        {QStringLiteral("%@+9223372036854775807w%d"), QStringLiteral("31")},
        // A date that formats to nothing shows its body.
        {QStringLiteral("[%date:%]"), QStringLiteral("[]")},
        {QStringLiteral("%date:'%"), QStringLiteral("'")},
        {QStringLiteral("%date:yyyy%"), QStringLiteral("2026")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MacroPreview::render(c.content, now, rome, english), c.expected) << c.content.toStdString();
}

// A row shows one line of the content's head: line breaks as blanks, no blanks at the ends, and
// of a long content only the head is rendered, however long the rest is.
TEST(MacroPreview, OneLineShowsTheHeadOnOneLine)
{
    const QTimeZone rome(QByteArrayLiteral("Europe/Rome"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 1, 31), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(MacroPreview::oneLine(QStringLiteral("  Via Roma 1\nMilano %filltext:name=cap:default=20100%\n"), now, rome,
                                    english),
              QStringLiteral("Via Roma 1 Milano 20100"));

    const QString head = QStringLiteral("Dear %filltext:name=who%,\n");
    const QString big = head + QString(4 * 1024 * 1024, u'x');
    const QString line = MacroPreview::oneLine(big, now, rome, english);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Dear (who), x")));
    EXPECT_LE(line.size(), MacroPreview::oneLineSourceLength);
}

} // namespace
