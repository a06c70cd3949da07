// GraphemeView takes the break rules only between the sure boundaries of Latin text; its clusters
// must be exactly those of the rules applied to the whole text, whatever sits around the ASCII.
#include "Text/GraphemeView.h"
#include "Text/Text.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QList<qsizetype> clusterStartsByTheRules(QStringView text)
{
    QList<qsizetype> starts;
    Text::visitGraphemes(text, [&](QStringView cluster) {
        starts.append(cluster.data() - text.data());
        return true;
    });
    return starts;
}

QList<qsizetype> clusterStartsOfTheView(QStringView text)
{
    const GraphemeView view(text);
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < view.size(); ++i)
        starts.append(view.mid(i, i + 1).view().data() - text.data());
    return starts;
}

TEST(GraphemeView, ClustersAreThoseOfTheBreakRulesOnTheWholeText)
{
    // ASCII beside everything that extends, joins, prepends or pairs across a neighbour.
    const QList<QString> pieces = {
        QStringLiteral("a"), QStringLiteral("%"), QStringLiteral(" "), QStringLiteral("#"), QStringLiteral("\r"),
        QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\t"), QString(QChar(0x0301)),
        QString(QChar(0x200d)), QString(QChar(0xfe0f)), QString(QChar(0x20e3)), QStringLiteral("\U0001F468"),
        QStringLiteral("\U0001F1EE"), QStringLiteral("\U0001F1F9"), QString(QChar(0x1100)), QString(QChar(0x1161)),
        QString(QChar(0x11a8)), QString(QChar(0xac00)), QString(QChar(0x0600)), QString(QChar(0x0903)),
        QString(QChar(0x0915)), QStringLiteral("\u00e8"), QString(QChar(0x00a9)), QString(QChar(0x0085)),
        QString(QChar(0x00ad)), QString(QChar(0x02ff)), QString(QChar(0x0300)), QString(QChar(0xd800)),
        QString(QChar(0xdc00)),
    };
    QRandomGenerator random(20261216);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int count = random.bounded(12);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        ASSERT_EQ(clusterStartsOfTheView(text), clusterStartsByTheRules(text)) << "round " << round;
    }
}

TEST(GraphemeView, MarkersMatchOnlyWholeClusters)
{
    const QString text = QStringLiteral("ab%") + QChar(0x0301) + QStringLiteral("cd%|\r\n%");
    const GraphemeView view(text);
    EXPECT_EQ(view.size(), 9);
    EXPECT_FALSE(view.isChar(2, u'%'));
    EXPECT_EQ(view.indexOf(QLatin1StringView("%|")), 5);
    EXPECT_EQ(view.indexOf(QLatin1StringView("%"), 6), 8);
    EXPECT_EQ(view.mid(7, 8).toString(), QStringLiteral("\r\n"));
}

} // namespace
