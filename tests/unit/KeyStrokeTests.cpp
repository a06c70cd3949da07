#include "Keys/KeyStroke.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Modifiers = KeyStroke::Modifiers;
constexpr Modifiers none;
constexpr Modifiers control = Modifiers::control;
constexpr Modifiers option = Modifiers::option;
constexpr Modifiers shift = Modifiers::shift;
constexpr Modifiers command = Modifiers::command;

std::string describe(const std::optional<KeyStroke> &stroke)
{
    if (!stroke)
        return "nothing";
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(stroke->modifiers.rawValue)
        .arg(stroke->keyCode)
        .arg(stroke->name)
        .toStdString();
}

struct ParseCase {
    QString text;
    std::optional<KeyStroke> expected;
};

void expectParses(const std::initializer_list<ParseCase> &cases)
{
    for (const ParseCase &c : cases) {
        const std::optional<KeyStroke> parsed = KeyStroke::parse(c.text);
        EXPECT_EQ(parsed, c.expected) << "text '" << c.text.toStdString() << "' gave " << describe(parsed);
    }
}

TEST(KeyStrokeParse, NamedAndCharacterKeys)
{
    expectParses({
        {QStringLiteral("tab"), KeyStroke{48, none, QStringLiteral("tab")}},
        {QStringLiteral("Return"), KeyStroke{36, none, QStringLiteral("return")}},
        {QStringLiteral("enter"), KeyStroke{36, none, QStringLiteral("return")}},
        {QStringLiteral("ESC"), KeyStroke{53, none, QStringLiteral("esc")}},
        {QStringLiteral("escape"), KeyStroke{53, none, QStringLiteral("esc")}},
        {QStringLiteral("F5"), KeyStroke{96, none, QStringLiteral("f5")}},
        {QStringLiteral("f12"), KeyStroke{111, none, QStringLiteral("f12")}},
        {QStringLiteral("backspace"), KeyStroke{51, none, QStringLiteral("backspace")}},
        {QStringLiteral("ForwardDelete"), KeyStroke{117, none, QStringLiteral("delete")}},
        {QStringLiteral("="), KeyStroke{24, none, QStringLiteral("=")}},
        {QStringLiteral("`"), KeyStroke{50, none, QStringLiteral("`")}},
        {QStringLiteral("\\"), KeyStroke{42, none, QStringLiteral("\\")}},
        // The case of a letter never adds Shift.
        {QStringLiteral("A"), KeyStroke{0, none, QStringLiteral("a")}},
        // Full lower-case mapping: the Kelvin sign lowers to "k", the dotted capital I to i plus a
        // combining dot, which is no key.
        {QStringLiteral("\u212A"), KeyStroke{40, none, QStringLiteral("k")}},
        {QStringLiteral("I"), KeyStroke{34, none, QStringLiteral("i")}},
        {QStringLiteral("\u0130"), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("?"), std::nullopt},
        {QStringLiteral("ab"), std::nullopt},
        {QStringLiteral("enter2"), std::nullopt},
    });
}

TEST(KeyStrokeParse, BlanksAreTrimmedButLineBreaksAreNot)
{
    expectParses({
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral(" \t\u00A0\u3000"), std::nullopt},
        {QStringLiteral(" \u2318V "), KeyStroke{9, command, QStringLiteral("v")}},
        {QStringLiteral("\ttab\u2003"), KeyStroke{48, none, QStringLiteral("tab")}},
        {QStringLiteral("tab\n"), std::nullopt},
        {QStringLiteral("\na"), std::nullopt},
    });
}

TEST(KeyStrokeParse, ModifierSymbolsOnlyAtTheStart)
{
    expectParses({
        {QStringLiteral("\u2318\u21E7k"), KeyStroke{40, command | shift, QStringLiteral("k")}},
        {QStringLiteral("\u2325\u2303a"), KeyStroke{0, control | option, QStringLiteral("a")}},
        {QStringLiteral("\u2318a"), KeyStroke{0, command, QStringLiteral("a")}},
        {QStringLiteral("\u2318\u2318a"), KeyStroke{0, command, QStringLiteral("a")}},
        // A lone symbol is the key text, and no key.
        {QStringLiteral("\u2318"), std::nullopt},
        {QStringLiteral("\u2318\u2318"), std::nullopt},
        {QStringLiteral("\u2318+"), std::nullopt},
        {QStringLiteral("a\u2318"), std::nullopt},
        // A symbol carrying a combining mark is another character.
        {QStringLiteral("\u2318\u0301a"), std::nullopt},
    });
}

TEST(KeyStrokeParse, ModifierWords)
{
    expectParses({
        {QStringLiteral("cmd+shift+K"), KeyStroke{40, command | shift, QStringLiteral("k")}},
        {QStringLiteral("CTRL+Alt+Delete"), KeyStroke{117, control | option, QStringLiteral("delete")}},
        {QStringLiteral("Command+Control+Option+Shift+z"),
         KeyStroke{6, control | option | shift | command, QStringLiteral("z")}},
        {QStringLiteral("opt+f1"), KeyStroke{122, option, QStringLiteral("f1")}},
        {QStringLiteral("shift+tab"), KeyStroke{48, shift, QStringLiteral("tab")}},
        {QStringLiteral("shift+shift+tab"), KeyStroke{48, shift, QStringLiteral("tab")}},
        // Symbols first, words after: both count.
        {QStringLiteral("\u21E7cmd+a"), KeyStroke{0, shift | command, QStringLiteral("a")}},
        {QStringLiteral("shift+\u2318a"), std::nullopt},
        {QStringLiteral("cmd+x#7"), KeyStroke{7, command, QStringLiteral("x#7")}},
        {QStringLiteral("cmd+"), std::nullopt},
        {QStringLiteral("cmd++"), std::nullopt},
        {QStringLiteral("++"), std::nullopt},
        {QStringLiteral("+a"), std::nullopt},
        {QStringLiteral("cmd++a"), std::nullopt},
        {QStringLiteral("hyper+a"), std::nullopt},
        {QStringLiteral("cmd +a"), std::nullopt},
        // "+" with a combining mark does not split.
        {QStringLiteral("cmd+\u0301a"), std::nullopt},
    });
}

TEST(KeyStrokeParse, ExplicitKeyCode)
{
    expectParses({
        {QStringLiteral("x#7"), KeyStroke{7, none, QStringLiteral("x#7")}},
        {QStringLiteral("X#007"), KeyStroke{7, none, QStringLiteral("x#7")}},
        {QStringLiteral("x#-0"), KeyStroke{0, none, QStringLiteral("x#0")}},
        {QStringLiteral("x#65535"), KeyStroke{65535, none, QStringLiteral("x#65535")}},
        {QStringLiteral("x#0000000000000000000012"), KeyStroke{12, none, QStringLiteral("x#12")}},
        {QStringLiteral("\u00E9#14"), KeyStroke{14, none, QStringLiteral("\u00E9#14")}},
        {QStringLiteral("\u00C9#14"), KeyStroke{14, none, QStringLiteral("\u00E9#14")}},
        {QStringLiteral("E\u0301#14"), KeyStroke{14, none, QStringLiteral("e\u0301#14")}},
        {QStringLiteral("a#b#5"), KeyStroke{5, none, QStringLiteral("a#b#5")}},
        {QStringLiteral("##20"), KeyStroke{20, none, QStringLiteral("##20")}},
        {QStringLiteral("tab#9"), KeyStroke{9, none, QStringLiteral("tab#9")}},
        // Without a readable code the whole text is looked up as a name, and is none.
        {QStringLiteral("a#"), std::nullopt},
        {QStringLiteral("#12"), std::nullopt},
        {QStringLiteral("x#70000"), std::nullopt},
        {QStringLiteral("x#65536"), std::nullopt},
        {QStringLiteral("x#-7"), std::nullopt},
        // A "+" splits modifier words before any code is read, so a signed code never arrives.
        {QStringLiteral("x#+7"), std::nullopt},
        {QStringLiteral("cmd+x#+7"), std::nullopt},
        {QStringLiteral("x#7a"), std::nullopt},
        {QStringLiteral("x# 7"), std::nullopt},
        {QStringLiteral("x#\u0667"), std::nullopt},   // Arabic-Indic digit seven
        {QStringLiteral("x#\u03017"), std::nullopt},  // the "#" carries a combining mark
    });
}

TEST(KeyStrokeText, StorageAndDisplayNames)
{
    struct Case { KeyStroke stroke; QString storage; QString display; } cases[] = {
        {{9, command | shift, QStringLiteral("v")}, QStringLiteral("\u21E7\u2318v"), QStringLiteral("v")},
        {{48, none, QStringLiteral("tab")}, QStringLiteral("tab"), QStringLiteral("tab")},
        {{14, option, QStringLiteral("\u00E9#14")}, QStringLiteral("\u2325\u00E9#14"), QStringLiteral("\u00E9")},
        {{5, none, QStringLiteral("a#b#5")}, QStringLiteral("a#b#5"), QStringLiteral("a#b")},
        {{20, none, QStringLiteral("##20")}, QStringLiteral("##20"), QStringLiteral("#")},
        {{0, none, QStringLiteral("#")}, QStringLiteral("#"), QStringLiteral("#")},
        {{0, none, QStringLiteral("#12")}, QStringLiteral("#12"), QStringLiteral("#12")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.stroke.storageName(), c.storage) << c.stroke.name.toStdString();
        EXPECT_EQ(c.stroke.displayName(), c.display) << c.stroke.name.toStdString();
    }
}

TEST(KeyStrokeModifiers, SymbolsInFixedOrderIgnoringUnknownBits)
{
    EXPECT_EQ((command | control).symbols(), QStringLiteral("\u2303\u2318"));
    EXPECT_EQ((shift | option | command | control).symbols(), QStringLiteral("\u2303\u2325\u21E7\u2318"));
    EXPECT_EQ(none.symbols(), QString());
    EXPECT_EQ(Modifiers(16 | 8).symbols(), QStringLiteral("\u2318"));
    EXPECT_EQ(Modifiers(64).symbols(), QString());
}

TEST(KeyStrokeModifiers, SetOperations)
{
    Modifiers set = command;
    set.insert(shift);
    set |= shift;
    EXPECT_EQ(set.rawValue, 12);
    EXPECT_TRUE(set.contains(command));
    EXPECT_TRUE(set.contains(command | shift));
    EXPECT_FALSE(set.contains(command | control));
    EXPECT_EQ(set & (shift | option), shift);
    EXPECT_EQ(set ^ command, shift);
    EXPECT_EQ(set - shift, command);
    set.remove(command);
    EXPECT_EQ(set, shift);
    EXPECT_TRUE(none.isEmpty());
    // Unknown bits take part in equality: the raw value is kept as given.
    EXPECT_NE(Modifiers(16 | 8), command);

    const QSet<KeyStroke> strokes{{9, command, QStringLiteral("v")}, {9, command, QStringLiteral("v")},
                                  {9, shift, QStringLiteral("v")}};
    EXPECT_EQ(strokes.size(), 2);
}

TEST(KeyStrokeTables, Contents)
{
    EXPECT_EQ(KeyStroke::namedKeys().size(), 26);
    EXPECT_EQ(KeyStroke::characterKeys().size(), 47);
    for (auto it = KeyStroke::characterKeys().begin(); it != KeyStroke::characterKeys().end(); ++it) {
        const std::optional<KeyStroke> parsed = KeyStroke::parse(it.key());
        EXPECT_EQ(parsed, (KeyStroke{it.value(), none, it.key()})) << it.key().toStdString();
    }
    for (const KeyStroke::NamedKey &key : KeyStroke::namedKeys()) {
        for (const QString &name : key.names)
            EXPECT_EQ(KeyStroke::parse(name), (KeyStroke{key.keyCode, none, key.names.first()})) << name.toStdString();
    }
}

struct RecordCase {
    quint16 keyCode;
    Modifiers modifiers;
    std::optional<QString> characters;
    std::optional<KeyStroke> expected;
};

TEST(KeyStrokeRecorded, NamesTheKey)
{
    const RecordCase cases[] = {
        // Named keys ignore what they typed.
        {96, none, QStringLiteral("x"), KeyStroke{96, none, QStringLiteral("f5")}},
        {96, command, std::nullopt, KeyStroke{96, command, QStringLiteral("f5")}},
        {36, shift, QStringLiteral("\r"), KeyStroke{36, shift, QStringLiteral("return")}},
        {117, none, QString(), KeyStroke{117, none, QStringLiteral("delete")}},
        {0, none, QStringLiteral("A"), KeyStroke{0, none, QStringLiteral("a")}},
        {9, command | shift, QStringLiteral("v"), KeyStroke{9, command | shift, QStringLiteral("v")}},
        // A character of another layout, or on another key, keeps its key code in the name.
        {14, none, QStringLiteral("\u00E9"), KeyStroke{14, none, QStringLiteral("\u00E9#14")}},
        {6, none, QStringLiteral("y"), KeyStroke{6, none, QStringLiteral("y#6")}},
        {14, none, QStringLiteral("E\u0301x"), KeyStroke{14, none, QStringLiteral("e\u0301#14")}},
        {34, none, QStringLiteral("\u0130"), KeyStroke{34, none, QStringLiteral("i\u0307#34")}},
        {20, shift, QStringLiteral("#"), KeyStroke{20, shift, QStringLiteral("##20")}},
        {24, shift, QStringLiteral("+"), KeyStroke{24, shift, QStringLiteral("+#24")}},
        // Nothing to name.
        {8, none, std::nullopt, std::nullopt},
        {8, none, QString(), std::nullopt},
        {8, none, QStringLiteral(" "), std::nullopt},
        {8, none, QStringLiteral("\u00A0"), std::nullopt},
        {8, none, QStringLiteral("\n"), std::nullopt},
        {8, none, QStringLiteral("\u0003"), std::nullopt},
        {8, none, QStringLiteral("\u200B"), std::nullopt},   // zero-width space, a format character
        {8, none, QStringLiteral("\u00AD"), std::nullopt},   // soft hyphen, a format character
    };
    for (const RecordCase &c : cases) {
        const std::optional<KeyStroke> stroke = KeyStroke::recorded(c.keyCode, c.modifiers, c.characters);
        EXPECT_EQ(stroke, c.expected) << c.keyCode << " '" << c.characters.value_or(QStringLiteral("nil")).toStdString()
                                      << "' gave " << describe(stroke);
    }
}

TEST(KeyStrokeRecorded, StorageTextReadsBack)
{
    const RecordCase cases[] = {
        {96, command, std::nullopt, std::nullopt},
        {0, control | option | shift | command, QStringLiteral("a"), std::nullopt},
        {14, option, QStringLiteral("\u00E9"), std::nullopt},
        {14, none, QStringLiteral("E\u0301"), std::nullopt},
        {20, shift, QStringLiteral("#"), std::nullopt},
        {49, none, QStringLiteral(" "), std::nullopt},
        {50, shift, QStringLiteral("\U0001F600"), std::nullopt},
    };
    for (const RecordCase &c : cases) {
        const std::optional<KeyStroke> stroke = KeyStroke::recorded(c.keyCode, c.modifiers, c.characters);
        ASSERT_TRUE(stroke.has_value()) << c.keyCode;
        EXPECT_EQ(KeyStroke::parse(stroke->storageName()), stroke) << stroke->storageName().toStdString();
    }
    // The one known gap: a key that types "+" is written with a "+" that reads as a separator.
    const std::optional<KeyStroke> plus = KeyStroke::recorded(24, shift, QStringLiteral("+"));
    ASSERT_TRUE(plus.has_value());
    EXPECT_EQ(plus->storageName(), QStringLiteral("\u21E7+#24"));
    EXPECT_EQ(KeyStroke::parse(plus->storageName()), std::nullopt);
}

} // namespace
