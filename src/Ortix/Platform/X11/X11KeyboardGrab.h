#pragma once

#include "Platform/KeyboardGrab.h"
#include "Platform/X11/X11KeyRepeatWatch.h"
#include "Platform/X11/XcbHeaders.h"

#include <QHash>
#include <QList>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace Platform {

class OwnEventLedger;
class X11Connection;
class X11HotKeyService;

// XInput 2 grabs of every slave keyboard attached to a master, but the XTest keyboard of the core
// master that XTest requests without a device go through (the program's own keys). Keys of a
// keyboard on a second master are typed again through that master's XTest keyboard, which is
// given back for it (letReplayThrough); keys typed on such an XTest keyboard itself go through the
// core master, since their own device is the one held. A grabbed slave
// floats for the length of the grab: its keys reach neither the focused window nor the master's
// state, so a Shift the user holds meanwhile never joins a synthetic key. A keyboard that appears
// during the hold is taken as well.
//
// The master keeps whatever state its slave left when it floated: a key down at that moment would
// stay down there (and repeat) once its release went to the grab, so no hold is taken while a key
// is down. Keys the user still holds when the hold ends are down in the slave alone; the replay
// presses them on the program's device, where a modifier stays down until the user lets go and a
// key that repeats goes up at once (held there, the device's own repeat would add to the user's
// whenever the program was late). The server's repeat of such a key goes on on the user's keyboard
// but reaches no window from there; each of those repeats is typed on the program's device, so the
// key repeats on from the user's own press and not from the replay's, and a key held during the
// hold gives what it would have given without one.
//
// A thread of its own lets go of every keyboard when the injection made no progress for
// `holdLimit`. The grabs belong to the connection that made them, so it ungrabs through that one;
// xcb takes requests from any thread, and a main thread that stopped reading does not hold them up.
class X11KeyboardGrab final : public KeyboardGrab {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds holdLimit{2000};

    // The ledger, when there is one, learns of the repeats typed for a key still held, so the input
    // listener takes them for the program's own keys.
    explicit X11KeyboardGrab(X11Connection &connection, OwnEventLedger *ledger = nullptr, QObject *parent = nullptr);
    ~X11KeyboardGrab() override;

    Outcome hold() override;
    void release() override;
    bool isHolding() const override;
    QList<HeldKeyReplay::HeldKey> takeHeldKeys() override;
    void catchUp() override;
    void takeArrivedKeys() override;
    void runCaughtUp(const std::function<void()> &work) override;
    void noteProgress() override;
    void readOnlyWhenAsked(bool onlyWhenAsked) override;
    void keepDownWhileHeld(const QList<quint16> &evdevCodes) override;
    void keepDownWhileHeldOn(quint16 keyboard, const QList<quint16> &evdevCodes) override;
    void letReplayThrough(quint16 keyboard) override;

    // For the raw event listener: true when a raw key event of `deviceId`, sent after the request
    // numbered `fullSequence` was handled, went to this grab and not to the focused window.
    bool holdsRawEvent(quint16 deviceId, quint32 fullSequence) const;

    // The program's hot keys fire from held keys too (the hot key service hears them itself);
    // they are not typed again afterwards.
    void setHotKeys(const X11HotKeyService *hotKeys) { m_hotKeys = hotKeys; }

private:
    using Clock = std::chrono::steady_clock;

    void handleEvent(const xcb_generic_event_t *event);
    void handleHeldKey(const xcb_input_key_press_event_t *key, bool press);
    QList<quint16> userKeyboards();
    // The second master whose focus and state the keys of held `deviceId` belong to; 0 for the
    // core one.
    quint16 ownMasterOf(quint16 deviceId) const;
    // Grabs the keyboards among `devices` not held yet; false when one was refused. In two halves
    // for a caller that sends more before it waits: the requests, then their answers.
    struct PendingGrab {
        QList<quint16> devices;
        QList<xcb_input_xi_grab_device_cookie_t> cookies;
    };
    bool grab(const QList<quint16> &devices);
    PendingGrab startGrab(const QList<quint16> &devices);
    bool finishGrab(const PendingGrab &pending);
    // True when a key is down in `down` (the keys down on the user's keyboards, read after the
    // events before them) that was pressed before the hold.
    bool anyKeyDown(const std::array<quint8, 32> &down);
    void ungrab();
    // A key that repeats (not a modifier) is down among those pressed in the hold.
    bool repeatingKeyDown() const;
    void releaseCarriedKey(quint16 evdevCode);
    void releaseCarriedKeyOn(quint16 keyboard, quint16 evdevCode);
    // The slave keyboards last seen attached to master `keyboard`: its XTest keyboard, or the others.
    QList<quint16> slavesOf(quint16 keyboard, bool xtest) const;
    void repeatCarriedKey(quint16 evdevCode);
    void sendKey(quint16 evdevCode, bool down);
    void watch();

    X11Connection &m_connection;
    OwnEventLedger *m_ledger = nullptr;
    X11KeyRepeatWatch m_repeats;
    int m_handlerId = 0;
    bool m_holding = false;
    // The keyboards the last hold() took, with the requests that took and gave back each: an
    // event carries the number of the last request the server had handled when it was made.
    struct HeldDevice {
        quint16 id = 0;
        // The master keyboard it was attached to when taken, and whether it is that master's XTest
        // keyboard (see ownMasterOf()).
        quint16 master = 0;
        bool xtest = false;
        quint32 grabbedAt = 0;
        std::optional<quint32> releasedAt;
    };
    QList<HeldKeyReplay::HeldKey> m_keys;
    // The slave keyboards as userKeyboards() last found them: id, master and XTest or not.
    QHash<quint16, std::pair<quint16, bool>> m_slaves;
    // XTest keyboards of second masters given back for their replay: not taken again in this hold.
    QList<quint16> m_letThrough;
    const X11HotKeyService *m_hotKeys = nullptr;
    QList<quint16> m_hotKeysDown;       // evdev codes of held hot key presses, until their release
    QList<quint16> m_downInHold;        // keys pressed in the hold and not released yet
    QList<quint16> m_swallowed;         // modifiers of a hot key: their release is not replayed
    QList<quint16> m_carried;           // left down by the replay until the user lets go
    // The same on second masters, by master keyboard: down on its XTest keyboard.
    QHash<quint16, QList<quint16>> m_carriedOn;
    // From the end of a hold with a key down until the replay says which keys it left down: the
    // repeats heard meanwhile, typed once their key is known to be down on the program's device.
    bool m_awaitingCarried = false;
    QList<quint16> m_earlyRepeats;

    // Shared with the watchdog thread.
    mutable std::mutex m_watchLock;     // guards m_devices, m_armed, m_expired, m_lastProgress, m_quitting
    std::condition_variable m_watchWake;
    QList<HeldDevice> m_devices;
    bool m_armed = false;
    bool m_expired = false;             // the watchdog let go of the keyboards
    bool m_quitting = false;
    Clock::time_point m_lastProgress;
    std::thread m_watchdog;
};

} // namespace Platform
