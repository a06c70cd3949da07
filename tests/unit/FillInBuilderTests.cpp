#include "Placeholders/FillInBuilder.h"
#include "Placeholders/MacroParser.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(FillInBuilder, FieldsDropWhatWouldBreakThePlaceholder)
{
    EXPECT_EQ(FillInBuilder::fillText(QStringLiteral("Città:%"), QStringLiteral("50%")),
              QStringLiteral("%filltext:name=Città:default=50%"));
    EXPECT_EQ(FillInBuilder::fillText(QStringLiteral("Città"), QString()), QStringLiteral("%filltext:name=Città%"));
    EXPECT_EQ(FillInBuilder::fillText(QStringLiteral("Ora"), QStringLiteral("%")), QStringLiteral("%filltext:name=Ora%"));
    EXPECT_EQ(FillInBuilder::fillArea(QStringLiteral("Note"), QStringLiteral("a:b\nc")),
              QStringLiteral("%fillarea:name=Note:default=a:b\nc%"));
    EXPECT_EQ(FillInBuilder::fillPopup(QStringLiteral("Colore"),
                                       {QStringLiteral("Rosso"), QStringLiteral(":"), QStringLiteral("Blu")}, QString()),
              QStringLiteral("%fillpopup:name=Colore:Rosso:Blu%"));
    EXPECT_EQ(FillInBuilder::fillPopup(QStringLiteral("C"), {QStringLiteral("a%b")}, QStringLiteral("Verde")),
              QStringLiteral("%fillpopup:name=C:ab:default=Verde%"));
    EXPECT_EQ(FillInBuilder::fillPart(QStringLiteral("PS"), false, QStringLiteral("Ciao")),
              QStringLiteral("%fillpart:name=PS:default=no%Ciao%fillpartend%"));
    EXPECT_EQ(FillInBuilder::fillPart(QStringLiteral("P:S"), true, QStringLiteral("50%")),
              QStringLiteral("%fillpart:name=PS:default=yes%50%%fillpartend%"));
}

TEST(FillInBuilder, BuiltFieldsParseBackToWhatWasAsked)
{
    const MacroTokens text = MacroParser::parse(FillInBuilder::fillText(QStringLiteral("Chi"), QStringLiteral("a:b=c")));
    const MacroToken expectedText = MacroToken::FillText{QStringLiteral("Chi"), QStringLiteral("a:b=c")};
    EXPECT_EQ(text, MacroTokens{expectedText});
    const MacroTokens popup = MacroParser::parse(FillInBuilder::fillPopup(
        QStringLiteral("Colore"), {QStringLiteral("Rosso"), QString(), QStringLiteral("Blu")}, QStringLiteral("Blu")));
    const MacroToken expectedPopup = MacroToken::FillPopup{
        QStringLiteral("Colore"), {QStringLiteral("Rosso"), QStringLiteral("Blu")}, QStringLiteral("Blu")};
    EXPECT_EQ(popup, MacroTokens{expectedPopup});
    const MacroTokens part = MacroParser::parse(FillInBuilder::fillPart(QStringLiteral("PS"), false, QStringLiteral("x")));
    const MacroTokens expectedPart{MacroToken::FillPartStart{QStringLiteral("PS"), false},
                                   MacroToken::Text{QStringLiteral("x")}, MacroToken::FillPartEnd{}};
    EXPECT_EQ(part, expectedPart);
}

TEST(FillInBuilder, RepresentableInputs)
{
    struct Case { QString text; bool nameOrOption; bool defaultValue; } cases[] = {
        {QStringLiteral("Roma"), true, true},
        {QString(), true, true},
        {QStringLiteral("a:b"), false, true},
        {QStringLiteral("50%"), false, false},
        {QStringLiteral("a=b\nc"), true, true},
        // A sign carrying a combining mark is another character and survives the builders.
        {QStringLiteral("a:\u0301b%\u0301"), true, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FillInBuilder::nameOrOptionIsRepresentable(c.text), c.nameOrOption) << c.text.toStdString();
        EXPECT_EQ(FillInBuilder::defaultValueIsRepresentable(c.text), c.defaultValue) << c.text.toStdString();
    }
    EXPECT_EQ(FillInBuilder::fillText(QStringLiteral("a:\u0301b"), QString()), QStringLiteral("%filltext:name=a:\u0301b%"));
}

} // namespace
