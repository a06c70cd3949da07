#pragma once

#include "Expansion/PaceClock.h"

#include <algorithm>
#include <atomic>

// A pace clock that moves only while the injector sleeps: each pause still takes its time on the
// steady clock, so targets and tests get at least that long to act, but a deadline counts only the
// pauses made before it. A main thread that answers late, or a queue the scheduler wakes late,
// then makes an injection slower and never makes it miss a limit.
class SleepTimeClock final : public PaceClock {
public:
    TimePoint now() override { return m_now.load(); }

    bool sleepUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &wake, TimePoint when,
                    const std::function<bool()> &stopped) override
    {
        const TimePoint from = m_now.load();
        if (when > from && wake.wait_for(lock, when - from, stopped))
            return false;
        if (stopped())
            return false;
        m_now.store(std::max(from, when));
        return true;
    }

private:
    std::atomic<TimePoint> m_now{std::chrono::steady_clock::now()};
};
