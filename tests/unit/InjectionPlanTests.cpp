#include "Injection/InjectionPlan.h"

#include "Keys/VirtualKeyTable.h"

#include <gtest/gtest.h>

namespace {

using InjectionPlan::Pause;
using InjectionPlan::Step;
using Kind = InjectionPlan::Step::Kind;

constexpr quint16 leftKey = InjectionPlan::leftArrowKey;
constexpr quint16 returnKey = InjectionPlan::returnKey;
constexpr quint16 tabKey = InjectionPlan::tabKey;

Step erase(int count)
{
    Step step;
    step.count = count;
    step.after = Pause::afterErasing;
    return step;
}

Step paste(const QString &text, Pause after = Pause::none)
{
    Step step;
    step.kind = Kind::paste;
    step.text = text;
    step.after = after;
    return step;
}

// The paste whose text goes on the selection before the erase.
Step pasteAhead(const QString &text, Pause after = Pause::none)
{
    Step step = paste(text, after);
    step.writtenAhead = true;
    return step;
}

Step key(quint16 code, QList<quint16> modifiers = {}, Pause before = Pause::none)
{
    Step step;
    step.kind = Kind::keyStroke;
    step.key = code;
    step.modifiers = std::move(modifiers);
    step.before = before;
    return step;
}

// A key token among segments: it saves the clipboard first, as it may copy.
Step segmentKey(quint16 code)
{
    Step step = key(code);
    step.savesClipboard = true;
    step.after = Pause::afterKeySegment;
    return step;
}

Step runKey(quint16 code)
{
    Step step;
    step.kind = Kind::runKey;
    step.key = code;
    return step;
}

Step moveLeft(int count, Pause before = Pause::none)
{
    Step step;
    step.kind = Kind::moveLeft;
    step.count = count;
    step.before = before;
    return step;
}

Step unknownKey(Pause before = Pause::none, Pause after = Pause::none)
{
    Step step;
    step.kind = Kind::unknownKey;
    step.before = before;
    step.after = after;
    return step;
}

InjectionPlan::Content text(int backspaces, const QString &text, int cursor = 0, QStringList trailingKeys = {})
{
    InjectionPlan::Content content;
    content.backspaces = backspaces;
    content.text = text;
    content.cursorOffsetFromEnd = cursor;
    content.trailingKeys = std::move(trailingKeys);
    return content;
}

InjectionPlan::Content segments(int backspaces, QList<RenderSegment> segments, int cursor = 0)
{
    InjectionPlan::Content content = text(backspaces, QStringLiteral("ignored with segments"), cursor,
                                          {QStringLiteral("return")});
    content.segments = std::move(segments);
    return content;
}

struct Case {
    const char *name;
    InjectionPlan::Content content;
    QList<Step> steps;
};

void expectPlans(const QList<Case> &cases, bool asksBeforeControlCharacters)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InjectionPlan::make(c.content, asksBeforeControlCharacters), c.steps);
    }
}

TEST(InjectionPlan, ErasesThenPastesMovesTheCursorAndPressesTheTrailingKeys)
{
    const quint16 v = 9;
    expectPlans({
        {"all of it", text(3, "hello", 2, {"tab", "shift+tab"}),
         {erase(3), pasteAhead("hello"), moveLeft(2, Pause::beforeCursorMoves),
          key(tabKey, {}, Pause::beforeTrailingKey), key(tabKey, {VirtualKeyTable::shift}, Pause::beforeTrailingKey)}},
        // The pause after erasing stays: the paste time is taken there.
        {"nothing to erase: nothing written ahead", text(0, "x"), {erase(0), paste("x")}},
        {"a negative count erases nothing", text(-2, "x"), {erase(0), paste("x")}},
        {"no text", text(2, "", 0, {"return"}), {erase(2), key(returnKey, {}, Pause::beforeTrailingKey)}},
        {"nothing at all", text(0, ""), {erase(0)}},
        {"a cursor mark too far back is not walked to its end", text(0, "x", 5000),
         {erase(0), paste("x"), moveLeft(InjectionPlan::maxCursorMoves, Pause::beforeCursorMoves)}},
        // Modifiers go down Control, Alt, Shift, Super, whatever order the token names them in.
        {"key tokens", text(0, "", 0, {"cmd+shift+left", "no such key", "⌃⌥v"}),
         {erase(0), key(leftKey, {VirtualKeyTable::shift, VirtualKeyTable::command}, Pause::beforeTrailingKey),
          unknownKey(Pause::beforeTrailingKey),
          key(v, {VirtualKeyTable::control, VirtualKeyTable::option}, Pause::beforeTrailingKey)}},
        // Control characters are the target's to take when it does not ask.
        {"a line break pasted whole", text(1, "a\nb"), {erase(1), pasteAhead("a\nb")}},
    }, false);
}

TEST(InjectionPlan, SegmentsGoOutInOrderWithTheirPauses)
{
    using Text = RenderSegment::Text;
    using Key = RenderSegment::Key;
    expectPlans({
        {"texts around a key, the trailing keys ignored", segments(2, {Text{"a"}, Key{"tab"}, Text{""}, Text{"b"}}, 1),
         {erase(2), pasteAhead("a", Pause::afterTextSegment), segmentKey(tabKey), paste("b", Pause::afterTextSegment),
          moveLeft(1)}},
        {"after a key at the end the cursor stays where the key put it", segments(0, {Text{"a"}, Key{"return"}}, 4),
         {erase(0), paste("a", Pause::afterTextSegment), segmentKey(returnKey)}},
        {"a key first: nothing written ahead", segments(1, {Key{"tab"}, Text{"a"}}),
         {erase(1), segmentKey(tabKey), paste("a", Pause::afterTextSegment)}},
        // An empty first text is no text: the next one is what follows the erase.
        {"an empty text first", segments(1, {Text{""}, Text{"b"}}), {erase(1), pasteAhead("b", Pause::afterTextSegment)}},
        {"an unknown key copies nothing", segments(0, {Key{"no such key"}}),
         {erase(0), unknownKey(Pause::none, Pause::afterKeySegment)}},
        {"no segments", segments(3, {}, 2), {erase(3)}},
    }, false);
}

// A target that asks before it pastes control characters gets runs of text with Return and Tab
// pressed between them; a pause after a text follows its last run.
TEST(InjectionPlan, ATargetThatAsksBeforeControlCharactersGetsRunsWithKeysBetween)
{
    using Text = RenderSegment::Text;
    using Key = RenderSegment::Key;
    expectPlans({
        {"lines, a tab and a stray control character", text(3, "Ann\nMain St\t4\r\nRome\x01"),
         {erase(3), pasteAhead("Ann"), runKey(returnKey), paste("Main St"), runKey(tabKey), paste("4"),
          runKey(returnKey), paste("Rome")}},
        {"\\r and \\r\\n are one Return each", text(0, "a\r\rb\r\n"),
         {erase(0), paste("a"), runKey(returnKey), runKey(returnKey), paste("b"), runKey(returnKey)}},
        {"beginning and ending with a line break", text(1, "\nx\n"),
         {erase(1), runKey(returnKey), paste("x"), runKey(returnKey)}},
        {"control characters only", text(1, "\x01\x02", 2), {erase(1), moveLeft(2, Pause::beforeCursorMoves)}},
        {"texts around a key", segments(1, {Text{"a\tb"}, Key{"tab"}, Text{"\n"}}),
         {erase(1), pasteAhead("a"), runKey(tabKey), paste("b", Pause::afterTextSegment), segmentKey(tabKey),
          [] { Step step = runKey(returnKey); step.after = Pause::afterTextSegment; return step; }()}},
    }, true);
}

} // namespace
