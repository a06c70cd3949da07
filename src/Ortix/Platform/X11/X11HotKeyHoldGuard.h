#pragma once

#include "Platform/X11/XcbHeaders.h"

#include <QList>
#include <QtGlobal>

#include <array>
#include <bitset>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Platform {

// Keeps what the search hot key does to the keyboard short, whatever the main thread is doing.
// The hot key's passive grab freezes the keyboard at its press until the main thread has seen it,
// and the hold that follows lasts until the palette has the keys. Both live on a connection of
// the guard's own, which a thread of its own reads; it hands the events on to the main thread
// (eventsWaiting, then takeEvent()) and:
// - thaws the keyboard when the main thread has not taken a press within the unread limit (it is
//   busy or stuck): the hot key's press then simply waits, and the user types on meanwhile. The
//   thread reads every event itself, so a press is never hidden in a queue it cannot see;
// - lets go of every held keyboard once a hold has lasted its limit.
// The main thread sends its requests for these grabs on connection() (xcb takes requests from any
// thread): a grab belongs to the connection that took it.
class X11HotKeyHoldGuard {
public:
    using Clock = std::chrono::steady_clock;

    // `eventsWaiting` runs on the guard's thread when events wait for takeEvent().
    X11HotKeyHoldGuard(std::chrono::milliseconds holdLimit, std::chrono::milliseconds unreadLimit,
                       std::function<void()> eventsWaiting);
    ~X11HotKeyHoldGuard();
    X11HotKeyHoldGuard(const X11HotKeyHoldGuard &) = delete;
    X11HotKeyHoldGuard &operator=(const X11HotKeyHoldGuard &) = delete;

    // Null when the display could not be reached.
    xcb_connection_t *connection() const { return m_connection.get(); }

    // The main thread took these keyboards (the core one, XInput 2 masters) / gave them back.
    void holdBegan(bool core, const QList<quint16> &masters);
    void holdEnded();

    // The oldest event not taken yet (the caller frees it), or null. Main thread.
    xcb_generic_event_t *takeEvent();
    // A round trip on the connection: every event the server made before it answered can be
    // taken then. Main thread.
    void catchUp();
    // Events that a reply wait of the main thread read into xcb's queue, made takeable.
    void collect();

    // True when the keyboard was thawed after the server made the event with this full sequence
    // number: a press from before then froze nothing that is still frozen, and the keys after it
    // went where the user typed them.
    bool thawedSince(quint32 eventSequence) const;
    // The number of the first request the thread let go of the last hold with; nothing while the
    // main thread ends its holds itself.
    std::optional<quint32> letGoAt() const;

    // While a key is down for us, the connection hears every key release on the desktop (raw
    // events), for a chord's key that comes up where no grab of ours sees it. Keys down for us are
    // those pressed through this connection's grabs and holds (known here, in the order the server
    // sent them) and those the main thread says are down for a chord it heard elsewhere; only
    // their releases are handed on. With none down nothing is selected, so the desktop's typing
    // (the injector's own keys included) never wakes the guard's thread. `pressTime` is the
    // server time of the press: a release found in the keyboard's state carries the time of the
    // press it was asked for, so the main thread can tell it from the release of a later press.
    // Main thread.
    void setChordKeyDown(xcb_keycode_t keycode, bool down, xcb_timestamp_t pressTime = XCB_CURRENT_TIME);

private:
    void run();
    void wake();
    // Under m_lock: moves what xcb has queued to m_events; with `read`, reads the socket first.
    // True when events wait now where none did before.
    bool gather(bool read);
    // Under m_lock: false for a raw key release of a key not down for us (dropped then).
    bool wanted(const xcb_generic_event_t *event);
    // Under m_lock.
    void letGo();
    // Under m_lock: selects raw key releases while a key is down for us, and nothing otherwise.
    // A key may have come up before the selection took effect: the keyboard's state, asked right
    // behind it, tells (see releaseKeysFoundUp()).
    void listenForReleases();
    // Under m_lock: once the state asked by listenForReleases() is in, a key down for us that it
    // shows up is handed on as released, after every event the server sent before it. True when
    // the answer was taken.
    bool releaseKeysFoundUp();

    Xcb::Connection m_connection;
    const std::chrono::milliseconds m_holdLimit;
    const std::chrono::milliseconds m_unreadLimit;
    const std::function<void()> m_eventsWaiting;
    int m_wakeFd = -1;
    quint8 m_xinputOpcode = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;

    mutable std::mutex m_lock;  // guards everything below
    std::deque<xcb_generic_event_t *> m_events;
    // The oldest key press not taken yet, and since when it waits: it may have frozen the keyboard.
    std::optional<quint32> m_waitingPress;
    Clock::time_point m_pressSince;
    bool m_holding = false;
    std::optional<quint32> m_letGoAt;
    bool m_holdsCore = false;
    QList<quint16> m_masters;
    Clock::time_point m_holdSince;
    std::optional<quint32> m_thawedAt;  // the sequence number of the newest thaw
    // Keys whose raw release is handed on: pressed as this connection saw, and as the main
    // thread says.
    std::bitset<256> m_pressedHere;
    std::bitset<256> m_chordKeysDown;
    // The server time of each key's newest press known here, and as it was when the state was
    // asked.
    std::array<xcb_timestamp_t, 256> m_pressTimes{};
    std::array<xcb_timestamp_t, 256> m_askedPressTimes{};
    bool m_hearsReleases = false;
    std::optional<unsigned int> m_keymapRequest;  // the state asked with the selection, unread
    bool m_quitting = false;
    std::thread m_thread;
};

} // namespace Platform
