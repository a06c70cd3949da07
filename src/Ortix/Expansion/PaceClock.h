#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// The time an injection is paced by: its pauses, its deadlines (keys held, a paste not fetched,
// the clipboard's restore delay) and the times they count from. The program's is the steady
// clock; tests put in one of their own, so that a deadline depends on the pauses the injection
// made and not on how soon the scheduler let it run.
class PaceClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~PaceClock() = default;

    virtual TimePoint now() = 0;
    // Waits on `wake` (with `lock` held, as for a condition variable) until `when`, or until
    // `stopped` holds; false in the second case.
    virtual bool sleepUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &wake, TimePoint when,
                            const std::function<bool()> &stopped) = 0;
};

class SteadyPaceClock final : public PaceClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    bool sleepUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &wake, TimePoint when,
                    const std::function<bool()> &stopped) override
    {
        return !wake.wait_until(lock, when, stopped);
    }
};
