#pragma once

#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <mutex>

namespace Platform {

// Tells the program's own synthetic keys from everyone else's. The synthetic-input device is
// shared with on-screen keyboards, remote desktops and test tools, so the device alone proves
// nothing: the poster writes down each key before it sends it, and the listener takes a key from
// that device as ours only when it is the oldest key still written down. Used from the injector
// thread (record) and the main thread (claim).
class OwnEventLedger {
public:
    // How long, in event time, an entry waits for its event. One that never shows up (a request the
    // server refused) would otherwise make every later key of ours look like the user's.
    static constexpr double entryLifetime = 2.0;

    // `at`: seconds on CLOCK_MONOTONIC, taken just before the request goes out.
    void record(quint16 evdevCode, bool press, double at);

    // For an event of the synthetic-input device: true, and the entry is used up, when it matches
    // the oldest entry. Entries recorded more than entryLifetime before `eventTime` are dropped
    // first.
    bool claim(quint16 evdevCode, bool press, double eventTime);

    // For a request that could not be sent after it was recorded.
    void withdrawNewest();

    bool isEmpty() const;

    // The listener notes each press it took as ours, by its X server time. The server reports a
    // grabbed hot key after the raw event of the same press, with the same time: the hot keys ask
    // here so that a snippet's own keys never fire them.
    void noteOwnPress(quint16 evdevCode, quint32 serverTime);
    bool wasOwnPress(quint16 evdevCode, quint32 serverTime) const;

private:
    struct Entry {
        quint16 evdevCode = 0;
        bool press = false;
        double at = 0;
    };

    struct Press {
        quint16 evdevCode = 0;
        quint32 serverTime = 0;
    };
    // A hot key arrives right after its raw event; a few presses back are plenty.
    static constexpr std::size_t notedPresses = 16;

    mutable std::mutex m_lock;  // guards m_entries and m_ownPresses
    std::deque<Entry> m_entries;
    std::deque<Press> m_ownPresses;
};

} // namespace Platform
