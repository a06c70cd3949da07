#include "Matching/ExpansionUndo.h"

#include <gtest/gtest.h>

namespace {

using ExpansionUndo::Plan;

struct Case {
    const char *rule;
    QString inserted;
    QString typed;
    QString terminator;
    int cursorOffsetFromEnd = 0;
    QStringList trailingKeys;
    bool fromPhysicalLayout = false;
    std::optional<Plan> expected;
};

TEST(ExpansionUndoPlan, OnlyForAPlainInsertionEndingAtTheCaret)
{
    const QString thankYou = QStringLiteral("Thank you");
    const QString ty = QStringLiteral("\\ty");
    const QString space = QStringLiteral(" ");
    const Case cases[] = {
        {"terminated match", thankYou, ty, space, 0, {}, false, Plan{8, QStringLiteral("\\ty ")}},
        {"immediate match", thankYou, ty, QString(), 0, {}, false, Plan{8, ty}},
        {"single character", QStringLiteral("x"), ty, space, 0, {}, false, Plan{0, QStringLiteral("\\ty ")}},
        {"caret moved left", thankYou, ty, space, 1, {}, false, std::nullopt},
        {"caret offset negative", thankYou, ty, space, -1, {}, false, std::nullopt},
        {"trailing key", thankYou, ty, space, 0, {QStringLiteral("tab")}, false, std::nullopt},
        {"physical layout", thankYou, ty, space, 0, {}, true, std::nullopt},
        {"nothing typed", thankYou, QString(), space, 0, {}, false, std::nullopt},
        {"nothing inserted", QString(), ty, space, 0, {}, false, std::nullopt},
        {"400 characters", QString(400, u'a'), ty, space, 0, {}, false, Plan{399, QStringLiteral("\\ty ")}},
        {"401 characters", QString(401, u'a'), ty, space, 0, {}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExpansionUndo::plan(c.inserted, c.typed, c.terminator, c.cursorOffsetFromEnd, c.trailingKeys,
                                      c.fromPhysicalLayout),
                  c.expected)
            << c.rule;
    }
}

TEST(ExpansionUndoPlan, CountsCharactersNotCodeUnits)
{
    const QString ty = QStringLiteral("\\ty");
    // e + combining acute is one character: the Backspace itself erases it, nothing is left to erase.
    EXPECT_EQ(ExpansionUndo::plan(QStringLiteral("e\u0301"), ty, QString(), 0, {}, false), (Plan{0, ty}));
    // 400 family emoji are 400 characters but 3200 code units: still undoable.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(ExpansionUndo::plan(family.repeated(400), ty, QString(), 0, {}, false), (Plan{399, ty}));
    EXPECT_EQ(ExpansionUndo::plan(family.repeated(401), ty, QString(), 0, {}, false), std::nullopt);
    // A line break typed as CR LF is one character too.
    EXPECT_EQ(ExpansionUndo::plan(QStringLiteral("a\r\nb"), ty, QString(), 0, {}, false), (Plan{2, ty}));
}

} // namespace
