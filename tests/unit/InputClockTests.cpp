#include "Matching/InputClock.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

InputClock::Clock fixedAt(double seconds)
{
    return [seconds] { return seconds; };
}

TEST(ExpansionDecision, AbortsCompareByTime)
{
    EXPECT_EQ(ExpansionDecision::abort(5.0), ExpansionDecision::abort(5.0));
    EXPECT_NE(ExpansionDecision::abort(5.0), ExpansionDecision::abort(5.5));
    EXPECT_NE(ExpansionDecision::abort(0.0), ExpansionDecision::proceed());
    EXPECT_EQ(ExpansionDecision::proceed(), ExpansionDecision::proceed());
    ASSERT_TRUE(ExpansionDecision::abort(2.5).is<ExpansionDecision::Abort>());
    EXPECT_EQ(ExpansionDecision::abort(2.5).as<ExpansionDecision::Abort>()->inputArrivedAt, 2.5);
}

TEST(InputQuiescenceGuard, OnlyLaterInputAborts)
{
    const InputQuiescenceGuard guard{5.0};
    EXPECT_EQ(guard.decide(std::nullopt), ExpansionDecision::proceed());
    EXPECT_EQ(guard.decide(4.0), ExpansionDecision::proceed());
    EXPECT_EQ(guard.decide(5.0), ExpansionDecision::proceed());
    EXPECT_EQ(guard.decide(5.001), ExpansionDecision::abort(5.001));
}

TEST(InputClock, MarksNeverMoveBackAndDecideAgainstTheLatest)
{
    InputClock clock(fixedAt(100.0));
    EXPECT_EQ(clock.lastInputAt(), std::nullopt);
    EXPECT_EQ(clock.decide(InputQuiescenceGuard{0.0}), ExpansionDecision::proceed());
    EXPECT_EQ(clock.decide(InputQuiescenceGuard{-1.0}), ExpansionDecision::proceed());

    clock.mark(5.0);
    clock.mark(3.0);
    EXPECT_EQ(clock.lastInputAt(), 5.0);
    EXPECT_EQ(clock.decide(InputQuiescenceGuard{5.0}), ExpansionDecision::proceed());
    EXPECT_EQ(clock.decide(InputQuiescenceGuard{4.999}), ExpansionDecision::abort(5.0));

    // A guard armed now proceeds until input is stamped after it.
    const InputQuiescenceGuard guard = clock.arm();
    EXPECT_EQ(guard, InputQuiescenceGuard{100.0});
    EXPECT_EQ(clock.decide(guard), ExpansionDecision::proceed());
    clock.mark(100.25);
    EXPECT_EQ(clock.decide(guard), ExpansionDecision::abort(100.25));
}

TEST(InputClock, ArmReadsTheClockEachTime)
{
    double now = 1.0;
    InputClock clock([&now] { return now; });
    EXPECT_EQ(clock.arm().armedAt, 1.0);
    now = 2.5;
    EXPECT_EQ(clock.arm().armedAt, 2.5);
}

TEST(InputClock, MonotonicBase)
{
    EXPECT_EQ(InputClock::seconds(0), 0.0);
    EXPECT_EQ(InputClock::seconds(1'500'000'000ULL), 1.5);
    EXPECT_EQ(InputClock::seconds(86'400'000'000'000ULL), 86400.0);

    const double before = InputClock::monotonicNow();
    InputClock clock;
    const double armed = clock.arm().armedAt;
    const double after = InputClock::monotonicNow();
    EXPECT_GT(before, 0.0);
    EXPECT_LE(before, armed);
    EXPECT_LE(armed, after);
}

TEST(InputClock, SharedBetweenThreads)
{
    // Listener threads mark out of order while others arm and decide: the latest mark is never
    // lost and no reader ever sees the time go backwards.
    InputClock clock(&InputClock::monotonicNow);
    constexpr int writers = 4;
    constexpr int marksPerWriter = 20000;
    std::atomic<bool> writing{true};
    std::atomic<int> backwards{0};
    std::atomic<int> decisions{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            double seen = -1.0;
            // Until the writers are done and this reader decided at least once: on a busy machine
            // it may first run before the first mark, or only after the last.
            bool decided = false;
            do {
                const std::optional<double> last = clock.lastInputAt();
                if (last) {
                    if (*last < seen)
                        ++backwards;
                    seen = *last;
                    // Armed just below the latest mark: must abort with a time at least that mark.
                    const ExpansionDecision decision = clock.decide(InputQuiescenceGuard{*last - 0.5});
                    const auto *aborted = decision.as<ExpansionDecision::Abort>();
                    if (!aborted || aborted->inputArrivedAt < *last)
                        ++backwards;
                    ++decisions;
                    decided = true;
                }
            } while (writing.load() || !decided);
        });
    }
    std::vector<std::thread> markers;
    for (int w = 0; w < writers; ++w) {
        markers.emplace_back([&clock, w] {
            for (int i = marksPerWriter - 1; i >= 0; i -= 2)
                clock.mark(static_cast<double>(i * writers + w));
            for (int i = 0; i < marksPerWriter; i += 2)
                clock.mark(static_cast<double>(i * writers + w));
        });
    }
    for (std::thread &t : markers)
        t.join();
    writing = false;
    for (std::thread &t : readers)
        t.join();

    EXPECT_EQ(clock.lastInputAt(), static_cast<double>((marksPerWriter - 1) * writers + writers - 1));
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_GT(decisions.load(), 0);
}

} // namespace
