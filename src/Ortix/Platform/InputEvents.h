#pragma once

#include <QFlags>
#include <QMetaType>
#include <QString>

namespace Platform {

// The modifier keys held at an event. Alt and AltGr are apart on purpose: AltGr types text (it is
// the modifier the library calls Option), while Alt with a letter is a shortcut, like Control.
enum class InputModifier {
    shift = 0x1,
    control = 0x2,
    alt = 0x4,
    altGr = 0x8,
    super = 0x10,
};
Q_DECLARE_FLAGS(InputModifiers, InputModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(InputModifiers)

// One key press or release of any keyboard of the session.
struct KeyEvent {
    // Seconds on CLOCK_MONOTONIC since boot, the base of InputClock.
    double time = 0;
    // The X server time stamp (milliseconds, wraps), for activating windows with the event's time.
    quint32 serverTime = 0;
    quint16 evdevCode = 0;
    // The library's virtual key code of the key, or -1 for a key that has none (KeyClassifier
    // treats that as a key that types).
    int virtualKeyCode = -1;
    InputModifiers modifiers;
    // What the key typed in the current layout and group with the held modifiers and compose
    // state, at most 8 UTF-16 units. Empty for releases, dead keys, unfinished compose sequences
    // and keys that type nothing.
    QString text;
    // Shift, Control, Alt, AltGr, Super, the lock keys and the other keys whose only job is to
    // change what other keys do.
    bool isModifierKey = false;
    // Raw input carries no repeats: a press with this set is made up by the event source when a
    // key stays down past the keyboard's repeat delay. Its text is empty.
    bool isAutoRepeat = false;
    // The program's own synthetic key, as told by the own-event ledger.
    bool isOwnEvent = false;

    // Control, Alt or Super: the key is part of a shortcut, not text. AltGr alone types text.
    bool isShortcutChord() const
    {
        return modifiers.testAnyFlags(InputModifier::control | InputModifier::alt | InputModifier::super);
    }
    // Any modifier but Shift.
    bool holdsNonShiftModifier() const { return (modifiers & ~InputModifiers(InputModifier::shift)) != 0; }

    bool operator==(const KeyEvent &) const = default;
};

// A mouse button press or the start of a touch: the caret may have moved.
struct PointerEvent {
    enum class Kind { buttonPress, touchBegin };

    double time = 0;  // seconds on CLOCK_MONOTONIC since boot
    quint32 serverTime = 0;
    Kind kind = Kind::buttonPress;
    int button = 0;  // the X button number; 0 for touches

    bool operator==(const PointerEvent &) const = default;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::KeyEvent)
Q_DECLARE_METATYPE(Platform::PointerEvent)
