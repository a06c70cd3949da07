#pragma once

#include "Placeholders/RenderSegment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// What an injection sends, step by step, made once per expansion when the target is known: erase
// the trigger, paste texts, press key tokens, walk the cursor back. The runner (the injector) owns
// the checks, the selections and the timing; the plan says only what goes out, in which order, and
// which of the runner's named pauses comes before and after each step.
namespace InjectionPlan {

// BackSpace, not Delete: in X11 text widgets Delete erases the character after the cursor, and the
// trigger was typed before it.
inline constexpr quint16 eraseKey = 51;
inline constexpr quint16 leftArrowKey = 123;
inline constexpr quint16 returnKey = 36;
inline constexpr quint16 tabKey = 48;

// Left presses of a cursor mark beyond this many are not made: the cursor stays at the end of the
// text. At the program's pace that is three seconds of keys already.
inline constexpr int maxCursorMoves = 1000;

// What the expansion asks for. Without segments the text is pasted and the trailing keys are
// pressed after it; with segments, their text runs and key presses go out in order instead.
struct Content {
    int backspaces = 0;                 // characters to erase first
    QString text;
    int cursorOffsetFromEnd = 0;        // Left Arrow presses after the text
    QStringList trailingKeys;           // key texts
    std::optional<QList<RenderSegment>> segments;
};

// The runner's pauses a step asks for, by name; the runner knows how long each is.
enum class Pause {
    none,
    afterErasing,
    afterTextSegment,
    afterKeySegment,
    beforeCursorMoves,
    beforeTrailingKey,
};

struct Step {
    enum class Kind {
        erase,        // `count` BackSpace presses, each after its own check
        paste,        // `text` put on the paste selection, then the paste key
        // `key` with `modifiers` held around it (virtual key codes, pressed in this order)
        keyStroke,
        // Return or Tab between the pasted runs of a target that asks before it pastes control
        // characters: it goes once the run before it was fetched, or the key would land ahead of it
        runKey,
        moveLeft,     // `count` Left Arrow presses
        unknownKey,   // a key token that names no key: skipped
    };

    Kind kind = Kind::erase;
    int count = 0;
    QString text;
    QList<quint16> modifiers;
    quint16 key = 0;
    // A paste whose text goes on the selection in the injection's first check, ahead of the
    // erase, so that the paste key follows the last BackSpace without a write in between.
    bool writtenAhead = false;
    // A key token that may copy (Control-C): the user's clipboard is saved before it goes out.
    bool savesClipboard = false;
    Pause before = Pause::none;
    Pause after = Pause::none;

    bool operator==(const Step &) const = default;
};

// The steps for `content`. `asksBeforeControlCharacters`: the target asks before it pastes a text
// with control characters in it (urxvt as installed asks "Pasting 2 control characters,
// continue?", and the user's next keys would answer it), so the runs of other characters are
// pasted and each line break is typed as Return and each tab as Tab, as the user would type them.
// The other C0 control characters have no key that types them into a terminal's program without
// side effects, and are left out. The erase always comes first, even of nothing: the pause after
// it is where the paste time is taken.
QList<Step> make(const Content &content, bool asksBeforeControlCharacters);

} // namespace InjectionPlan
