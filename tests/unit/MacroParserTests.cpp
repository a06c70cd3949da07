#include "Placeholders/MacroParser.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using T = MacroToken;

QString describe(const MacroTokens &tokens)
{
    QStringList parts;
    for (const MacroToken &token : tokens) {
        QString kind = std::visit([](const auto &t) {
            using V = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<V, T::Text>) return QStringLiteral("text");
            else if constexpr (std::is_same_v<V, T::FillText>) return QStringLiteral("fillText");
            else if constexpr (std::is_same_v<V, T::FillArea>) return QStringLiteral("fillArea");
            else if constexpr (std::is_same_v<V, T::FillPopup>) return QStringLiteral("fillPopup");
            else if constexpr (std::is_same_v<V, T::FillPartStart>) return QStringLiteral("fillPartStart");
            else if constexpr (std::is_same_v<V, T::Snippet>) return QStringLiteral("snippet");
            else if constexpr (std::is_same_v<V, T::Key>) return QStringLiteral("key");
            else if constexpr (std::is_same_v<V, T::Date>) return QStringLiteral("date");
            else if constexpr (std::is_same_v<V, T::PercentDate>) return QStringLiteral("percentDate");
            else if constexpr (std::is_same_v<V, T::DateShift>) return QStringLiteral("dateShift");
            else if constexpr (std::is_same_v<V, T::FillPartEnd>) return QStringLiteral("fillPartEnd");
            else if constexpr (std::is_same_v<V, T::Clipboard>) return QStringLiteral("clipboard");
            else return QStringLiteral("cursor");
        }, token.value);
        parts.append(kind + QLatin1Char('(') + MacroParser::literal(token) + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(' '));
}

struct ParseCase {
    QString content;
    MacroTokens expected;
};

void expectParses(const std::vector<ParseCase> &cases)
{
    for (const ParseCase &c : cases) {
        const MacroTokens tokens = MacroParser::parse(c.content);
        EXPECT_EQ(tokens, c.expected) << "content: " << c.content.toStdString()
                                      << "\n  got: " << describe(tokens).toStdString()
                                      << "\n want: " << describe(c.expected).toStdString();
    }
}

TEST(MacroParserParse, SimpleMarkersAndText)
{
    expectParses({
        {QString(), {}},
        {QStringLiteral("plain text"), {T::Text{QStringLiteral("plain text")}}},
        {QStringLiteral("Hello %|world"),
         {T::Text{QStringLiteral("Hello ")}, T::Cursor{}, T::Text{QStringLiteral("world")}}},
        {QStringLiteral("%clipboardX"), {T::Clipboard{}, T::Text{QStringLiteral("X")}}},
        {QStringLiteral("%clipboards"), {T::Clipboard{}, T::Text{QStringLiteral("s")}}},
        {QStringLiteral("a%fillpartend%b"),
         {T::Text{QStringLiteral("a")}, T::FillPartEnd{}, T::Text{QStringLiteral("b")}}},
        {QStringLiteral("%|%|"), {T::Cursor{}, T::Cursor{}}},
    });
}

TEST(MacroParserParse, PercentSignsThatStartNothingStayText)
{
    expectParses({
        {QStringLiteral("50%"), {T::Text{QStringLiteral("50%")}}},
        {QStringLiteral("%%"), {T::Text{QStringLiteral("%%")}}},
        {QStringLiteral("%"), {T::Text{QStringLiteral("%")}}},
        {QStringLiteral("%fillpart%"), {T::Text{QStringLiteral("%fillpart%")}}},
        {QStringLiteral("%FillText:name=a%"), {T::Text{QStringLiteral("%FillText:name=a%")}}},
        {QStringLiteral("%unknown:x%"), {T::Text{QStringLiteral("%unknown:x%")}}},
        {QStringLiteral("%20 off"), {T::Text{QStringLiteral("%20 off")}}},
        {QStringLiteral("%z"), {T::Text{QStringLiteral("%z")}}},
        {QStringLiteral("%Ya"), {T::Text{QStringLiteral("%Ya")}}},
        // An opener without a closing "%" is text, and so are the characters after it.
        {QStringLiteral("%filltext:name=a"), {T::Text{QStringLiteral("%filltext:name=a")}}},
        {QStringLiteral("x%key:"), {T::Text{QStringLiteral("x%key:")}}},
    });
}

TEST(MacroParserParse, CharactersAreGraphemeClusters)
{
    const QString percentWithAccent = QStringLiteral("%\u0301");
    expectParses({
        // A "%" carrying a combining mark is another character.
        {percentWithAccent + QStringLiteral("|"), {T::Text{percentWithAccent + QStringLiteral("|")}}},
        {percentWithAccent + QStringLiteral("Y"), {T::Text{percentWithAccent + QStringLiteral("Y")}}},
        // A marker's last character carrying a mark is not that marker.
        {QStringLiteral("%|\u0301x"), {T::Text{QStringLiteral("%|\u0301x")}}},
        // A mark on the would-be closing "%" leaves the opener unclosed.
        {QStringLiteral("%date:yy%\u0301"), {T::Text{QStringLiteral("%date:yy%\u0301")}}},
        // ...while an accented letter in a body is just part of the body.
        {QStringLiteral("%snippet:ce\u0301%"), {T::Snippet{QStringLiteral("ce\u0301")}}},
        {QStringLiteral("%|e\u0301"), {T::Cursor{}, T::Text{QStringLiteral("e\u0301")}}},
        {QStringLiteral("a%date:%\u0301b"),
         {T::Text{QStringLiteral("a%date:%\u0301b")}}},
    });
}

TEST(MacroParserParse, DelimitedPlaceholders)
{
    expectParses({
        {QStringLiteral("%date:%Y%"), {T::Date{QString()}, T::Text{QStringLiteral("Y%")}}},
        {QStringLiteral("%date:+1d:dd/MM%"), {T::Date{QStringLiteral("+1d:dd/MM")}}},
        {QStringLiteral("%snippet: sig %"), {T::Snippet{QStringLiteral(" sig ")}}},
        {QStringLiteral("%snippet:%"), {T::Snippet{QString()}}},
        {QStringLiteral("%key:Cmd+Shift+V%"), {T::Key{QStringLiteral("cmd+shift+v")}}},
        {QStringLiteral("%key:%"), {T::Key{QString()}}},
        // Full lower-case mapping, not the Turkish one.
        {QStringLiteral("%key:\u0130%"), {T::Key{QStringLiteral("i\u0307")}}},
        {QStringLiteral("%key:tab%%key:enter%"), {T::Key{QStringLiteral("tab")}, T::Key{QStringLiteral("enter")}}},
    });
}

TEST(MacroParserParse, FillBodies)
{
    expectParses({
        {QStringLiteral("%filltext:width=20:name=Who:default=Ann:Bo%"),
         {T::FillText{QStringLiteral("Who"), QStringLiteral("Ann:Bo")}}},
        {QStringLiteral("%fillpopup:red:name=c::green:default=blue%"),
         {T::FillPopup{QStringLiteral("c"), {QStringLiteral("red"), QStringLiteral("green")}, QStringLiteral("blue")}}},
        {QStringLiteral("%fillpopup:default=x%"), {T::FillPopup{QString(), {}, QStringLiteral("x")}}},
        {QStringLiteral("%filltext:foo%"), {T::FillText{QString(), QString()}}},
        {QStringLiteral("%fillarea:name=a:height=3:default=x=y:z%"),
         {T::FillArea{QStringLiteral("a"), QStringLiteral("x=y:z")}}},
        // A later name wins; the default is everything after the first ":default=".
        {QStringLiteral("%filltext:name=a:name=b:default=1:default=2%"),
         {T::FillText{QStringLiteral("b"), QStringLiteral("1:default=2")}}},
        {QStringLiteral("%fillpopup:name=c:width=3:height=4:x:y%"),
         {T::FillPopup{QStringLiteral("c"), {QStringLiteral("x"), QStringLiteral("y")}, QString()}}},
        {QStringLiteral("%fillpart:name=p:default=No%"), {T::FillPartStart{QStringLiteral("p"), false}}},
        {QStringLiteral("%fillpart:name=p:default=NO%"), {T::FillPartStart{QStringLiteral("p"), false}}},
        {QStringLiteral("%fillpart:name=p%"), {T::FillPartStart{QStringLiteral("p"), true}}},
        {QStringLiteral("%fillpart:name=p:default=off%"), {T::FillPartStart{QStringLiteral("p"), true}}},
        {QStringLiteral("%fillpart:%"), {T::FillPartStart{QString(), true}}},
    });
}

TEST(MacroParserParse, DateShiftsAndCodes)
{
    expectParses({
        {QStringLiteral("%@+1d%d"), {T::DateShift{1, QStringLiteral("d")}, T::PercentDate{QStringLiteral("d")}}},
        {QStringLiteral("%@-10Mx"), {T::DateShift{-10, QStringLiteral("M")}, T::Text{QStringLiteral("x")}}},
        {QStringLiteral("%@+1S"), {T::Text{QStringLiteral("%@+1S")}}},
        {QStringLiteral("%Y-%m-%d"),
         {T::PercentDate{QStringLiteral("Y")}, T::Text{QStringLiteral("-")}, T::PercentDate{QStringLiteral("m")},
          T::Text{QStringLiteral("-")}, T::PercentDate{QStringLiteral("d")}}},
        {QStringLiteral("%1H:%M"),
         {T::PercentDate{QStringLiteral("1H")}, T::Text{QStringLiteral(":")}, T::PercentDate{QStringLiteral("M")}}},
        {QStringLiteral("%Y2026"), {T::PercentDate{QStringLiteral("Y")}, T::Text{QStringLiteral("2026")}}},
        {QStringLiteral("%@+9223372036854775807d"),
         {T::DateShift{std::numeric_limits<qint64>::max(), QStringLiteral("d")}}},
        {QStringLiteral("%@+9223372036854775808d"), {T::Text{QStringLiteral("%@+9223372036854775808d")}}},
    });
}

TEST(MacroParserLiteral, CanonicalForms)
{
    struct Case { MacroToken token; QString expected; } cases[] = {
        {T::Text{QStringLiteral("a%b")}, QStringLiteral("a%b")},
        {T::FillText{QStringLiteral("n"), QString()}, QStringLiteral("%filltext:name=n%")},
        {T::FillText{QStringLiteral("n"), QStringLiteral("d")}, QStringLiteral("%filltext:name=n:default=d%")},
        {T::FillArea{QString(), QStringLiteral("d")}, QStringLiteral("%fillarea:name=:default=d%")},
        {T::FillPopup{QStringLiteral("c"), {QStringLiteral("a"), QStringLiteral("b")}, QString()},
         QStringLiteral("%fillpopup:name=c:a:b%")},
        {T::FillPopup{QStringLiteral("c"), {}, QStringLiteral("x")}, QStringLiteral("%fillpopup:name=c:default=x%")},
        {T::FillPartStart{QStringLiteral("p"), true}, QStringLiteral("%fillpart:name=p:default=yes%")},
        {T::FillPartStart{QStringLiteral("p"), false}, QStringLiteral("%fillpart:name=p:default=no%")},
        {T::Snippet{QStringLiteral("sig")}, QStringLiteral("%snippet:sig%")},
        {T::Key{QStringLiteral("tab")}, QStringLiteral("%key:tab%")},
        {T::Date{QStringLiteral("dd")}, QStringLiteral("%date:dd%")},
        {T::PercentDate{QStringLiteral("1m")}, QStringLiteral("%1m")},
        {T::DateShift{-3, QStringLiteral("w")}, QStringLiteral("%@-3w")},
        {T::DateShift{0, QStringLiteral("d")}, QStringLiteral("%@+0d")},
        {T::DateShift{std::numeric_limits<qint64>::min(), QStringLiteral("d")},
         QStringLiteral("%@-9223372036854775808d")},
        {T::FillPartEnd{}, QStringLiteral("%fillpartend%")},
        {T::Clipboard{}, QStringLiteral("%clipboard")},
        {T::Cursor{}, QStringLiteral("%|")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MacroParser::literal(c.token), c.expected) << c.expected.toStdString();
}

TEST(MacroParserLiteral, ParsingTheCanonicalFormGivesTheTokenBack)
{
    const QString content = QStringLiteral(
        "Hi %filltext:width=9:name=Who:default=A:B% %fillarea:x:name=a% %fillpopup:r:g:name=c:height=1%"
        "%fillpart:name=p:default=No%%fillpartend% %snippet: s % %key:Ctrl+A% %date:-2w:EEEE%"
        "%1I%p%@-007d%clipboard%|50% %%");
    const MacroTokens tokens = MacroParser::parse(content);
    ASSERT_GE(tokens.size(), 20);
    for (const MacroToken &token : tokens) {
        const QString form = MacroParser::literal(token);
        EXPECT_EQ(MacroParser::parse(form), MacroTokens{token}) << form.toStdString();
    }
}

} // namespace
