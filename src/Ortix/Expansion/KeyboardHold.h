#pragma once

#include "Keys/HeldKeyReplay.h"
#include "Platform/KeyboardGrab.h"

#include <QHash>
#include <QList>

#include <functional>

namespace Platform {
class KeyPoster;
} // namespace Platform

// The user's keyboards held through one injection: what they type meanwhile waits and goes in
// after the last step, in the order typed, at the cursor the expansion left; a key they still hold
// then stays down, so a modifier stays in force and a letter repeats.
//
// The grab is the main thread's; the keys go out through the key poster on the injector's thread.
// hold() and letGo() run on the injector's thread and reach the grab through the visits to the
// main thread they are given; isLost() is asked in the injector's own visits there.
class KeyboardHold {
public:
    // Runs the work on the main thread and waits for it; false when the injector stops first.
    using Visit = std::function<bool(const std::function<void()> &)>;

    explicit KeyboardHold(Platform::KeyPoster &keyPoster);

    // Injector's thread: holds the keyboards once no key is down. A key still down (the trigger's
    // last one, held a little long) is waited out, `lookAgain` pausing between the looks: a hold
    // taken over it would leave it down in the server. `reachedWindow` is asked once they are
    // held: the listener hears keys in the server's order, so one heard as reaching the window now
    // came before the hold, and the erase would take it for the trigger's. False, with nothing
    // held, when such a key got through, or a key stayed down until `lookAgain` said no. Without a
    // hold to be had (another program holds a keyboard) true, with nothing held. `whenHeld` runs
    // on the main thread in the visit that took the hold, once it is kept: the caller's next look
    // there costs no visit of its own.
    bool hold(Platform::KeyboardGrab &grab, const std::function<bool()> &reachedWindow, const Visit &visit,
              const std::function<bool()> &lookAgain, const std::function<void()> &whenHeld = {});
    // Main thread: held, but the grab let go by itself (the injection stood still too long): the
    // user's keys go to the window again, and the rest of the injection would land among them.
    bool isLost() const { return m_grab && !m_grab->isHolding(); }
    // True from a successful hold() until the hold is let go. The injector's thread reads it
    // between its visits, the main thread at quit.
    bool isHeld() const { return m_grab != nullptr; }

    // Injector's thread: gives the keyboards back and types what the user typed meanwhile; keys
    // typed while those go in are held too, and the hold ends once none is waiting. Harmless when
    // nothing is held; stops where a visit fails (the injector quits: letGoAtQuit() finishes).
    void letGo(const Visit &visit);
    // Main thread, once the injector's thread has ended: lets go and types what was held.
    void letGoAtQuit();

private:
    // Types held keys again; the second form leaves the modifiers still down in `down` (see
    // HeldKeyReplay::plan) and the keys that repeat the user still holds in `held`.
    void replay(const QList<HeldKeyReplay::HeldKey> &keys);
    void replay(const QList<HeldKeyReplay::HeldKey> &keys, QList<quint16> &down, QList<quint16> &held);
    // Types the keys of second keyboards (HeldKeyReplay::HeldKey::keyboard) again through each
    // keyboard, in the order typed on it; `down` the modifiers each has down between batches and
    // after the last, for the grab to carry. With `last` nothing stays down (at quit, and keys the
    // grab took before it let go again).
    void replayOnOtherKeyboards(const QList<HeldKeyReplay::HeldKey> &keys, QHash<quint16, QList<quint16>> &down,
                                bool last);

    Platform::KeyPoster &m_keyPoster;
    // The grab while it holds; set and cleared on the main thread.
    Platform::KeyboardGrab *m_grab = nullptr;
};
