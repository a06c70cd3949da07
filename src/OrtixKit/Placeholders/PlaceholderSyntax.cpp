#include "Placeholders/PlaceholderSyntax.h"

#include "Text/GraphemeView.h"
#include "Keys/KeyStroke.h"
#include "Placeholders/MacroParser.h"
#include "Text/Text.h"

#include <QList>

#include <array>
#include <type_traits>

namespace PlaceholderSyntax {

namespace {

struct Keywords {
    QLatin1StringView cursor;
    QLatin1StringView clipboard;
    QLatin1StringView snippet;
    QLatin1StringView field;
    QLatin1StringView area;
    QLatin1StringView date;
};

constexpr Keywords italianKeywords{
    QLatin1StringView("cursore"), QLatin1StringView("appunti"), QLatin1StringView("ortix"),
    QLatin1StringView("campo"),   QLatin1StringView("area"),    QLatin1StringView("data"),
};

constexpr Keywords englishKeywords{
    QLatin1StringView("cursor"), QLatin1StringView("clipboard"), QLatin1StringView("snippet"),
    QLatin1StringView("field"),  QLatin1StringView("area"),      QLatin1StringView("date"),
};

const Keywords &keywords(Language language)
{
    return language == Language::it ? italianKeywords : englishKeywords;
}

constexpr std::array<char16_t, 4> modifierSymbols{u'\u2303', u'\u2325', u'\u21E7', u'\u2318'};

bool isModifierSymbol(const GraphemeView &characters, qsizetype i)
{
    for (const char16_t symbol : modifierSymbols) {
        if (characters.isChar(i, symbol))
            return true;
    }
    return false;
}

// What follows "keyword:" at the start of `text`, the keyword compared in lower case; nothing when
// the text does not start so or nothing follows.
std::optional<QString> restAfter(const GraphemeView &text, QLatin1StringView keyword)
{
    if (!text.isChar(keyword.size(), u':'))
        return std::nullopt;
    if (Text::lower(text.mid(0, keyword.size()).toString()) != keyword)
        return std::nullopt;
    const QString rest = text.viewFrom(keyword.size() + 1).toString();
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

struct ModifierWord {
    KeyStroke::Modifiers modifier;
    QLatin1StringView word;
};

// How the editor writes the modifiers of a key, in this order: the names Linux prints on the keys.
// The library keeps its own symbols, which the editor still reads.
constexpr std::array<ModifierWord, 4> modifierWords{{
    {KeyStroke::Modifiers::control, QLatin1StringView("ctrl")},
    {KeyStroke::Modifiers::option, QLatin1StringView("alt")},
    {KeyStroke::Modifiers::shift, QLatin1StringView("shift")},
    {KeyStroke::Modifiers::command, QLatin1StringView("super")},
}};

// Words for the Super key that people type here but the library's key text does not know.
bool isSuperWord(const QString &word)
{
    const QString lowered = Text::lower(word);
    return lowered == u"super" || lowered == u"meta";
}

// A key as typed in the editor ("super+shift+Invio") in the writing the library's key text reads
// ("cmd+shift+return"): Super and Meta become cmd, an Italian key name its canonical one. What
// is no key stays as it was, for KeyStroke::parse to refuse.
QString keyTextOf(const QString &typed)
{
    const auto canonicalKey = [](const QString &key) {
        return englishFromItalian().value(Text::lower(key), key);
    };
    const QStringList characters = Text::graphemes(typed);
    const qsizetype lastPlus = characters.lastIndexOf(QStringLiteral("+"));
    if (characters.size() < 2 || lastPlus < 0)
        return canonicalKey(typed);
    // A text ending in "++" names the plus key itself.
    const qsizetype separator = lastPlus == characters.size() - 1 && characters.at(lastPlus - 1) == u"+"
        ? lastPlus - 1 : lastPlus;
    QStringList words = characters.mid(0, separator).join(QString()).split(u'+');
    for (QString &word : words) {
        if (isSuperWord(word))
            word = QStringLiteral("cmd");
    }
    return words.join(u'+') + u'+' + canonicalKey(characters.mid(separator + 1).join(QString()));
}

std::optional<QString> keyMacro(const GraphemeView &text)
{
    qsizetype symbols = 0;
    while (symbols < text.size() && isModifierSymbol(text, symbols))
        ++symbols;
    const QString keyText = keyTextOf(text.viewFrom(symbols).toString());
    const std::optional<KeyStroke> stroke = KeyStroke::parse(text.mid(0, symbols).toString() + keyText);
    if (!stroke)
        return std::nullopt;
    return QStringLiteral("%key:") + stroke->storageName() + u'%';
}

QString braced(QLatin1StringView keyword, const QString &payload)
{
    return u'{' + keyword + u':' + payload + u'}';
}

QString fieldForm(QLatin1StringView keyword, const QString &name, const QString &defaultValue)
{
    return braced(keyword, defaultValue.isEmpty() ? name : name + u'=' + defaultValue);
}

// The display form of a placeholder token, or nothing for those shown in storage form.
std::optional<QString> displayForm(const MacroToken &token, Language language)
{
    const Keywords &words = keywords(language);
    return std::visit(
        [&](const auto &t) -> std::optional<QString> {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, MacroToken::Cursor>)
                return u'{' + words.cursor + u'}';
            else if constexpr (std::is_same_v<T, MacroToken::Clipboard>)
                return u'{' + words.clipboard + u'}';
            else if constexpr (std::is_same_v<T, MacroToken::Snippet>)
                return braced(words.snippet, t.abbreviation);
            else if constexpr (std::is_same_v<T, MacroToken::FillText>)
                return fieldForm(words.field, t.name, t.defaultValue);
            else if constexpr (std::is_same_v<T, MacroToken::FillArea>)
                return fieldForm(words.area, t.name, t.defaultValue);
            else if constexpr (std::is_same_v<T, MacroToken::Date>)
                return braced(words.date, t.format);
            else if constexpr (std::is_same_v<T, MacroToken::Key>)
                return u'{' + displayKeyName(t.key, language) + u'}';
            else
                return std::nullopt;
        },
        token.value);
}

// Keys come back in their canonical writing ("cmd+return" as "⌘return"), which is the same key.
bool sameToken(const MacroToken &original, const MacroToken &returned)
{
    if (original == returned)
        return true;
    const auto *a = original.as<MacroToken::Key>();
    const auto *b = returned.as<MacroToken::Key>();
    if (!a || !b)
        return false;
    const std::optional<KeyStroke> first = KeyStroke::parse(a->key);
    return first && first == KeyStroke::parse(b->key);
}

bool convertsBackTo(const QString &display, const MacroToken &token)
{
    const MacroTokens back = MacroParser::parse(toStorage(display));
    return back.size() == 1 && sameToken(token, back.front());
}

} // namespace

QString rawValue(Language language)
{
    return language == Language::it ? QStringLiteral("it") : QStringLiteral("en");
}

std::optional<Language> languageFromRawValue(const QString &rawValue)
{
    if (rawValue == u"it")
        return Language::it;
    if (rawValue == u"en")
        return Language::en;
    return std::nullopt;
}

const QHash<QString, QString> &italianKeyNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("return"), QStringLiteral("invio")},
        {QStringLiteral("space"), QStringLiteral("spazio")},
        {QStringLiteral("delete"), QStringLiteral("canc")},
        {QStringLiteral("up"), QStringLiteral("su")},
        {QStringLiteral("down"), QStringLiteral("gi\u00f9")},
        {QStringLiteral("left"), QStringLiteral("sinistra")},
        {QStringLiteral("right"), QStringLiteral("destra")},
        {QStringLiteral("home"), QStringLiteral("inizio")},
        {QStringLiteral("end"), QStringLiteral("fine")},
        {QStringLiteral("pageup"), QStringLiteral("pagsu")},
        {QStringLiteral("pagedown"), QStringLiteral("paggi\u00f9")},
    };
    return names;
}

const QHash<QString, QString> &englishFromItalian()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> reversed;
        for (auto it = italianKeyNames().constBegin(); it != italianKeyNames().constEnd(); ++it)
            reversed.insert(it.value(), it.key());
        // Keyboards without an accented u still reach these two.
        reversed.insert(QStringLiteral("giu"), QStringLiteral("down"));
        reversed.insert(QStringLiteral("paggiu"), QStringLiteral("pagedown"));
        return reversed;
    }();
    return names;
}

QString toDisplay(const QString &storage, Language language)
{
    // No placeholder and no brace to escape: the display text is the storage text.
    if (!storage.contains(u'%') && !storage.contains(u'{'))
        return storage;
    // The pieces of the display text, each marked as literal text (plain text, or a placeholder
    // kept in its storage form) or as a display placeholder.
    QString raw;
    QList<bool> literal;   // per code unit of `raw`
    const auto append = [&](const QString &piece, bool isLiteral) {
        raw += piece;
        literal.insert(literal.size(), piece.size(), isLiteral);
    };
    for (const MacroToken &token : MacroParser::parse(storage)) {
        if (const auto *text = token.as<MacroToken::Text>()) {
            append(text->text, true);
            continue;
        }
        const std::optional<QString> display = displayForm(token, language);
        if (display && convertsBackTo(*display, token))
            append(*display, false);
        else
            append(MacroParser::literal(token), true);
    }
    if (!raw.contains(u'{'))
        return raw;

    // A literal "{" that would read back as the start of a placeholder, or as the escape, is
    // written doubled. Other literal braces stay single, so code and prose with braces read as
    // typed. Should that ever not read back, every literal brace is doubled, which always does.
    const GraphemeView characters(raw);
    const qsizetype count = characters.size();
    QList<qsizetype> nextClose(count + 1, -1);
    for (qsizetype i = count - 1; i >= 0; --i)
        nextClose[i] = characters.isChar(i, u'}') ? i : nextClose[i + 1];
    QString sparing;
    QString doubled;
    sparing.reserve(raw.size() + 8);
    doubled.reserve(raw.size() + 8);
    qsizetype offset = 0;   // of character i in `raw`
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView character = characters.mid(i, i + 1).view();
        if (characters.isChar(i, u'{') && literal.at(offset)) {
            doubled += u'{';
            const bool escape = (i + 1 < count && characters.isChar(i + 1, u'{'))
                || (nextClose[i + 1] >= 0 && macro(characters.mid(i + 1, nextClose[i + 1]).toString()));
            if (escape)
                sparing += u'{';
        }
        sparing += character;
        doubled += character;
        offset += character.size();
    }
    return toStorage(sparing) == toStorage(doubled) ? sparing : doubled;
}

QString toStorage(const QString &display)
{
    // Only braces convert: a text without one is stored as it reads, which spares a long snippet
    // a walk over its clusters on every key typed in it.
    if (!display.contains(u'{'))
        return display;
    const GraphemeView characters(display);
    const qsizetype count = characters.size();
    // The first "}" at or after each character, found in one pass so that a text full of "{"
    // is not searched again for each of them.
    QList<qsizetype> nextClose(count + 1, -1);
    for (qsizetype i = count - 1; i >= 0; --i)
        nextClose[i] = characters.isChar(i, u'}') ? i : nextClose[i + 1];

    QString out;
    out.reserve(display.size());
    qsizetype copiedUpTo = 0;
    qsizetype i = 0;
    while (i < count) {
        if (!characters.isChar(i, u'{')) {
            ++i;
            continue;
        }
        // "{{" is a literal "{", never the start of a placeholder.
        if (i + 1 < count && characters.isChar(i + 1, u'{')) {
            out += characters.mid(copiedUpTo, i + 1).view();
            i += 2;
            copiedUpTo = i;
            continue;
        }
        const qsizetype close = nextClose[i + 1];
        std::optional<QString> storage;
        if (close >= 0)
            storage = macro(characters.mid(i + 1, close).toString());
        if (!storage) {
            ++i;
            continue;
        }
        out += characters.mid(copiedUpTo, i).view();
        out += *storage;
        i = close + 1;
        copiedUpTo = i;
    }
    out += characters.mid(copiedUpTo).view();
    return out;
}

QString displayKeyName(const QString &keyText, Language language)
{
    const std::optional<KeyStroke> stroke = KeyStroke::parse(keyText);
    if (!stroke)
        return keyText;
    QString name = stroke->name;
    if (language == Language::it)
        name = italianKeyNames().value(name, name);
    QStringList words;
    for (const ModifierWord &entry : modifierWords) {
        if (stroke->modifiers.contains(entry.modifier))
            words.append(entry.word);
    }
    words.append(name);
    return words.join(u'+');
}

std::optional<QString> macro(const QString &placeholder)
{
    const QString trimmed = Text::trimmed(placeholder);
    if (trimmed.isEmpty() || trimmed.contains(u'\n'))
        return std::nullopt;
    const GraphemeView text(trimmed);
    const QString lowered = Text::lower(trimmed);

    for (const QLatin1StringView keyword : {italianKeywords.date, englishKeywords.date}) {
        if (const std::optional<QString> rest = restAfter(text, keyword))
            return QStringLiteral("%date:") + *rest + u'%';
    }
    if (lowered == italianKeywords.cursor || lowered == englishKeywords.cursor)
        return QStringLiteral("%|");
    if (lowered == italianKeywords.clipboard || lowered == englishKeywords.clipboard)
        return QStringLiteral("%clipboard");
    for (const QLatin1StringView keyword : {italianKeywords.snippet, englishKeywords.snippet}) {
        if (const std::optional<QString> rest = restAfter(text, keyword))
            return QStringLiteral("%snippet:") + *rest + u'%';
    }
    for (const QLatin1StringView keyword : {italianKeywords.field, englishKeywords.field}) {
        if (const std::optional<QString> rest = restAfter(text, keyword))
            return fill(QStringLiteral("filltext"), *rest);
    }
    if (const std::optional<QString> rest = restAfter(text, englishKeywords.area))
        return fill(QStringLiteral("fillarea"), *rest);
    return keyMacro(text);
}

QString fill(const QString &keyword, const QString &body)
{
    const GraphemeView characters(body);
    qsizetype first = 0;
    while (first < characters.size() && characters.isChar(first, u'='))
        ++first;
    const qsizetype separator = characters.indexOf(QLatin1StringView("="), first);
    const QString name = Text::trimmed(
        (separator < 0 ? characters.mid(first) : characters.mid(first, separator)).toString());
    const QString defaultValue = separator < 0 ? QString() : characters.viewFrom(separator + 1).toString();

    QString out = u'%' + keyword + QStringLiteral(":name=") + name;
    if (!defaultValue.isEmpty())
        out += QStringLiteral(":default=") + defaultValue;
    return out + u'%';
}

} // namespace PlaceholderSyntax
