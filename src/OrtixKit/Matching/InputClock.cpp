#include "Matching/InputClock.h"

#include <time.h>

InputClock::InputClock(Clock now)
    : m_clock(std::move(now))
{
}

double InputClock::seconds(quint64 sinceBootNanos)
{
    return static_cast<double>(sinceBootNanos) / 1e9;
}

double InputClock::monotonicNow()
{
    // CLOCK_MONOTONIC by name rather than a library clock whose base is unspecified: a local X
    // server stamps events on this clock, and the two must agree.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return seconds(static_cast<quint64>(now.tv_sec) * 1'000'000'000ULL + static_cast<quint64>(now.tv_nsec));
}

void InputClock::mark(double at)
{
    const std::lock_guard lock(m_lock);
    if (!m_last || at > *m_last)
        m_last = at;
}

std::optional<double> InputClock::lastInputAt() const
{
    const std::lock_guard lock(m_lock);
    return m_last;
}

InputQuiescenceGuard InputClock::arm() const
{
    return InputQuiescenceGuard{m_clock()};
}

ExpansionDecision InputClock::decide(const InputQuiescenceGuard &guard) const
{
    return guard.decide(lastInputAt());
}
