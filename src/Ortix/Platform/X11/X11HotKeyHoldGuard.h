#pragma once

#include <QList>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

struct xcb_connection_t;

namespace Platform {

// Keeps what the search hot key does to the keyboard short, whatever the main thread is doing.
// The hot key's passive grab freezes the keyboard at its press until the main thread has seen it,
// and the hold that follows lasts until the palette has the keys. A thread of its own:
// - thaws the keyboard when the main thread has left the connection unread for a while (it is
//   busy or stuck): the hot key's press then simply waits, and the user types on meanwhile;
// - lets go of every held keyboard once a hold has lasted its limit.
// It sends its requests on the main connection: a grab belongs to the connection that took it,
// and xcb takes requests from any thread.
class X11HotKeyHoldGuard {
public:
    using Clock = std::chrono::steady_clock;

    X11HotKeyHoldGuard(xcb_connection_t *connection, std::chrono::milliseconds holdLimit,
                       std::chrono::milliseconds unreadLimit);
    ~X11HotKeyHoldGuard();
    X11HotKeyHoldGuard(const X11HotKeyHoldGuard &) = delete;
    X11HotKeyHoldGuard &operator=(const X11HotKeyHoldGuard &) = delete;

    // Whether a passive grab that freezes the keyboard is in place (only then is it watched).
    void setWatchingFreezes(bool watching);
    // The main thread took these keyboards (the core one, XInput 2 masters) / gave them back.
    void holdBegan(bool core, const QList<quint16> &masters);
    void holdEnded();
    // The main thread handled an event of the connection. Any thread.
    void noteRead() { m_reads.fetch_add(1, std::memory_order_relaxed); }

    // True when the keyboard was thawed after the server made the event with this full sequence
    // number: a press from before then froze nothing that is still frozen, and the keys after it
    // went where the user typed them.
    bool thawedSince(quint32 eventSequence) const;
    // The number of the first request the thread let go of the last hold with; nothing while the
    // main thread ends its holds itself.
    std::optional<quint32> letGoAt() const;

private:
    void run();
    void wake();
    // Under m_lock.
    void letGo();

    xcb_connection_t *const m_connection;
    const std::chrono::milliseconds m_holdLimit;
    const std::chrono::milliseconds m_unreadLimit;
    int m_wakeFd = -1;
    std::atomic<quint64> m_reads{0};

    mutable std::mutex m_lock;  // guards everything below
    std::condition_variable m_changed;
    bool m_watching = false;
    bool m_holding = false;
    std::optional<quint32> m_letGoAt;
    bool m_holdsCore = false;
    QList<quint16> m_masters;
    Clock::time_point m_holdSince;
    std::optional<quint32> m_thawedAt;  // the sequence number of the newest thaw
    bool m_quitting = false;
    std::thread m_thread;
};

} // namespace Platform
