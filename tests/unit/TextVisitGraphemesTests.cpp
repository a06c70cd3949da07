#include "Text/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextVisitGraphemes, StopsWhenToldAndSurvivesNestedWalks)
{
    const QString text = QStringLiteral("e\u0301x\U0001F1EE\U0001F1F9y");
    QStringList seen;
    Text::visitGraphemes(text, [&](QStringView cluster) {
        seen.append(cluster.toString());
        // A nested walk and the other helpers must not disturb the outer walk's position.
        Text::visitGraphemes(u"ab", [](QStringView) { return true; });
        (void)Text::length(text);
        return seen.size() < 3;
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("e\u0301"), QStringLiteral("x"),
                                 QStringLiteral("\U0001F1EE\U0001F1F9")}));

    seen.clear();
    Text::visitGraphemes(QStringView(text).sliced(3), [&](QStringView cluster) {
        seen.append(cluster.toString());
        return true;
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("\U0001F1EE\U0001F1F9"), QStringLiteral("y")}));
}

} // namespace
