#include "Text/StringFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

using StringFormat::Kind;
using StringFormat::Placeholder;

QString fmt(const char *format, const QVariantList &arguments)
{
    return StringFormat::format(QString::fromUtf8(format), arguments);
}

TEST(StringFormat, FillsPlaceholders)
{
    struct Case { const char *format; QVariantList arguments; const char *expected; } cases[] = {
        {"Delete “%@”?", {QStringLiteral("Work")}, "Delete “Work”?"},
        {"%d snippets", {42}, "42 snippets"},
        {"%ld of %lld", {3, qint64(10000000000)}, "3 of 10000000000"},
        {"%1$@ then %2$@", {QStringLiteral("a"), QStringLiteral("b")}, "a then b"},
        {"%2$@ before %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b before a"},
        {"%1$@ and again %1$@", {QStringLiteral("x")}, "x and again x"},
        {"%2$d/%1$d", {1, 2}, "2/1"},
        {"100%% sure: %@", {QStringLiteral("yes")}, "100% sure: yes"},
        {"%d%%", {5}, "5%"},
        {"no placeholder", {QStringLiteral("unused")}, "no placeholder"},
        {"", {1}, ""},
        {"%@", {QString()}, ""},
        {"%d", {-7}, "-7"},
        {"%d", {uint(4000000000u)}, "4000000000"},
        {"%d", {quint64(18446744073709551615ull)}, "18446744073709551615"},
        // Plain placeholders count on by themselves, whatever positional ones stand between.
        {"%@ %2$@ %@", {QStringLiteral("a"), QStringLiteral("b")}, "a b b"},
        {"Ünïcødé %@ ✓", {QStringLiteral("Русский")}, "Ünïcødé Русский ✓"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StringFormat::format(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected))
            << c.format;
}

// Integers take the reader's locale where one is given; text never does.
TEST(StringFormat, WritesIntegersInTheGivenLocale)
{
    const QLocale german(QStringLiteral("de"));
    EXPECT_EQ(StringFormat::format(QStringLiteral("%1$d of %2$d, %3$@"), {1387, qint64(-1200000), QStringLiteral("1387")}, german),
              QStringLiteral("1.387 of -1.200.000, 1387"));
    EXPECT_EQ(StringFormat::format(QStringLiteral("%d"), {quint64(1000)}, german), QStringLiteral("1.000"));
}

TEST(StringFormat, NeverFormatsAnArgumentsOwnText)
{
    const QVariantList hostile = {QStringLiteral("%@ %d %1$@ %% %n %s"), 1};
    EXPECT_EQ(fmt("[%@] [%d]", hostile), QStringLiteral("[%@ %d %1$@ %% %n %s] [1]"));
    EXPECT_EQ(fmt("%2$d %1$@", hostile), QStringLiteral("1 %@ %d %1$@ %% %n %s"));
}

TEST(StringFormat, MissingArgumentsLeaveThePlaceholderAsWritten)
{
    EXPECT_EQ(fmt("%@ and %@", {QStringLiteral("one")}), QStringLiteral("one and %@"));
    EXPECT_EQ(fmt("%3$@ / %1$d", {5}), QStringLiteral("%3$@ / 5"));
    EXPECT_EQ(fmt("%ld left", {}), QStringLiteral("%ld left"));
    EXPECT_EQ(fmt("%9999$@", {1}), QStringLiteral("%9999$@"));
}

TEST(StringFormat, WrongKindsPrintTheirText)
{
    EXPECT_EQ(fmt("%d items", {QStringLiteral("many")}), QStringLiteral("many items"));
    EXPECT_EQ(fmt("%d", {2.5}), QStringLiteral("2.5"));
    EXPECT_EQ(fmt("%d", {true}), QStringLiteral("1"));
    EXPECT_EQ(fmt("%@", {12}), QStringLiteral("12"));
    EXPECT_EQ(fmt("%@|%d", {QVariant(), QVariant()}), QStringLiteral("|"));
    EXPECT_EQ(fmt("%@", {QVariant::fromValue(QList<int>{1, 2})}), QString());
}

TEST(StringFormat, TextThatIsNoPlaceholderStaysAsWritten)
{
    struct Case { const char *format; const char *expected; } cases[] = {
        {"50%", "50%"},
        {"%", "%"},
        {"%%%", "%%"},
        {"%s %x %f %5d %-d %n", "%s %x %f %5d %-d %n"},
        {"%0$@ %$@ %1$ %1@ %01$@", "%0$@ %$@ %1$ %1@ %01$@"},
        {"%l@ %lll d %l", "%l@ %lll d %l"},
        {"%99999999999999999999$@", "%99999999999999999999$@"},
        {"%1$%@", "%1$x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fmt(c.format, {QStringLiteral("x")}), QString::fromUtf8(c.expected)) << c.format;
}

TEST(StringFormat, ListsPlaceholdersByArgument)
{
    struct Case { const char *format; QList<Placeholder> expected; } cases[] = {
        {"plain 100%% text", {}},
        {"%@ in %@", {{1, Kind::Object}, {2, Kind::Object}}},
        {"%2$@ (%1$d)", {{2, Kind::Object}, {1, Kind::Integer}}},
        {"%ld / %d", {{1, Kind::Integer}, {2, Kind::Integer}}},
        {"%@ %3$d %@", {{1, Kind::Object}, {3, Kind::Integer}, {2, Kind::Object}}},
        {"%s %5d %", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StringFormat::placeholders(QString::fromUtf8(c.format)), c.expected) << c.format;
}

// Builds random formats from pieces whose rendering is known on its own, formats them with random
// (often hostile) arguments, and compares with the concatenation of the pieces' renderings. This
// pins the one-pass rule, the missing-argument rule and the wrong-kind rule at once, over far more
// shapes than a hand-written table.
TEST(StringFormat, RandomFormatsMatchAPieceByPieceModel)
{
    std::mt19937 random(20240611);
    const QStringList literals = {
        QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("é"), QStringLiteral("\U0001F468\u200D\U0001F469"),
        QStringLiteral("\n"), QStringLiteral("$"), QStringLiteral("1"), QStringLiteral("@d"), QStringLiteral("l"),
    };
    const QVariantList argumentPool = {
        QStringLiteral("%@"), QStringLiteral("%d%%"), QStringLiteral("%1$@%2$d"), QStringLiteral(""),
        QStringLiteral("plain"), 0, -1, qint64(1) << 40, QVariant(), 3.25, true,
        QString(QChar(0xD800)),   // a lone surrogate
    };
    auto pick = [&](qsizetype count) { return std::uniform_int_distribution<qsizetype>(0, count - 1)(random); };

    for (int round = 0; round < 20000; ++round) {
        QVariantList arguments;
        const qsizetype argumentCount = pick(5);
        for (qsizetype a = 0; a < argumentCount; ++a)
            arguments.append(argumentPool.at(pick(argumentPool.size())));
        auto text = [&](int number, bool integer) -> std::optional<QString> {
            if (number < 1 || number > arguments.size())
                return std::nullopt;
            const QVariant &value = arguments.at(number - 1);
            if (integer && value.metaType().id() == QMetaType::Bool)
                return QString::number(value.toInt());
            if (integer && value.metaType().id() == QMetaType::LongLong)
                return QString::number(value.toLongLong());
            return value.toString();
        };

        QString format;
        QString expected;
        int nextPlain = 1;
        const qsizetype pieceCount = pick(12);
        for (qsizetype p = 0; p < pieceCount; ++p) {
            switch (pick(7)) {
            case 0:
            case 1: {
                const QString literal = literals.at(pick(literals.size()));
                format += literal;
                expected += literal;
                break;
            }
            case 2:
                format += QStringLiteral("%%");
                expected += u'%';
                break;
            case 3:
            case 4: {
                const bool integer = pick(2) == 1;
                const QString written = integer ? QStringLiteral("%d") : QStringLiteral("%@");
                format += written;
                expected += text(nextPlain++, integer).value_or(written);
                break;
            }
            case 5: {
                const int number = int(pick(6)) + 1;
                const bool integer = pick(2) == 1;
                const QString written = u'%' + QString::number(number) + u'$' + (integer ? u'd' : u'@');
                format += written;
                expected += text(number, integer).value_or(written);
                break;
            }
            case 6: {
                // A "%" that starts nothing: keep it and what follows as written. The next piece
                // must not complete it into a placeholder, so it is closed with a blank.
                const QString written = QStringLiteral("%q ");
                format += written;
                expected += written;
                break;
            }
            }
        }
        ASSERT_EQ(StringFormat::format(format, arguments).toStdString(), expected.toStdString())
            << format.toStdString();
    }
}

TEST(StringFormat, SurvivesHostileFormats)
{
    // Arguments whose text cannot occur in a format made of this alphabet, so each one found in
    // the result was put there by exactly one placeholder.
    std::mt19937 random(7);
    const QString alphabet = QStringLiteral("%$@dl019 \u00e9\U0001F600");
    QVariantList arguments;
    for (int a = 1; a <= 20; ++a)
        arguments.append(QStringLiteral("\u27E6%1\u27E7").arg(a));
    for (int round = 0; round < 20000; ++round) {
        QString format;
        const int length = int(random() % 24);
        for (int c = 0; c < length; ++c)
            format += alphabet.at(qsizetype(random() % alphabet.size()));
        const QString result = StringFormat::format(format, arguments);
        qsizetype replaced = 0;
        for (const Placeholder &p : StringFormat::placeholders(format)) {
            ASSERT_GE(p.argument, 1);
            if (p.argument <= arguments.size())
                ++replaced;
        }
        ASSERT_EQ(result.count(QChar(0x27E6)), replaced) << format.toStdString();
        // Without arguments nothing is replaced and no text is lost but the halves of "%%".
        ASSERT_LE(StringFormat::format(format, {}).size(), format.size());
    }
}

} // namespace
