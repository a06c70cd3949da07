#include "Matching/StoreMatcher.h"

#include "SnippetFixtures.h"
#include "Text/Text.h"

#include <gtest/gtest.h>

namespace {

using Fixtures::group;
using Fixtures::snippet;

AppSettings settingsWith(bool immediate, const QString &prefix = QStringLiteral("\\"))
{
    AppSettings settings;
    settings.expandImmediately = immediate;
    settings.prefix = prefix;
    return settings;
}

struct Expected {
    QString abbreviation;   // empty: no match
    int backspaces = 0;
    QString terminator;
    QString typed;
};

void expectMatch(const StoreMatcher &matcher, const QString &buffer, const Expected &expected)
{
    const auto match = matcher.match(buffer);
    if (expected.abbreviation.isEmpty()) {
        EXPECT_FALSE(match.has_value()) << "buffer " << buffer.toStdString() << " matched "
                                        << match->snippet.abbreviation.toStdString();
        return;
    }
    ASSERT_TRUE(match.has_value()) << "buffer " << buffer.toStdString();
    EXPECT_EQ(match->snippet.abbreviation, expected.abbreviation) << buffer.toStdString();
    EXPECT_EQ(match->backspaces, expected.backspaces) << buffer.toStdString();
    EXPECT_EQ(match->terminator, expected.terminator) << buffer.toStdString();
    EXPECT_EQ(match->typed, expected.typed) << buffer.toStdString();
}

const QString sig = QStringLiteral("sig");

TEST(StoreMatcherRules, PrefixedTriggerExpandsImmediatelyAnywhere)
{
    const auto matcher = StoreMatcher::build({group({snippet(sig)})}, settingsWith(true));
    const struct { const char *buffer; Expected expected; } cases[] = {
        {"\\sig", {sig, 4, "", "\\sig"}},
        {"word\\sig", {sig, 4, "", "\\sig"}},       // in the middle of a word
        {"a b \\sig", {sig, 4, "", "\\sig"}},
        {"\\si", {}},
        {"\\sig ", {}},                              // non-word first: never terminated here
        {"\\sigx", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        expectMatch(matcher, QString::fromUtf8(c.buffer), c.expected);
}

TEST(StoreMatcherRules, WithoutImmediateATerminatorIsNeeded)
{
    const auto matcher = StoreMatcher::build({group({snippet(sig)})}, settingsWith(false));
    const struct { const char *buffer; Expected expected; } cases[] = {
        {"\\sig", {}},
        {"\\sig ", {sig, 5, " ", "\\sig"}},
        {"\\sig,", {sig, 5, ",", "\\sig"}},
        {"word\\sig\n", {sig, 5, "\n", "\\sig"}},   // may follow any character
        {"\\siga", {}},
        {"\\sig1", {}},
        {"\\sig_", {}},                             // the underscore is a word character
        {"\\sig a", {}},                            // no longer at the end
        {"\\sig  ", {}},                            // exactly one terminator
    };
    for (const auto &c : cases)
        expectMatch(matcher, QString::fromUtf8(c.buffer), c.expected);
}

TEST(StoreMatcherRules, LongestTriggerWins)
{
    const QList<SnippetGroup> groups{group({snippet(QStringLiteral("s")), snippet(sig)})};
    const auto immediate = StoreMatcher::build(groups, settingsWith(true));
    expectMatch(immediate, QStringLiteral("\\s"), {QStringLiteral("s"), 2, "", QStringLiteral("\\s")});
    expectMatch(immediate, QStringLiteral("\\sig"), {sig, 4, "", QStringLiteral("\\sig")});

    const auto terminated = StoreMatcher::build(groups, settingsWith(false));
    expectMatch(terminated, QStringLiteral("\\s "), {QStringLiteral("s"), 3, " ", QStringLiteral("\\s")});
    expectMatch(terminated, QStringLiteral("\\sig "), {sig, 5, " ", QStringLiteral("\\sig")});
}

TEST(StoreMatcherRules, WordFirstTriggerNeedsTerminatorAndWordStart)
{
    const QString oggi = QStringLiteral("oggi");
    const QList<SnippetGroup> groups{group({snippet(oggi)}, QString())};
    for (bool immediate : {true, false}) {
        const auto matcher = StoreMatcher::build(groups, settingsWith(immediate));
        const struct { const char *buffer; Expected expected; } cases[] = {
            {"oggi", {}},
            {"oggi ", {oggi, 5, " ", oggi}},
            {"oggi.", {oggi, 5, ".", oggi}},
            {"x oggi ", {oggi, 5, " ", oggi}},
            {"x-oggi ", {oggi, 5, " ", oggi}},
            {"x\noggi ", {oggi, 5, " ", oggi}},
            {"xoggi ", {}},                   // inside a longer word
            {"1oggi ", {}},
            {"_oggi ", {}},
            // The character deciding the word start sits at the edge of the examined tail.
            {"long text without any break beforexoggi ", {}},
            {"long text without any break before oggi ", {oggi, 5, " ", oggi}},
        };
        for (const auto &c : cases)
            expectMatch(matcher, QString::fromUtf8(c.buffer), c.expected);
    }
}

TEST(StoreMatcherCase, ExactTriggersNeedTheirCaseOthersKeepTheTypedCase)
{
    const Snippet exact = snippet(QStringLiteral("Ex"), {Fixtures::CaseSensitive});
    const Snippet adapting = snippet(QStringLiteral("ad"), {Fixtures::CaseSensitive, Fixtures::AdaptCase});
    const Snippet loose = snippet(QStringLiteral("lo"));
    const auto matcher = StoreMatcher::build({group({exact, adapting, loose})}, settingsWith(true));
    const struct { const char *buffer; Expected expected; } cases[] = {
        {"\\Ex", {"Ex", 3, "", "\\Ex"}},
        {"\\ex", {}},
        {"\\EX", {}},
        {"\\AD", {"ad", 3, "", "\\AD"}},
        {"\\aD", {"ad", 3, "", "\\aD"}},
        {"\\LO", {"lo", 3, "", "\\LO"}},
        {"\\lo", {"lo", 3, "", "\\lo"}},
    };
    for (const auto &c : cases)
        expectMatch(matcher, QString::fromUtf8(c.buffer), c.expected);
}

TEST(StoreMatcherCase, ExactEntryWinsOnlyInItsOwnCase)
{
    const Snippet exact = snippet(QStringLiteral("Ab"), {Fixtures::CaseSensitive});
    const Snippet loose = snippet(QStringLiteral("ab"));
    const auto matcher = StoreMatcher::build({group({exact, loose})}, settingsWith(true));
    EXPECT_EQ(matcher.match(QStringLiteral("\\Ab"))->snippet.id, exact.id);
    EXPECT_EQ(matcher.match(QStringLiteral("\\ab"))->snippet.id, loose.id);
    EXPECT_EQ(matcher.match(QStringLiteral("\\AB"))->snippet.id, loose.id);
    EXPECT_EQ(matcher.match(QStringLiteral("\\aB"))->snippet.id, loose.id);
}

TEST(StoreMatcherUnicode, CountsCharactersAndIgnoresNormalisation)
{
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    const QString capitalDecomposed = QStringLiteral("CAFE\u0301");
    const Snippet loose = snippet(composed);
    const Snippet exact = snippet(QStringLiteral("n\u00e9"), {Fixtures::CaseSensitive});
    const auto matcher = StoreMatcher::build({group({loose, exact})}, settingsWith(true));
    EXPECT_EQ(matcher.maxLength(), 5);
    const QString slash = QStringLiteral("\\");
    expectMatch(matcher, slash + composed, {composed, 5, "", slash + composed});
    expectMatch(matcher, slash + decomposed, {composed, 5, "", slash + decomposed});
    expectMatch(matcher, slash + capitalDecomposed, {composed, 5, "", slash + capitalDecomposed});
    expectMatch(matcher, QStringLiteral("\\ne\u0301"),
                {QStringLiteral("n\u00e9"), 3, "", QStringLiteral("\\ne\u0301")});
    // A combining mark typed after the trigger joins its last character: no longer the trigger.
    expectMatch(matcher, slash + composed + QStringLiteral("\u0301"), {});
    // Wide characters before the trigger are counted as one each, not by code units.
    expectMatch(matcher, QStringLiteral("\U0001F468\u200D\U0001F469\\") + composed,
                {composed, 5, "", slash + composed});

    const auto terminated = StoreMatcher::build({group({loose})}, settingsWith(false));
    const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD");   // one character, a symbol
    expectMatch(terminated, slash + decomposed + thumbs, {composed, 6, thumbs, slash + decomposed});
}

TEST(StoreMatcherUnicode, WordCharactersByUnicodeProperties)
{
    const struct { char32_t c; bool word; } cases[] = {
        {U'a', true}, {U'Z', true}, {U'7', true}, {U'_', true},
        {U'\u00e9', true}, {U'\u0416', true}, {U'\u4e2d', true},      // é, Cyrillic, Han
        {U'\u0663', true}, {U'\u00bd', true}, {U'\u2163', true},      // Arabic 3, ½, Roman IV
        {U' ', false}, {U'\\', false}, {U'-', false}, {U'\n', false}, {U'\u00a0', false},
        {U'/', false}, {U'\U0001F44D', false}, {U'\u20ac', false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StoreMatcher::isWordCharacter(c.c), c.word) << int(c.c);
}

TEST(StoreMatcherUnicode, TailIsSplitAsTheBreakRulesSplitIt)
{
    // Generated buffers of plain letters with CR, LF, marks, surrogate pairs and joiners mixed in
    // at every density, asked for windows shorter and longer than the buffer.
    const QString pieces[] = {
        QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\r"), QStringLiteral("\n"),
        QStringLiteral("\u0301"), QStringLiteral("\u00e9"), QStringLiteral("\U0001F44D"),
        QStringLiteral("\u200D"), QStringLiteral("\u0600"), QStringLiteral("\U0001F3FD"),
    };
    quint32 seed = 7;
    const auto next = [&seed](quint32 below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 3000; ++round) {
        const quint32 plainShare = 1 + round % 10;   // out of 10 pieces, how many are plain
        QString buffer;
        const quint32 length = next(20);
        for (quint32 i = 0; i < length; ++i)
            buffer += next(10) < plainShare ? pieces[next(2)] : pieces[2 + next(8)];
        const qsizetype count = qsizetype(next(24));
        const QList<qsizetype> expected = Text::tailBoundaries(buffer, count);
        const StoreMatcher::TailStarts starts = StoreMatcher::tailStarts(buffer, count);
        EXPECT_EQ(QList<qsizetype>(starts.cbegin(), starts.cend()), expected)
            << buffer.toStdString() << " count " << count;
    }
}

TEST(StoreMatcherIndex, SkipsWhatCannotBeTypedAndLetsTheLaterDuplicateWin)
{
    const Snippet first = snippet(QStringLiteral("dup"));
    const Snippet second = snippet(QStringLiteral("DUP"));
    const Snippet third = snippet(QStringLiteral("dup"), {Fixtures::CaseSensitive});
    const QList<SnippetGroup> groups{
        group({first, snippet(QStringLiteral("disabled-and-very-long"), {Fixtures::Disabled}),
               snippet(QString())}),
        group({snippet(QStringLiteral("in-a-disabled-group-and-long"))}, std::nullopt, false),
        group({second, third}),
    };
    const auto matcher = StoreMatcher::build(groups, settingsWith(true));
    EXPECT_EQ(matcher.maxLength(), 4);
    EXPECT_EQ(matcher.insensitive().size(), 1);
    EXPECT_EQ(matcher.exact().size(), 1);
    EXPECT_EQ(matcher.match(QStringLiteral("\\Dup"))->snippet.id, second.id);
    EXPECT_EQ(matcher.match(QStringLiteral("\\dup"))->snippet.id, third.id);
    EXPECT_FALSE(matcher.match(QStringLiteral("\\disabled-and-very-long")));
    EXPECT_FALSE(matcher.match(QStringLiteral("\\in-a-disabled-group-and-long")));
    EXPECT_FALSE(matcher.match(QStringLiteral("\\")));
}

TEST(StoreMatcherIndex, PrefixAndImmediateComeFromTheSettingsAndGroups)
{
    const QList<SnippetGroup> groups{group({snippet(sig)}), group({snippet(QStringLiteral("ty"))}, QStringLiteral(";"))};
    const auto semicolon = StoreMatcher::build(groups, settingsWith(false, QStringLiteral("//")));
    EXPECT_FALSE(semicolon.immediate());
    EXPECT_EQ(semicolon.maxLength(), 5);
    expectMatch(semicolon, QStringLiteral("//sig "), {sig, 6, " ", QStringLiteral("//sig")});
    expectMatch(semicolon, QStringLiteral("\\sig "), {});
    expectMatch(semicolon, QStringLiteral(";ty."), {QStringLiteral("ty"), 4, ".", QStringLiteral(";ty")});
    expectMatch(semicolon, QStringLiteral("//ty "), {});
}

TEST(StoreMatcherIndex, TriggersAreFoundWhateverTheyStartWith)
{
    // Without a prefix the triggers start with what their abbreviations do: a capital of an exact
    // trigger, a letter of one of any case typed as a capital, a digit, a letter with a mark typed
    // decomposed, a symbol beyond ASCII, and one added to the index after it was made.
    const Snippet capital = snippet(QStringLiteral("Qx"), {Fixtures::CaseSensitive});
    const Snippet anyCase = snippet(QStringLiteral("kw"));
    const Snippet digit = snippet(QStringLiteral("9z"));
    const Snippet accented = snippet(QStringLiteral("\u00e9t"));
    const Snippet euro = snippet(QStringLiteral("\u20acu"));
    const Snippet added = snippet(QStringLiteral("Mv"));
    QList<SnippetGroup> groups{group({capital, anyCase, digit, accented, euro})};
    for (const bool immediate : {true, false}) {
        StoreMatcher matcher = StoreMatcher::build(groups, settingsWith(immediate, QString()));
        QList<SnippetGroup> grown = groups;
        grown.first().snippets.append(added);
        ASSERT_TRUE(matcher.insertNew(grown, 0, grown.first().snippets.size() - 1, QString()));
        // A trigger that starts a word is always terminated; the others only without immediate
        // expansion.
        const QString end = QStringLiteral(" ");
        const QString symbolEnd = immediate ? QString() : end;
        const struct { QString typed; QString abbreviation; } cases[] = {
            {QStringLiteral("Qx"), capital.abbreviation},
            {QStringLiteral("qx"), QString()},
            {QStringLiteral("KW"), anyCase.abbreviation},
            {QStringLiteral("kW"), anyCase.abbreviation},
            {QStringLiteral("9z"), digit.abbreviation},
            {QStringLiteral("9Z"), digit.abbreviation},
            {QStringLiteral("e\u0301t"), accented.abbreviation},
            {QStringLiteral("E\u0301T"), accented.abbreviation},
            {QStringLiteral("mV"), added.abbreviation},
            {QStringLiteral("xw"), QString()},
        };
        for (const auto &c : cases) {
            const auto match = matcher.match(QStringLiteral(". ") + c.typed + end);
            EXPECT_EQ(match ? match->snippet.abbreviation : QString(), c.abbreviation)
                << c.typed.toStdString() << (immediate ? " immediate" : " terminated");
        }
        const auto symbol = matcher.match(QStringLiteral("a\u20acU") + symbolEnd);
        EXPECT_EQ(symbol ? symbol->snippet.abbreviation : QString(), euro.abbreviation) << immediate;
    }
}

TEST(StoreMatcherIndex, EmptyLibraryMatchesNothing)
{
    const StoreMatcher initial;
    EXPECT_EQ(initial.maxLength(), 0);
    EXPECT_TRUE(initial.immediate());
    EXPECT_FALSE(initial.match(QStringLiteral("\\sig")));

    const auto empty = StoreMatcher::build({group({})}, settingsWith(true, QString()));
    EXPECT_EQ(empty.maxLength(), 0);
    EXPECT_FALSE(empty.match(QStringLiteral("anything ")));
}

TEST(StoreMatcherIndex, TriggersUpToTheBufferLimit)
{
    // The engine keeps 64 characters: a 64-character trigger fits only without a terminator.
    const QString longest = QString(63, QLatin1Char('x'));
    const QString shorter = QString(62, QLatin1Char('y'));
    const QList<SnippetGroup> groups{group({snippet(longest), snippet(shorter)})};
    const QString slash = QStringLiteral("\\");

    const auto immediate = StoreMatcher::build(groups, settingsWith(true));
    EXPECT_EQ(immediate.maxLength(), 64);
    expectMatch(immediate, slash + longest, {longest, 64, "", slash + longest});

    const auto terminated = StoreMatcher::build(groups, settingsWith(false));
    expectMatch(terminated, (slash + longest + QStringLiteral(" ")).right(64), {});
    expectMatch(terminated, slash + shorter + QStringLiteral(" "), {shorter, 64, " ", slash + shorter});
}

} // namespace
