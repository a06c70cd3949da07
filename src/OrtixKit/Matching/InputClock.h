#pragma once

#include "Matching/ExpansionDecision.h"
#include "Matching/InputQuiescenceGuard.h"

#include <QtGlobal>

#include <functional>
#include <mutex>
#include <optional>

// The time of the latest user input, shared by the input listener (which marks it for every
// key-down and click), the main thread (which arms guards) and the injector thread (which asks
// for decisions before it erases and pastes). Times are seconds on the monotonic clock since boot,
// the base the X server stamps input events with, so event times and `now` compare directly.
class InputClock {
public:
    using Clock = std::function<double()>;

    explicit InputClock(Clock now = &InputClock::monotonicNow);

    InputClock(const InputClock &) = delete;
    InputClock &operator=(const InputClock &) = delete;

    static double seconds(quint64 sinceBootNanos);
    static double monotonicNow();

    // A time earlier than the latest mark never moves it back: events may arrive out of order.
    void mark(double at);
    std::optional<double> lastInputAt() const;

    InputQuiescenceGuard arm() const;
    ExpansionDecision decide(const InputQuiescenceGuard &guard) const;

private:
    mutable std::mutex m_lock;          // guards m_last only; held for the copy or update alone
    std::optional<double> m_last;
    const Clock m_clock;
};
