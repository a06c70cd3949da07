#include "Matching/AbbreviationNaming.h"

#include <gtest/gtest.h>

namespace {

TEST(AbbreviationNamingDuplicate, FirstFreeNumberFromTwo)
{
    const struct { QString base; QSet<QString> taken; QString expected; } cases[] = {
        {QStringLiteral("sig"), {}, QStringLiteral("sig2")},
        {QStringLiteral("sig"), {"sig", "sig2"}, QStringLiteral("sig3")},
        {QStringLiteral("sig"), {"sig", "sig3"}, QStringLiteral("sig2")},
        {QStringLiteral("sig"), {"SIG2"}, QStringLiteral("sig2")},               // case counts
        {QStringLiteral("sig2"), {"sig2"}, QStringLiteral("sig22")},             // base used whole
        {QStringLiteral("caf\u00e9"), {"cafe\u03012"}, QStringLiteral("caf\u00e93")},
        {QString(), {"", "2"}, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AbbreviationNaming::duplicate(c.base, c.taken), c.expected) << c.base.toStdString();

    QSet<QString> many{QStringLiteral("x")};
    for (int i = 2; i <= 120; ++i)
        many.insert(QStringLiteral("x") + QString::number(i));
    EXPECT_EQ(AbbreviationNaming::duplicate(QStringLiteral("x"), many), QStringLiteral("x121"));
}

} // namespace
