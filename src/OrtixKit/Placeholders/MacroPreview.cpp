#include "Placeholders/MacroPreview.h"

#include "Placeholders/DateMacro.h"
#include "Placeholders/FillPartMatch.h"
#include "Placeholders/MacroParser.h"
#include "Text/Text.h"

namespace MacroPreview {

namespace {

QString named(const QString &name)
{
    return QLatin1Char('(') + name + QLatin1Char(')');
}

} // namespace

QString render(const QString &content, const QDateTime &now, const QTimeZone &timeZone, const QLocale &locale)
{
    const MacroTokens tokens = MacroParser::parse(content);
    const QList<qsizetype> partEnds = FillPartMatch::matchingEnds(tokens);
    QDateTime runningDate = now;
    QString out;

    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const MacroToken &token = tokens[i];
        if (const auto *text = token.as<MacroToken::Text>()) {
            out += text->text;
        } else if (const auto *field = token.as<MacroToken::FillText>()) {
            out += field->defaultValue.isEmpty() ? named(field->name) : field->defaultValue;
        } else if (const auto *area = token.as<MacroToken::FillArea>()) {
            out += area->defaultValue.isEmpty() ? named(area->name) : area->defaultValue;
        } else if (const auto *popup = token.as<MacroToken::FillPopup>()) {
            if (!popup->defaultValue.isEmpty())
                out += popup->defaultValue;
            else
                out += popup->options.isEmpty() ? named(popup->name) : popup->options.first();
        } else if (const auto *part = token.as<MacroToken::FillPartStart>()) {
            // A part that is off by default is left out up to its end; one without an end shows.
            if (!part->defaultOn && partEnds[i] >= 0)
                i = partEnds[i];
        } else if (const auto *snippet = token.as<MacroToken::Snippet>()) {
            out += QLatin1Char('[') + snippet->abbreviation + QLatin1Char(']');
        } else if (const auto *date = token.as<MacroToken::Date>()) {
            // An empty result would hide the placeholder entirely; the body at least says what it is.
            const QString formatted = DateMacro::stringForBody(date->format, now, timeZone, locale);
            out += formatted.isEmpty() ? date->format : formatted;
        } else if (const auto *code = token.as<MacroToken::PercentDate>()) {
            out += DateMacro::stringForPercentDateCode(code->code, runningDate, timeZone, locale);
        } else if (const auto *shift = token.as<MacroToken::DateShift>()) {
            runningDate = DateMacro::adding(runningDate, shift->amount, shift->unit, timeZone).value_or(runningDate);
        } else if (token.is<MacroToken::Clipboard>()) {
            out += QStringLiteral("[clipboard]");
        }
        // Keys, cursor marks and ends of parts show nothing.
    }
    return out;
}

QString oneLine(const QString &content, const QDateTime &now, const QTimeZone &timeZone, const QLocale &locale)
{
    QString text = render(Text::left(content, oneLineSourceLength), now, timeZone, locale);
    text.replace(u'\n', u' ');
    return Text::trimmed(text);
}

} // namespace MacroPreview
