#include "Matching/AsciiFold.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The search in place finds a folded needle wherever the text with its ASCII capitals lowered holds
// it, from every starting place: texts of every length around the widths compared at once, with
// occurrences and near misses at their ends, in either case, and beside units beyond ASCII.
TEST(AsciiFold, FindsWhatTheLoweredTextHolds)
{
    QStringList texts{QString(), QStringLiteral("a"), QStringLiteral("A\u00e9")};
    for (int length = 5; length <= 40; ++length) {
        QString text(length, u'x');
        text[length - 1] = u'B';
        text[length / 2] = u'a';
        text[length / 3] = u'\u00c9';
        texts.append(text);
        text[length - 2] = u'A';
        texts.append(text);
    }
    const QStringList needles{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("xb"), QStringLiteral("x"),
                              QStringLiteral("\u00e9"), QStringLiteral("\u00c9"), QStringLiteral("xa"),
                              QStringLiteral("b"), QStringLiteral("zz")};
    for (const QString &text : texts) {
        const QString lowered = AsciiFold::lowered(text);
        for (const QString &needle : needles) {
            const AsciiFold::Finder finder(needle);
            for (qsizetype from = 0; from <= text.size(); ++from) {
                ASSERT_EQ(finder.indexIn(text, from), lowered.indexOf(needle, from))
                    << text.toStdString() << " / " << needle.toStdString() << " from " << from;
            }
        }
    }
}

// Only a folding that lowers ASCII capitals and nothing else lets a text be searched in place.
TEST(AsciiFold, TellsAsciiLoweringFromOtherFolding)
{
    const struct {
        QString text;
        QString folded;
        bool asciiLowering;
    } cases[] = {
        {QString(), QString(), true},
        {QStringLiteral("Mixed Case"), QStringLiteral("mixed case"), true},
        {QStringLiteral("Caf\u00e9"), QStringLiteral("caf\u00e9"), true},
        {QStringLiteral("Stra\u00dfe"), QStringLiteral("stra\u00dfe"), true},
        {QStringLiteral("\u043f\u0440\u0438"), QStringLiteral("\u043f\u0440\u0438"), true},
        {QStringLiteral("\u00c9cole"), QStringLiteral("\u00e9cole"), false},
        {QStringLiteral("cafe\u0301"), QStringLiteral("caf\u00e9"), false},
        {QStringLiteral("\u041f\u0440\u0438"), QStringLiteral("\u043f\u0440\u0438"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AsciiFold::isAsciiLowering(c.text, c.folded), c.asciiLowering) << c.text.toStdString();
}

} // namespace
