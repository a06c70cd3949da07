#include "Placeholders/MacroParser.h"

#include "Placeholders/DateMacro.h"
#include "Text/GraphemeView.h"
#include "Text/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace MacroParser {

namespace {

const auto cursorMarker = QLatin1StringView("%|");
const auto clipboardMarker = QLatin1StringView("%clipboard");
const auto fillPartEndMarker = QLatin1StringView("%fillpartend%");

// The delimited placeholders, in the order in which they are tried.
const std::array<QLatin1StringView, 7> delimitedKeywords = {
    QLatin1StringView("filltext"), QLatin1StringView("fillarea"), QLatin1StringView("fillpopup"),
    QLatin1StringView("fillpart"), QLatin1StringView("snippet"),  QLatin1StringView("key"),
    QLatin1StringView("date"),
};

const auto defaultPrefix = QLatin1StringView("default=");
const auto defaultSeparator = QLatin1StringView(":default=");
const auto namePrefix = QLatin1StringView("name=");
const auto widthPrefix = QLatin1StringView("width=");
const auto heightPrefix = QLatin1StringView("height=");

struct Consumed {
    MacroToken token;
    qsizetype length = 0;   // in characters, from the opening "%"
};

// The body of a fill placeholder: its name, its options in order and its default value.
struct FillBody {
    QString name;
    QStringList options;
    QString defaultValue;
};

FillBody readFillBody(const GraphemeView &body)
{
    FillBody fill;
    GraphemeView head = body.mid(0, 0);
    if (body.startsWith(defaultPrefix)) {
        fill.defaultValue = body.viewFrom(defaultPrefix.size()).toString();
    } else if (const qsizetype at = body.indexOf(defaultSeparator); at >= 0) {
        fill.defaultValue = body.viewFrom(at + defaultSeparator.size()).toString();
        head = body.mid(0, at);
    } else {
        head = body;
    }

    qsizetype partStart = 0;
    for (qsizetype i = 0; i <= head.size(); ++i) {
        if (i < head.size() && !head.isChar(i, u':'))
            continue;
        const GraphemeView part = head.mid(partStart, i);
        partStart = i + 1;
        if (part.startsWith(namePrefix))
            fill.name = part.viewFrom(namePrefix.size()).toString();
        else if (!part.isEmpty() && !part.startsWith(widthPrefix) && !part.startsWith(heightPrefix))
            fill.options.append(part.toString());
    }
    return fill;
}

std::optional<MacroToken> makeToken(QLatin1StringView keyword, const GraphemeView &body)
{
    if (keyword == QLatin1StringView("snippet"))
        return MacroToken::Snippet{body.toString()};
    if (keyword == QLatin1StringView("key"))
        return MacroToken::Key{Text::lower(body.toString())};
    if (keyword == QLatin1StringView("date"))
        return MacroToken::Date{body.toString()};

    FillBody fill = readFillBody(body);
    if (keyword == QLatin1StringView("filltext"))
        return MacroToken::FillText{std::move(fill.name), std::move(fill.defaultValue)};
    if (keyword == QLatin1StringView("fillarea"))
        return MacroToken::FillArea{std::move(fill.name), std::move(fill.defaultValue)};
    if (keyword == QLatin1StringView("fillpopup"))
        return MacroToken::FillPopup{std::move(fill.name), std::move(fill.options),
                                     std::move(fill.defaultValue)};
    if (keyword == QLatin1StringView("fillpart"))
        return MacroToken::FillPartStart{std::move(fill.name),
                                         Text::lower(fill.defaultValue) != QLatin1StringView("no")};
    return std::nullopt;
}

// `rest` starts at a "%". The first keyword whose opener matches decides: without a closing "%"
// after its opener nothing is a delimited placeholder here, and the other keywords are not tried.
std::optional<Consumed> parseDelimitedMacro(const GraphemeView &rest)
{
    for (const QLatin1StringView keyword : delimitedKeywords) {
        if (!rest.isChar(0, u'%') || !rest.matchesAt(1, keyword) || !rest.isChar(1 + keyword.size(), u':'))
            continue;
        const qsizetype bodyStart = keyword.size() + 2;
        const qsizetype close = rest.indexOf(QLatin1StringView("%"), bodyStart);
        if (close < 0)
            return std::nullopt;
        std::optional<MacroToken> token = makeToken(keyword, rest.mid(bodyStart, close));
        if (!token)
            return std::nullopt;
        return Consumed{std::move(*token), close + 1};
    }
    return std::nullopt;
}

std::optional<Consumed> parsePlaceholder(const GraphemeView &rest)
{
    if (rest.startsWith(cursorMarker))
        return Consumed{MacroToken::Cursor{}, cursorMarker.size()};
    if (rest.startsWith(clipboardMarker))
        return Consumed{MacroToken::Clipboard{}, clipboardMarker.size()};
    if (rest.startsWith(fillPartEndMarker))
        return Consumed{MacroToken::FillPartEnd{}, fillPartEndMarker.size()};
    if (std::optional<Consumed> delimited = parseDelimitedMacro(rest))
        return delimited;
    if (const auto shift = DateMacro::percentDateShift(rest.view()))
        return Consumed{MacroToken::DateShift{shift->amount, shift->unit}, shift->consumed};
    if (const auto code = DateMacro::percentDateCode(rest.view()))
        return Consumed{MacroToken::PercentDate{code->code}, code->consumed};
    return std::nullopt;
}

} // namespace

MacroTokens parse(const QString &content)
{
    MacroTokens tokens;
    // Every placeholder starts with "%": a text without one is a single run of text, found without
    // reading a long snippet cluster by cluster.
    if (!content.contains(u'%')) {
        if (!content.isEmpty())
            tokens.append(MacroToken::Text{content});
        return tokens;
    }
    const GraphemeView characters(content);
    // The pending text is always one run of whole characters, kept as where it began.
    qsizetype pendingStart = 0;
    qsizetype i = 0;
    while (i < characters.size()) {
        std::optional<Consumed> placeholder;
        if (characters.isChar(i, u'%'))
            placeholder = parsePlaceholder(characters.mid(i));
        if (!placeholder || placeholder->length <= 0) {
            ++i;
            continue;
        }
        if (pendingStart < i)
            tokens.append(MacroToken::Text{characters.mid(pendingStart, i).toString()});
        tokens.append(std::move(placeholder->token));
        i = std::min(i + placeholder->length, characters.size());
        pendingStart = i;
    }
    if (pendingStart < characters.size())
        tokens.append(MacroToken::Text{characters.mid(pendingStart).toString()});
    return tokens;
}

QString literal(const MacroToken &token)
{
    const auto withDefault = [](QString opener, const QString &name, const QString &defaultValue) {
        QString out = opener + QLatin1StringView("name=") + name;
        if (!defaultValue.isEmpty())
            out += defaultSeparator + defaultValue;
        return out + QLatin1Char('%');
    };
    return std::visit(
        [&](const auto &t) -> QString {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, MacroToken::Text>) {
                return t.text;
            } else if constexpr (std::is_same_v<T, MacroToken::FillText>) {
                return withDefault(QStringLiteral("%filltext:"), t.name, t.defaultValue);
            } else if constexpr (std::is_same_v<T, MacroToken::FillArea>) {
                return withDefault(QStringLiteral("%fillarea:"), t.name, t.defaultValue);
            } else if constexpr (std::is_same_v<T, MacroToken::FillPopup>) {
                QString out = QStringLiteral("%fillpopup:name=") + t.name;
                for (const QString &option : t.options)
                    out += QLatin1Char(':') + option;
                if (!t.defaultValue.isEmpty())
                    out += defaultSeparator + t.defaultValue;
                return out + QLatin1Char('%');
            } else if constexpr (std::is_same_v<T, MacroToken::FillPartStart>) {
                return QStringLiteral("%fillpart:name=") + t.name + defaultSeparator
                    + (t.defaultOn ? QLatin1StringView("yes") : QLatin1StringView("no")) + QLatin1Char('%');
            } else if constexpr (std::is_same_v<T, MacroToken::Snippet>) {
                return QStringLiteral("%snippet:") + t.abbreviation + QLatin1Char('%');
            } else if constexpr (std::is_same_v<T, MacroToken::Key>) {
                return QStringLiteral("%key:") + t.key + QLatin1Char('%');
            } else if constexpr (std::is_same_v<T, MacroToken::Date>) {
                return QStringLiteral("%date:") + t.format + QLatin1Char('%');
            } else if constexpr (std::is_same_v<T, MacroToken::PercentDate>) {
                return QLatin1Char('%') + t.code;
            } else if constexpr (std::is_same_v<T, MacroToken::DateShift>) {
                // Written from the magnitude so that the most negative amount has a form too.
                const quint64 magnitude = t.amount < 0 ? quint64(0) - quint64(t.amount) : quint64(t.amount);
                return QStringLiteral("%@") + (t.amount < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                    + QString::number(magnitude) + t.unit;
            } else if constexpr (std::is_same_v<T, MacroToken::FillPartEnd>) {
                return fillPartEndMarker;
            } else if constexpr (std::is_same_v<T, MacroToken::Clipboard>) {
                return clipboardMarker;
            } else {
                static_assert(std::is_same_v<T, MacroToken::Cursor>);
                return cursorMarker;
            }
        },
        token.value);
}

} // namespace MacroParser
