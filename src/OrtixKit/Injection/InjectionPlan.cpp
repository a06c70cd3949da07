#include "Injection/InjectionPlan.h"

#include "Keys/KeyStroke.h"
#include "Keys/VirtualKeyTable.h"

#include <algorithm>
#include <utility>

namespace InjectionPlan {

namespace {

// The modifiers of a key token in the order they go down; they come up in the reverse order.
struct ModifierKey {
    KeyStroke::Modifiers modifier;
    quint16 virtualKeyCode;
};
constexpr ModifierKey modifierKeys[] = {
    {KeyStroke::Modifiers::control, VirtualKeyTable::control},
    {KeyStroke::Modifiers::option, VirtualKeyTable::option},
    {KeyStroke::Modifiers::shift, VirtualKeyTable::shift},
    {KeyStroke::Modifiers::command, VirtualKeyTable::command},
};

Step keyStroke(const QString &keyText)
{
    Step step;
    const std::optional<KeyStroke> stroke = KeyStroke::parse(keyText);
    if (!stroke) {
        step.kind = Step::Kind::unknownKey;
        return step;
    }
    step.kind = Step::Kind::keyStroke;
    step.key = stroke->keyCode;
    for (const ModifierKey &modifier : modifierKeys) {
        if (stroke->modifiers.contains(modifier.modifier))
            step.modifiers.append(modifier.virtualKeyCode);
    }
    return step;
}

Step paste(const QString &text)
{
    Step step;
    step.kind = Step::Kind::paste;
    step.text = text;
    return step;
}

Step runKey(quint16 key)
{
    Step step;
    step.kind = Step::Kind::runKey;
    step.key = key;
    return step;
}

// "\r\n", "\n" and "\r" each give one Return.
void appendText(QList<Step> &steps, const QString &text, bool asksBeforeControlCharacters)
{
    if (!asksBeforeControlCharacters) {
        steps.append(paste(text));
        return;
    }
    QString pending;
    const auto flush = [&] {
        if (!pending.isEmpty())
            steps.append(paste(std::exchange(pending, {})));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= 0x20) {
            pending.append(c);
            continue;
        }
        flush();
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            steps.append(runKey(returnKey));
        } else if (c == u'\t') {
            steps.append(runKey(tabKey));
        }
    }
    flush();
}

} // namespace

QList<Step> make(const Content &content, bool asksBeforeControlCharacters)
{
    QList<Step> steps;
    Step erase;
    erase.count = std::max(0, content.backspaces);
    erase.after = Pause::afterErasing;
    steps.append(erase);

    const int cursorMoves = std::min(content.cursorOffsetFromEnd, maxCursorMoves);
    Step moveLeft;
    moveLeft.kind = Step::Kind::moveLeft;
    moveLeft.count = cursorMoves;

    if (content.segments) {
        const QList<RenderSegment> &segments = *content.segments;
        for (const RenderSegment &segment : segments) {
            if (const auto *key = segment.as<RenderSegment::Key>()) {
                Step step = keyStroke(key->key);
                step.savesClipboard = step.kind == Step::Kind::keyStroke;
                step.after = Pause::afterKeySegment;
                steps.append(step);
            } else if (const auto *run = segment.as<RenderSegment::Text>(); run && !run->text.isEmpty()) {
                const qsizetype before = steps.size();
                appendText(steps, run->text, asksBeforeControlCharacters);
                if (steps.size() > before)
                    steps.last().after = Pause::afterTextSegment;
            }
        }
        // After a key at the end the cursor is wherever that key put it.
        if (!segments.isEmpty() && !segments.last().is<RenderSegment::Key>() && cursorMoves > 0)
            steps.append(moveLeft);
    } else {
        if (!content.text.isEmpty())
            appendText(steps, content.text, asksBeforeControlCharacters);
        if (cursorMoves > 0) {
            moveLeft.before = Pause::beforeCursorMoves;
            steps.append(moveLeft);
        }
        for (const QString &keyText : content.trailingKeys) {
            Step step = keyStroke(keyText);
            step.before = Pause::beforeTrailingKey;
            steps.append(step);
        }
    }

    if (erase.count > 0 && steps.size() > 1 && steps.at(1).kind == Step::Kind::paste)
        steps[1].writtenAhead = true;
    return steps;
}

} // namespace InjectionPlan
