#include "Keys/DefaultPrefix.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace DefaultPrefix {
static void PrintTo(const Choice &choice, std::ostream *out)
{
    *out << '(' << choice.prefix.toStdString() << ", " << rawValue(choice.source).toStdString() << ')';
}
} // namespace DefaultPrefix

namespace {

using DefaultPrefix::Choice;
using DefaultPrefix::Source;

const QString section = QStringLiteral("\u00a7");

KeyboardReach reach(const QSet<QString> &plain, const QSet<QString> &shifted = {},
                    const QSet<QString> &withOption = {}, bool isJIS = false)
{
    return KeyboardReach{QStringLiteral("L"), isJIS, plain, shifted, withOption};
}

KeyboardPrefixTable table(const QMap<QString, QString> &layouts, const QStringList &candidates = {},
                          const QStringList &lastResort = {}, const QString &jis = QStringLiteral("\u00a5"))
{
    return KeyboardPrefixTable{layouts, jis, candidates, lastResort};
}

TEST(DefaultPrefixChoose, RulesInOrder)
{
    const QStringList semicolonSlash = {";", "/"};
    const QStringList pairs = {",,", ".."};
    struct Case {
        const char *name;
        KeyboardReach reach;
        KeyboardPrefixTable table;
        Choice expected;
    } cases[] = {
        {"table entry on a plain key", reach({section}), table({{"L", section}}), {section, Source::table}},
        {"table entry needing AltGr falls through", reach({"/"}, {}, {section}), table({{"L", section}}, semicolonSlash),
         {"/", Source::candidate}},
        {"table entry of two shifted characters", reach({}, {"!"}), table({{"L", "!!"}}), {"!!", Source::table}},
        {"empty table entry", reach({}), table({{"L", ""}}), {"", Source::table}},
        {"other layouts' entries are ignored", reach({";"}), table({{"M", ";"}}, {"#", ";"}), {";", Source::candidate}},
        {"JIS entry wins over the layout's", reach({"\u00a5", section}, {}, {}, true), table({{"L", section}}),
         {"\u00a5", Source::table}},
        {"unreachable JIS entry does not fall back to the layout's", reach({section, ";"}, {}, {}, true),
         table({{"L", section}}, semicolonSlash), {";", Source::candidate}},
        {"plain candidate beats an earlier shifted one", reach({"/"}, {";"}), table({}, semicolonSlash),
         {"/", Source::candidate}},
        {"shifted candidate", reach({"-"}, {";"}), table({}, semicolonSlash), {";", Source::shiftedCandidate}},
        {"candidate compared whole, not by character", reach({";"}, {";"}), table({}, {";;"}, {}),
         {"\\", Source::fallback}},
        {"backslash on AltGr", reach({}, {}, {"\\"}), table({}, semicolonSlash, pairs), {"\\", Source::backslash}},
        {"pair on a shifted key", reach({}, {","}), table({}, semicolonSlash, pairs), {",,", Source::pair}},
        {"pair needing AltGr is skipped", reach({}, {"."}, {","}), table({}, {}, pairs), {"..", Source::pair}},
        {"empty pair qualifies at once", reach({}), table({}, {}, {"", ",,"}), {"", Source::pair}},
        {"nothing reachable", reach({}), table({{"L", section}}, semicolonSlash, pairs), {"\\", Source::fallback}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DefaultPrefix::choose(c.reach, c.table), c.expected) << c.name;
}

TEST(DefaultPrefixChoose, CharactersAreUserPerceived)
{
    // An entry with a combining mark is one character, reachable when the layout types it whole.
    const QString accented = QStringLiteral("\u00a8\u0301");
    EXPECT_EQ(DefaultPrefix::choose(reach({accented}), table({{"L", accented}})), (Choice{accented, Source::table}));
    EXPECT_EQ(DefaultPrefix::choose(reach({QStringLiteral("\u00a8")}), table({{"L", accented}})).source,
              Source::fallback);
}

TEST(DefaultPrefixSource, RawValuesRoundTripExactly)
{
    const Source all[] = {Source::table, Source::candidate, Source::shiftedCandidate,
                          Source::backslash, Source::pair, Source::fallback};
    const char *names[] = {"table", "candidate", "shiftedCandidate", "backslash", "pair", "fallback"};
    for (size_t i = 0; i < std::size(all); ++i) {
        EXPECT_EQ(DefaultPrefix::rawValue(all[i]), QString::fromLatin1(names[i]));
        EXPECT_EQ(DefaultPrefix::sourceFromRawValue(QString::fromLatin1(names[i])), all[i]);
    }
    for (const char *text : {"Table", "shiftedcandidate", "", "pairs"})
        EXPECT_EQ(DefaultPrefix::sourceFromRawValue(QString::fromLatin1(text)), std::nullopt) << text;
}

} // namespace
