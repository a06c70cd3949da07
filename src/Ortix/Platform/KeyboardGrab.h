#pragma once

#include "Keys/HeldKeyReplay.h"
#include "Platform/InputEvents.h"

#include <QList>
#include <QObject>

#include <functional>

namespace Platform {

// Holds the user's keyboards while an injection types: their keys come to the program instead of
// the focused window, so none lands inside the expansion or meets one of its synthetic modifiers,
// and they are typed again once the expansion is in. The device the program posts its own keys
// through is never held. Main thread only.
class KeyboardGrab : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    enum class Outcome {
        held,
        // Another program holds a keyboard (a grab of its own, a screen locker): the injection goes
        // on unheld and stops at the user's first key.
        refused,
        // A key is down (the trigger's last one, still held): taken now, the hold would keep its
        // release from the window and the server would leave it down, repeating. Nothing is held;
        // ask again once it is up.
        keysDown,
    };

    // Takes every keyboard of the session but the program's own posting device. Nothing is held
    // after a refusal.
    virtual Outcome hold() = 0;
    // Gives the keyboards back; harmless when nothing is held. Keys pressed before the server
    // took the release are still collected: takeHeldKeys() after a catch-up hands them out.
    virtual void release() = 0;
    virtual bool isHolding() const = 0;

    // The keys that came in since the last call, oldest first. Escape is never among them: it is
    // the user's way to stop an injection and goes nowhere else.
    virtual QList<HeldKeyReplay::HeldKey> takeHeldKeys() = 0;

    // Takes in every key event the server made before now, so takeHeldKeys() misses none.
    virtual void catchUp() {}
    // Takes in the key events that have arrived, with no round trip: enough while the hold goes
    // on, since whatever comes later is still the hold's and a later look finds it.
    virtual void takeArrivedKeys() {}
    // Runs `work` right after hold() said held, with the keys the server sent before the hold as
    // all there is to hear: hold() has had the server's answer, which came after them, so a
    // catch-up asked for inside needs no round trip of its own.
    virtual void runCaughtUp(const std::function<void()> &work) { work(); }

    // The injection moved on. A hold that hears of no progress for a while lets go by itself,
    // whatever the main thread is doing: a stuck injection must not leave every keyboard dead.
    // Any thread.
    virtual void noteProgress() {}
    // While set and the hold lasts, what the display sends is read only when asked (catchUp(),
    // takeArrivedKeys(), a question that waits for its answer): for keys that go out a few
    // milliseconds apart with a catch-up before each, whose own events need not each wake the main
    // thread. The hold's end sets it back.
    virtual void readOnlyWhenAsked(bool onlyWhenAsked) { Q_UNUSED(onlyWhenAsked); }

    // Before keys held from another keyboard (HeldKeyReplay::HeldKey::keyboard) are typed again
    // while the hold goes on: the device they go through is let go of for the rest of the hold,
    // or the hold would take them back. Done when it returns.
    virtual void letReplayThrough(quint16 keyboard) { Q_UNUSED(keyboard); }

    // After the replay: these keys went down again on the program's device and count as held while
    // the user holds them, so a modifier stays in force and a letter repeats with the user's
    // keyboard; each goes up on that device once the user lets go of it (at once when they
    // already have). Called after every hold, with no keys when none stays down.
    virtual void keepDownWhileHeld(const QList<quint16> &evdevCodes) { Q_UNUSED(evdevCodes); }
    // The same for the modifiers the replay left down through another keyboard's own device
    // (HeldKeyReplay::HeldKey::keyboard): each goes up through that device once the user lets go
    // of it on a keyboard of that master. Called after keepDownWhileHeld(), for each such keyboard.
    virtual void keepDownWhileHeldOn(quint16 keyboard, const QList<quint16> &evdevCodes)
    {
        Q_UNUSED(keyboard);
        Q_UNUSED(evdevCodes);
    }

Q_SIGNALS:
    // A key went down on a held keyboard (Escape too). Raw key events of held keys are not
    // reported by the event source: this stands for them.
    void keyHeld(const Platform::KeyEvent &event);
};

} // namespace Platform
