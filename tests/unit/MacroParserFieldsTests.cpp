#include "Placeholders/MacroParser.h"

#include <gtest/gtest.h>

namespace {

using Kind = FillField::Kind;

TEST(MacroParserFields, SameNamesShareTheFieldOfTheirFirstAppearance)
{
    struct Case {
        QString content;
        QList<std::optional<int>> ids;
        QList<FillField> fields;
    } cases[] = {
        {QStringLiteral("%filltext:name=x:default=A% %filltext:name=x:default=B%"),
         {0, std::nullopt, 0},
         {FillField{0, QStringLiteral("x"), Kind::Text{}, QStringLiteral("A")}}},
        {QStringLiteral("%filltext:default=A% %filltext:default=B%"),
         {0, std::nullopt, 1},
         {FillField{0, QString(), Kind::Text{}, QStringLiteral("A")},
          FillField{1, QString(), Kind::Text{}, QStringLiteral("B")}}},
        // Text, area and popup share one name table; the first appearance's kind and default win.
        {QStringLiteral("%fillpopup:name=c:r:g%%fillarea:name=c:default=z%"),
         {0, 0},
         {FillField{0, QStringLiteral("c"), Kind::Popup{{QStringLiteral("r"), QStringLiteral("g")}}, QString()}}},
        // A part and a value field with the same name stay apart.
        {QStringLiteral("%fillpart:name=p:default=no%%filltext:name=p%%fillpartend%%fillpart:name=p%"),
         {0, 1, std::nullopt, 0},
         {FillField{0, QStringLiteral("p"), Kind::Part{}, QStringLiteral("no")},
          FillField{1, QStringLiteral("p"), Kind::Text{}, QString()}}},
        {QStringLiteral("%fillpart:name=q%"), {0}, {FillField{0, QStringLiteral("q"), Kind::Part{}, QStringLiteral("yes")}}},
        {QStringLiteral("plain %|"), {std::nullopt, std::nullopt}, {}},
    };
    for (const Case &c : cases) {
        const MacroTokens tokens = MacroParser::parse(c.content);
        const MacroParser::FieldAssignments assigned = MacroParser::fieldAssignments(tokens);
        EXPECT_EQ(assigned.ids, c.ids) << c.content.toStdString();
        EXPECT_EQ(assigned.fields, c.fields) << c.content.toStdString();
        EXPECT_EQ(MacroParser::fillFields(tokens), c.fields) << c.content.toStdString();
    }
}

TEST(MacroParserFields, HasFillInsCountsFieldsAndPartStartsOnly)
{
    struct Case { QString content; bool expected; } cases[] = {
        {QStringLiteral("%filltext:name=a%"), true},
        {QStringLiteral("%fillarea:%"), true},
        {QStringLiteral("%fillpopup:a:b%"), true},
        {QStringLiteral("%fillpart:name=p%x"), true},
        {QStringLiteral("x%fillpartend%"), false},
        {QStringLiteral("%clipboard %| %key:tab% %date:dd% %snippet:a%"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MacroParser::hasFillIns(MacroParser::parse(c.content)), c.expected) << c.content.toStdString();
}

} // namespace
