#include "Placeholders/MacroParser.h"

#include <gtest/gtest.h>

namespace {

using Seg = RenderSegment;

const QTimeZone rome(QByteArrayLiteral("Europe/Rome"));
const QLocale english(QLocale::English, QLocale::UnitedStates);
// 31 January 2026, 10:00 in Rome.
const QDateTime lastOfJanuary(QDate(2026, 1, 31), QTime(9, 0), Qt::UTC);

struct Rendered {
    RenderResult result;
    int clipboardReads = 0;
};

Rendered renderWith(const QString &content, const MacroParser::FillValues &values = {},
                    const QString &clipboard = QStringLiteral("CLIP"))
{
    Rendered out;
    out.result = MacroParser::render(MacroParser::parse(content), values,
                                     [&] { ++out.clipboardReads; return clipboard; },
                                     lastOfJanuary, rome, english);
    return out;
}

TEST(MacroParserRender, OptionalPartsFollowTheirValue)
{
    const QString part = QStringLiteral("%fillpart:name=p:default=no%hello%fillpartend% world");
    const QString partOn = QStringLiteral("%fillpart:name=p%hello%fillpartend% world");
    struct Case { QString content; MacroParser::FillValues values; QString expected; } cases[] = {
        {part, {}, QStringLiteral(" world")},
        {part, {{0, QStringLiteral("yes")}}, QStringLiteral("hello world")},
        {part, {{0, QStringLiteral("1")}}, QStringLiteral("hello world")},
        {part, {{0, QString()}}, QStringLiteral("hello world")},
        {part, {{0, QStringLiteral("No")}}, QStringLiteral(" world")},
        {part, {{0, QStringLiteral("NO")}}, QStringLiteral(" world")},
        {partOn, {}, QStringLiteral("hello world")},
        {partOn, {{0, QStringLiteral("no")}}, QStringLiteral(" world")},
        // A value for an id no field has changes nothing.
        {partOn, {{7, QStringLiteral("no")}}, QStringLiteral("hello world")},
        // Without its end a part cannot say where its text stops, so it is kept whatever its value.
        {QStringLiteral("%fillpart:name=p:default=no%hello"), {}, QStringLiteral("hello")},
        {QStringLiteral("%fillpart:name=p%hello"), {{0, QStringLiteral("no")}}, QStringLiteral("hello")},
        // An inner part that is on stays out while its outer part is off.
        {QStringLiteral("a%fillpart:name=o:default=no%b%fillpart:name=i%c%fillpartend%d%fillpartend%e"), {},
         QStringLiteral("ae")},
        {QStringLiteral("a%fillpart:name=o%b%fillpart:name=i:default=no%c%fillpartend%d%fillpartend%e"), {},
         QStringLiteral("abde")},
        // The one end closes the inner part; the outer part has none and is kept.
        {QStringLiteral("a%fillpart:name=o:default=no%b%fillpart:name=i:default=no%c%fillpartend%d"), {},
         QStringLiteral("abd")},
        // A stray end is ignored.
        {QStringLiteral("a%fillpartend%b"), {}, QStringLiteral("ab")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(renderWith(c.content, c.values).result.text, c.expected) << c.content.toStdString();
}

TEST(MacroParserRender, AnExcludedPartRendersNothingAtAll)
{
    const Rendered r = renderWith(
        QStringLiteral("%fillpart:name=p:default=no%a%key:tab%%|b%clipboard%@+1d%fillpartend%c%d"));
    EXPECT_EQ(r.result.text, QStringLiteral("c31"));   // the shift inside did not move the date
    EXPECT_EQ(r.result.cursorOffsetFromEnd, 0);
    EXPECT_TRUE(r.result.trailingKeys.isEmpty());
    EXPECT_EQ(r.result.segments, QList<Seg>{Seg::Text{QStringLiteral("c31")}});
    EXPECT_EQ(r.clipboardReads, 0);
}

TEST(MacroParserRender, CursorOffsetCountsCharactersAfterTheLastMark)
{
    struct Case { QString content; qsizetype expected; } cases[] = {
        {QStringLiteral("a%|b%|cd"), 2},
        {QStringLiteral("%|e\u0301"), 1},
        {QStringLiteral("%|\U0001F468\u200D\U0001F469\u200D\U0001F467!"), 2},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("abc%|"), 0},
        {QStringLiteral("%|abc"), 3},
        // Keys add no characters.
        {QStringLiteral("a%|b%key:tab%c"), 2},
        // A mark inside an excluded part does not count.
        {QStringLiteral("ab%|c%fillpart:name=p:default=no%%|x%fillpartend%de"), 3},
        // The clipboard's text counts like any other.
        {QStringLiteral("%|%clipboard"), 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(renderWith(c.content).result.cursorOffsetFromEnd, c.expected) << c.content.toStdString();
}

TEST(MacroParserRender, KeysSegmentsAndTrailingKeys)
{
    struct Case {
        QString content;
        QString clipboard;
        QString text;
        QList<Seg> segments;
        QStringList trailing;
        bool inlineKeys;
    } cases[] = {
        {QStringLiteral("%key:tab%%key:enter%"), {}, QString(),
         {Seg::Key{QStringLiteral("tab")}, Seg::Key{QStringLiteral("enter")}},
         {QStringLiteral("tab"), QStringLiteral("enter")}, false},
        {QStringLiteral("a%key:tab%b"), {}, QStringLiteral("ab"),
         {Seg::Text{QStringLiteral("a")}, Seg::Key{QStringLiteral("tab")}, Seg::Text{QStringLiteral("b")}}, {}, true},
        {QStringLiteral("a%key:enter%"), {}, QStringLiteral("a"),
         {Seg::Text{QStringLiteral("a")}, Seg::Key{QStringLiteral("enter")}}, {QStringLiteral("enter")}, false},
        {QStringLiteral("%key:tab%b"), {}, QStringLiteral("b"),
         {Seg::Key{QStringLiteral("tab")}, Seg::Text{QStringLiteral("b")}}, {}, true},
        // An empty clipboard is no text: the key stays trailing.
        {QStringLiteral("x%key:tab%%clipboard"), QString(), QStringLiteral("x"),
         {Seg::Text{QStringLiteral("x")}, Seg::Key{QStringLiteral("tab")}}, {QStringLiteral("tab")}, false},
        {QStringLiteral("x%key:tab%%clipboard"), QStringLiteral("y"), QStringLiteral("xy"),
         {Seg::Text{QStringLiteral("x")}, Seg::Key{QStringLiteral("tab")}, Seg::Text{QStringLiteral("y")}}, {}, true},
        // Runs of text between keys join into one segment.
        {QStringLiteral("a%|b%clipboard%key:Cmd+V%"), QStringLiteral("c"), QStringLiteral("abc"),
         {Seg::Text{QStringLiteral("abc")}, Seg::Key{QStringLiteral("cmd+v")}}, {QStringLiteral("cmd+v")}, false},
        {QString(), {}, QString(), {}, {}, false},
    };
    for (const Case &c : cases) {
        const RenderResult r = renderWith(c.content, {}, c.clipboard).result;
        SCOPED_TRACE(c.content.toStdString());
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.segments, c.segments);
        EXPECT_EQ(r.trailingKeys, c.trailing);
        EXPECT_EQ(r.hasInlineKeys(), c.inlineKeys);
    }
}

TEST(MacroParserRender, EmptyTokenListRendersNothing)
{
    const RenderResult r = MacroParser::render({}, {}, [] { return QStringLiteral("unused"); },
                                               lastOfJanuary, rome, english);
    EXPECT_EQ(r, RenderResult{});
}

TEST(MacroParserRender, FieldValuesDefaultsAndPopups)
{
    struct Case { QString content; MacroParser::FillValues values; QString expected; } cases[] = {
        // Without a value each placeholder falls back to its own default.
        {QStringLiteral("%filltext:name=x:default=A% %filltext:name=x:default=B%"), {}, QStringLiteral("A B")},
        {QStringLiteral("%filltext:name=x:default=A% %filltext:name=x:default=B%"), {{0, QStringLiteral("Z")}},
         QStringLiteral("Z Z")},
        {QStringLiteral("%filltext:default=A% %filltext:default=B%"), {{1, QStringLiteral("Z")}},
         QStringLiteral("A Z")},
        // An empty value is a value.
        {QStringLiteral("%fillarea:name=a:default=D%"), {{0, QString()}}, QString()},
        {QStringLiteral("%fillpopup:name=c:red:green%"), {}, QStringLiteral("red")},
        {QStringLiteral("%fillpopup:name=c:red:green%"), {{0, QString()}}, QString()},
        {QStringLiteral("%fillpopup:name=c:red:green:default=blue%"), {}, QStringLiteral("blue")},
        {QStringLiteral("%fillpopup:name=c%"), {}, QString()},
        {QStringLiteral("%snippet:zz%"), {}, QStringLiteral("%snippet:zz%")},
        {QStringLiteral("[%clipboard|%clipboard]"), {}, QStringLiteral("[CLIP|CLIP]")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(renderWith(c.content, c.values).result.text, c.expected) << c.content.toStdString();
    EXPECT_EQ(renderWith(QStringLiteral("%clipboard%clipboard")).clipboardReads, 2);
}

TEST(MacroParserRender, DatesShiftsAndOverflow)
{
    struct Case { QString content; QString expected; } cases[] = {
        {QStringLiteral("%@+1d%d %date:dd%"), QStringLiteral("01 31")},
        {QStringLiteral("%Y-%m-%d %H:%M"), QStringLiteral("2026-01-31 10:00")},
        {QStringLiteral("%@+1M%d/%m"), QStringLiteral("28/02")},
        {QStringLiteral("%@-1w%d %@+2h%H"), QStringLiteral("24 12")},
        {QStringLiteral("%date:+1d:dd/MM/yyyy%"), QStringLiteral("01/02/2026")},
        {QStringLiteral("%date:%"), QString()},
        // Amount times the week multiplier does not fit in 64 bits: the date stays.
        {QStringLiteral("%@+9223372036854775807w%d"), QStringLiteral("31")},
        {QStringLiteral("%@-9223372036854775807W%d"), QStringLiteral("31")},
        // Fits in 64 bits but lies beyond any calendar: the date stays.
        {QStringLiteral("%@+9223372036854775807d%d"), QStringLiteral("31")},
        {QStringLiteral("%@+9223372036854775807y%Y"), QStringLiteral("2026")},
        {QStringLiteral("%@+9223372036854775807s%S"), QStringLiteral("00")},
        {QStringLiteral("%date:+9223372036854775807w:dd%"), QStringLiteral("31")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(renderWith(c.content).result.text, c.expected) << c.content.toStdString();
}

} // namespace
