#pragma once

#include <QList>
#include <QtGlobal>

#include <chrono>

namespace Platform {

// Sends synthetic keys to whatever window has the keyboard focus. Used from the injector thread
// only. There are no modifier flags on a synthetic key here: a modifier is held by pressing its key
// (VirtualKeyTable::control, option, shift, command) before the key and releasing it after.
// Every key it sends is written into the own-event ledger first, so the input listener skips it.
class KeyPoster {
public:
    virtual ~KeyPoster() = default;

    // Presses (down) or releases one key given by its virtual key code. False when it could not be
    // sent: no key for that code on this keyboard, or no connection to the display.
    virtual bool postKey(quint16 virtualKeyCode, bool down) = 0;

    // Blocks until the user holds no modifier key, for at most `limit`: a synthetic V with the
    // user's Alt still down would be Control-Alt-V. True when none is held.
    virtual bool waitForModifiersReleased(std::chrono::milliseconds limit) = 0;

    enum class ChordResult { sent, keysHeld, failed };

    // Presses `modifiers` in order, taps `key` and releases the modifiers in the reverse order,
    // back to back with no pause, so a synthetic modifier is down only for the instant of its
    // chord: a key the user presses meanwhile would become a shortcut (Control-K in an editor
    // deletes the line). Sends nothing and answers keysHeld while any key is down on any
    // keyboard, a key the user holds being taken into the chord the same way. Modifiers that
    // went down always come up.
    virtual ChordResult postChord(const QList<quint16> &modifiers, quint16 key) = 0;

    // Sends the question the next postChord() asks first (which keys are down) without waiting for
    // the answer, so that it arrives while the caller makes its other checks. The answer still
    // comes after every key sent before, and a key pressed after it is seen by those checks.
    virtual void askKeysHeld() {}

    // Presses or releases the key with this evdev code, as typed on a keyboard: the user's keys
    // that were held while an injection typed go in afterwards this way. False when it could not
    // be sent.
    virtual bool replayKey(quint16 evdevCode, bool down) = 0;
    // The same through another keyboard (HeldKeyReplay::HeldKey::keyboard), so the key reaches
    // that keyboard's focus with that keyboard's modifiers in force; 0 is replayKey().
    virtual bool replayKeyOn(quint16 keyboard, quint16 evdevCode, bool down)
    {
        return keyboard == 0 && replayKey(evdevCode, down);
    }

    // Releases the modifier keys the synthetic-input device still holds, left down by a program
    // that ended in the middle of a chord (ours before a crash, or another one). The count of keys
    // released.
    virtual int releaseHeldModifiers() = 0;
};

} // namespace Platform
