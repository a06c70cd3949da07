#include "Placeholders/MacroParser.h"

#include "Placeholders/DateMacro.h"
#include "Placeholders/FillPartMatch.h"
#include "Text/Text.h"

namespace MacroParser {

namespace {

// Collects the output: one text, the runs of text between key presses, and the keys pressed
// since the last piece of text.
class Output {
public:
    void emitText(const QString &s)
    {
        m_result.text += s;
        m_pending += s;
        if (!s.isEmpty())
            m_result.trailingKeys.clear();
    }

    void pressKey(const QString &key)
    {
        m_result.trailingKeys.append(key);
        flushPending();
        m_result.segments.append(RenderSegment::Key{key});
    }

    void markCursor() { m_cursorUnits = m_result.text.size(); }

    RenderResult finish()
    {
        flushPending();
        if (m_cursorUnits >= 0) {
            // Counted over the final text: a piece added after the mark may join the character
            // before it (a combining accent from the clipboard), and the mark then stays after it.
            const qsizetype total = Text::length(m_result.text);
            const qsizetype before = Text::length(m_result.text.left(m_cursorUnits));
            m_result.cursorOffsetFromEnd = std::max<qsizetype>(0, total - before);
        }
        return std::move(m_result);
    }

private:
    void flushPending()
    {
        if (m_pending.isEmpty())
            return;
        m_result.segments.append(RenderSegment::Text{m_pending});
        m_pending.clear();
    }

    RenderResult m_result;
    QString m_pending;
    qsizetype m_cursorUnits = -1;   // code units of the text before the last cursor mark
};

QString popupValue(const MacroToken::FillPopup &popup)
{
    if (!popup.defaultValue.isEmpty())
        return popup.defaultValue;
    return popup.options.isEmpty() ? QString() : popup.options.first();
}

} // namespace

RenderResult render(const MacroTokens &tokens, const FillValues &fillValues, const ClipboardReader &clipboard,
                    const QDateTime &now, const QTimeZone &timeZone, const QLocale &locale)
{
    const QList<std::optional<int>> ids = fieldAssignments(tokens).ids;
    const QList<qsizetype> partEnds = FillPartMatch::matchingEnds(tokens);
    const auto valueOf = [&](qsizetype index) -> std::optional<QString> {
        const std::optional<int> id = ids[index];
        if (!id)
            return std::nullopt;
        const auto found = fillValues.constFind(*id);
        return found == fillValues.cend() ? std::nullopt : std::optional<QString>(*found);
    };

    Output output;
    // Whether the text of each open optional part is kept; the top is the innermost part.
    QList<bool> included;
    QDateTime runningDate = now;

    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const MacroToken &token = tokens[i];
        if (token.is<MacroToken::FillPartEnd>()) {
            if (!included.isEmpty())
                included.removeLast();
            continue;
        }
        if (const auto *part = token.as<MacroToken::FillPartStart>()) {
            const QString value = valueOf(i).value_or(part->defaultOn ? QStringLiteral("yes") : QStringLiteral("no"));
            const bool on = Text::lower(value) != QLatin1StringView("no");
            // A part that is never closed cannot say where its text ends, so it is kept.
            const bool terminated = partEnds[i] >= 0;
            const bool enclosingExcluded = !included.isEmpty() && !included.last();
            included.append(!enclosingExcluded && (on || !terminated));
            continue;
        }
        if (!included.isEmpty() && !included.last())
            continue;

        if (const auto *text = token.as<MacroToken::Text>()) {
            output.emitText(text->text);
        } else if (const auto *field = token.as<MacroToken::FillText>()) {
            output.emitText(valueOf(i).value_or(field->defaultValue));
        } else if (const auto *area = token.as<MacroToken::FillArea>()) {
            output.emitText(valueOf(i).value_or(area->defaultValue));
        } else if (const auto *popup = token.as<MacroToken::FillPopup>()) {
            output.emitText(valueOf(i).value_or(popupValue(*popup)));
        } else if (const auto *snippet = token.as<MacroToken::Snippet>()) {
            output.emitText(literal(*snippet));
        } else if (const auto *key = token.as<MacroToken::Key>()) {
            output.pressKey(key->key);
        } else if (const auto *date = token.as<MacroToken::Date>()) {
            // Date placeholders count from now; only percent date codes follow the shifts.
            output.emitText(DateMacro::stringForBody(date->format, now, timeZone, locale));
        } else if (const auto *code = token.as<MacroToken::PercentDate>()) {
            output.emitText(DateMacro::stringForPercentDateCode(code->code, runningDate, timeZone, locale));
        } else if (const auto *shift = token.as<MacroToken::DateShift>()) {
            // A shift the calendar cannot make, or whose amount overflows, leaves the date as it is.
            runningDate = DateMacro::adding(runningDate, shift->amount, shift->unit, timeZone).value_or(runningDate);
        } else if (token.is<MacroToken::Clipboard>()) {
            output.emitText(clipboard ? clipboard() : QString());
        } else if (token.is<MacroToken::Cursor>()) {
            output.markCursor();
        }
    }
    return output.finish();
}

} // namespace MacroParser
