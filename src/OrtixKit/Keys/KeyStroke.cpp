#include "Keys/KeyStroke.h"

#include "Text/Text.h"

#include <QHashFunctions>

#include <array>

#include <unicode/uchar.h>

namespace {

struct ModifierSymbol {
    KeyStroke::Modifiers modifier;
    QStringView symbol;
};

// In the order symbols are written.
constexpr std::array<ModifierSymbol, 4> modifierSymbols{{
    {KeyStroke::Modifiers::control, u"\u2303"},
    {KeyStroke::Modifiers::option, u"\u2325"},
    {KeyStroke::Modifiers::shift, u"\u21E7"},
    {KeyStroke::Modifiers::command, u"\u2318"},
}};

const QString plus = QStringLiteral("+");
const QString hash = QStringLiteral("#");

std::optional<KeyStroke::Modifiers> modifierForSymbol(const QString &character)
{
    for (const ModifierSymbol &entry : modifierSymbols) {
        if (character == entry.symbol)
            return entry.modifier;
    }
    return std::nullopt;
}

std::optional<KeyStroke::Modifiers> modifierForWord(const QString &word)
{
    const QString lowered = Text::lower(word);
    if (lowered == u"cmd" || lowered == u"command")
        return KeyStroke::Modifiers::command;
    if (lowered == u"ctrl" || lowered == u"control")
        return KeyStroke::Modifiers::control;
    if (lowered == u"alt" || lowered == u"opt" || lowered == u"option")
        return KeyStroke::Modifiers::option;
    if (lowered == u"shift")
        return KeyStroke::Modifiers::shift;
    return std::nullopt;
}

// Decimal digits, optionally led by "+". A "-" sign reads only with the value zero: stored key
// texts such as "x#-0" have always meant key 0 and must keep doing so.
std::optional<quint16> keyCodeFromDecimal(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'+')) {
        text = text.mid(1);
    } else if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 0xFFFF)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<quint16>(value);
}

// Index of the last character that is "#" alone, when it is not the first character; -1 otherwise.
qsizetype lastCodeSeparator(const QStringList &characters)
{
    const qsizetype index = characters.lastIndexOf(hash);
    return index > 0 ? index : -1;
}

QString joined(const QStringList &characters, qsizetype from, qsizetype count = -1)
{
    return characters.mid(from, count).join(QString());
}

QString nameWithCode(const QString &character, quint16 keyCode)
{
    return character + hash + QString::number(keyCode);
}

bool isBlankOrInvisible(const QString &character)
{
    const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : character.at(0).unicode();
    if (u_isUWhiteSpace(static_cast<UChar32>(first)))
        return true;
    for (const char32_t codePoint : character.toUcs4()) {
        const int8_t category = u_charType(static_cast<UChar32>(codePoint));
        if (category == U_CONTROL_CHAR || category == U_FORMAT_CHAR)
            return true;
    }
    return false;
}

} // namespace

QString KeyStroke::Modifiers::symbols() const
{
    QString out;
    for (const ModifierSymbol &entry : modifierSymbols) {
        if (contains(entry.modifier))
            out += entry.symbol;
    }
    return out;
}

QString KeyStroke::storageName() const
{
    return modifiers.symbols() + name;
}

QString KeyStroke::displayName() const
{
    const QStringList characters = Text::graphemes(name);
    const qsizetype separator = lastCodeSeparator(characters);
    return separator < 0 ? name : joined(characters, 0, separator);
}

const QList<KeyStroke::NamedKey> &KeyStroke::namedKeys()
{
    // "delete" is the forward-delete key; the key that erases backwards is "backspace". "enter" is
    // the main Return key: the keypad Enter (76) has no name.
    static const QList<NamedKey> keys{
        {{QStringLiteral("tab")}, 48},
        {{QStringLiteral("return"), QStringLiteral("enter")}, 36},
        {{QStringLiteral("esc"), QStringLiteral("escape")}, 53},
        {{QStringLiteral("space")}, 49},
        {{QStringLiteral("backspace")}, 51},
        {{QStringLiteral("delete"), QStringLiteral("forwarddelete")}, 117},
        {{QStringLiteral("up")}, 126},
        {{QStringLiteral("down")}, 125},
        {{QStringLiteral("left")}, 123},
        {{QStringLiteral("right")}, 124},
        {{QStringLiteral("home")}, 115},
        {{QStringLiteral("end")}, 119},
        {{QStringLiteral("pageup")}, 116},
        {{QStringLiteral("pagedown")}, 121},
        {{QStringLiteral("f1")}, 122},
        {{QStringLiteral("f2")}, 120},
        {{QStringLiteral("f3")}, 99},
        {{QStringLiteral("f4")}, 118},
        {{QStringLiteral("f5")}, 96},
        {{QStringLiteral("f6")}, 97},
        {{QStringLiteral("f7")}, 98},
        {{QStringLiteral("f8")}, 100},
        {{QStringLiteral("f9")}, 101},
        {{QStringLiteral("f10")}, 109},
        {{QStringLiteral("f11")}, 103},
        {{QStringLiteral("f12")}, 111},
    };
    return keys;
}

const QHash<QString, quint16> &KeyStroke::characterKeys()
{
    // Only what the keys type unshifted: "A", "+" or "?" are not keys of their own.
    static const QHash<QString, quint16> keys{
        {QStringLiteral("a"), 0},   {QStringLiteral("s"), 1},   {QStringLiteral("d"), 2},
        {QStringLiteral("f"), 3},   {QStringLiteral("h"), 4},   {QStringLiteral("g"), 5},
        {QStringLiteral("z"), 6},   {QStringLiteral("x"), 7},   {QStringLiteral("c"), 8},
        {QStringLiteral("v"), 9},   {QStringLiteral("b"), 11},  {QStringLiteral("q"), 12},
        {QStringLiteral("w"), 13},  {QStringLiteral("e"), 14},  {QStringLiteral("r"), 15},
        {QStringLiteral("y"), 16},  {QStringLiteral("t"), 17},  {QStringLiteral("1"), 18},
        {QStringLiteral("2"), 19},  {QStringLiteral("3"), 20},  {QStringLiteral("4"), 21},
        {QStringLiteral("6"), 22},  {QStringLiteral("5"), 23},  {QStringLiteral("="), 24},
        {QStringLiteral("9"), 25},  {QStringLiteral("7"), 26},  {QStringLiteral("-"), 27},
        {QStringLiteral("8"), 28},  {QStringLiteral("0"), 29},  {QStringLiteral("]"), 30},
        {QStringLiteral("o"), 31},  {QStringLiteral("u"), 32},  {QStringLiteral("["), 33},
        {QStringLiteral("i"), 34},  {QStringLiteral("p"), 35},  {QStringLiteral("l"), 37},
        {QStringLiteral("j"), 38},  {QStringLiteral("'"), 39},  {QStringLiteral("k"), 40},
        {QStringLiteral(";"), 41},  {QStringLiteral("\\"), 42}, {QStringLiteral(","), 43},
        {QStringLiteral("/"), 44},  {QStringLiteral("n"), 45},  {QStringLiteral("m"), 46},
        {QStringLiteral("."), 47},  {QStringLiteral("`"), 50},
    };
    return keys;
}

std::optional<KeyStroke> KeyStroke::parse(const QString &text)
{
    // Characters are grapheme clusters throughout, so that "+", "#" or a modifier symbol carrying
    // a combining mark is not mistaken for the bare sign.
    QStringList characters = Text::graphemes(Text::trimmed(text));
    if (characters.isEmpty())
        return std::nullopt;

    // A symbol that is the last character is kept as the key text: "⌘" alone names no key rather
    // than an empty one.
    Modifiers modifiers;
    qsizetype start = 0;
    while (characters.size() - start >= 2) {
        const std::optional<Modifiers> modifier = modifierForSymbol(characters.at(start));
        if (!modifier)
            break;
        modifiers.insert(*modifier);
        ++start;
    }
    characters = characters.mid(start);

    QStringList keyText = characters;
    if (characters.size() >= 2 && characters.contains(plus)) {
        QList<QStringList> pieces{QStringList()};
        for (const QString &character : std::as_const(characters)) {
            if (character == plus)
                pieces.append(QStringList());
            else
                pieces.last().append(character);
        }
        keyText = pieces.takeLast();
        // A text ending in "++" names the plus key itself.
        if (keyText.isEmpty() && pieces.last().isEmpty()) {
            pieces.removeLast();
            keyText = QStringList{plus};
        }
        for (const QStringList &word : std::as_const(pieces)) {
            const std::optional<Modifiers> modifier = modifierForWord(word.join(QString()));
            if (!modifier)
                return std::nullopt;
            modifiers.insert(*modifier);
        }
    }

    const qsizetype separator = lastCodeSeparator(keyText);
    if (separator > 0) {
        const std::optional<quint16> code = keyCodeFromDecimal(joined(keyText, separator + 1));
        if (code)
            return KeyStroke{*code, modifiers, nameWithCode(Text::lower(joined(keyText, 0, separator)), *code)};
    }

    const QString lowered = Text::lower(keyText.join(QString()));
    for (const NamedKey &key : namedKeys()) {
        if (key.names.contains(lowered))
            return KeyStroke{key.keyCode, modifiers, key.names.first()};
    }
    const auto character = characterKeys().constFind(lowered);
    if (character != characterKeys().constEnd())
        return KeyStroke{character.value(), modifiers, lowered};
    return std::nullopt;
}

std::optional<KeyStroke> KeyStroke::recorded(quint16 keyCode, Modifiers modifiers,
                                             const std::optional<QString> &characters)
{
    for (const NamedKey &key : namedKeys()) {
        if (key.keyCode == keyCode)
            return KeyStroke{keyCode, modifiers, key.names.first()};
    }
    if (!characters)
        return std::nullopt;
    const QString character = Text::left(Text::lower(*characters), 1);
    if (character.isEmpty() || isBlankOrInvisible(character))
        return std::nullopt;
    const auto known = characterKeys().constFind(character);
    if (known != characterKeys().constEnd() && known.value() == keyCode)
        return KeyStroke{keyCode, modifiers, character};
    return KeyStroke{keyCode, modifiers, nameWithCode(character, keyCode)};
}

size_t qHash(KeyStroke::Modifiers modifiers, size_t seed) noexcept
{
    return qHash(modifiers.rawValue, seed);
}

size_t qHash(const KeyStroke &stroke, size_t seed) noexcept
{
    return qHashMulti(seed, stroke.keyCode, stroke.modifiers, stroke.name);
}
