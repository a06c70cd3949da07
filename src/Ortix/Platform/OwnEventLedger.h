#pragma once

#include <QtGlobal>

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

private:
    struct Entry {
        quint16 evdevCode = 0;
        bool press = false;
        double at = 0;
    };

    mutable std::mutex m_lock;  // guards m_entries only
    std::deque<Entry> m_entries;
};

} // namespace Platform
