#include "Platform/ClipboardSnapshot.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/InputEvents.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

TEST(FrontApplicationService, TerminalsPasteDifferently)
{
    for (const char *terminal : {"XTerm", "URxvt", "Gnome-terminal", "konsole", "Alacritty", "kitty", "St"})
        EXPECT_TRUE(FrontApplicationService::isTerminal({QString::fromLatin1(terminal), 1, 1})) << terminal;
    for (const char *other : {"firefox", "Gedit", "", "code", "Wish"})
        EXPECT_FALSE(FrontApplicationService::isTerminal({QString::fromLatin1(other), 1, 1})) << other;
}

TEST(ClipboardSnapshot, SecretWhenMarkedByAPasswordManager)
{
    const ClipboardSnapshot::Format text{QStringLiteral("text/plain"), "hello"};
    EXPECT_FALSE(ClipboardSnapshot{}.isSecret());
    EXPECT_FALSE(ClipboardSnapshot{{text}}.isSecret());
    EXPECT_TRUE((ClipboardSnapshot{{text, {QStringLiteral("x-kde-passwordManagerHint"), "secret"}}}.isSecret()));
    EXPECT_TRUE((ClipboardSnapshot{{text, {QStringLiteral("x-kde-passwordManagerHint"), "secret\n"}}}.isSecret()));
    EXPECT_FALSE((ClipboardSnapshot{{text, {QStringLiteral("x-kde-passwordManagerHint"), "other"}}}.isSecret()));
}

TEST(KeyEvent, ShortcutChordsAreControlAltAndSuperButNotAltGr)
{
    struct Case {
        InputModifiers modifiers;
        bool chord;
        bool nonShift;
    };
    const Case cases[] = {
        {{}, false, false},
        {InputModifier::shift, false, false},
        {InputModifier::altGr, false, true},
        {InputModifier::altGr | InputModifier::shift, false, true},
        {InputModifier::control, true, true},
        {InputModifier::alt, true, true},
        {InputModifier::super | InputModifier::shift, true, true},
    };
    for (const Case &c : cases) {
        KeyEvent event;
        event.modifiers = c.modifiers;
        EXPECT_EQ(event.isShortcutChord(), c.chord) << c.modifiers.toInt();
        EXPECT_EQ(event.holdsNonShiftModifier(), c.nonShift) << c.modifiers.toInt();
    }
}

} // namespace
