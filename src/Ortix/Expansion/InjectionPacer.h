#pragma once

#include "Expansion/PaceClock.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The waits of the injector's queue: the pauses between its keys, and its visits to the main
// thread, where the selections, the keyboard hold and the front window live. Each visit posts one
// call to the main thread and sleeps until it ran, while the main thread never waits for the
// queue. Shutting down ends every wait at once, the one under way and any to come, so the queue
// can be joined from the main thread.
//
// It also keeps the count of stops (the user paused expansion), under the same lock: an injection
// compares the count it started with against the current one before each step.
//
// Lives on the main thread; the calls it posted there die with it.
class InjectionPacer final : public QObject {
    Q_OBJECT

public:
    // The clock paces every pause; none: the steady clock.
    explicit InjectionPacer(std::unique_ptr<PaceClock> clock, QObject *parent = nullptr);

    PaceClock &clock() { return *m_clock; }

    // Sleeps on the calling thread; false when shutting down.
    bool pause(std::chrono::milliseconds duration);
    bool pauseUntil(PaceClock::TimePoint when);

    // Runs `work` on the main thread and waits for it; false when shutting down first (then
    // `work` never runs). On the main thread itself it runs at once.
    bool onMainThread(const std::function<void()> &work);

    // Ends every pause and visit, now and from now on.
    void shutDown();
    bool isShuttingDown();

    // The stops made so far: stop() counts one more.
    quint64 stops();
    void stop();

private:
    struct Call;

    const std::unique_ptr<PaceClock> m_clock;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_shuttingDown = false;
    quint64 m_stops = 0;
};
