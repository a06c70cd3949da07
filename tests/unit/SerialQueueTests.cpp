#include "Support/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

using namespace std::chrono_literals;

namespace {

// A gate the test opens; tasks queued behind a closed gate are provably not started yet.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
    void open()
    {
        std::lock_guard lock(mutex);
        isOpen = true;
        opened.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return isOpen; });
    }
};

TEST(SerialQueue, RunsTasksOneAtATimeInSubmissionOrder)
{
    SerialQueue queue(QStringLiteral("ortix.test"));
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    queue.sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialQueue, TasksFromSeveralThreadsKeepEachThreadsOrder)
{
    SerialQueue queue(QStringLiteral("ortix.test"));
    std::vector<std::pair<int, int>> seen;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                queue.async([&, t, i] { seen.emplace_back(t, i); });
        });
    }
    for (auto &producer : producers)
        producer.join();
    queue.sync([] {});
    ASSERT_EQ(seen.size(), 400u);
    int next[4] = {0, 0, 0, 0};
    for (const auto &[t, i] : seen)
        EXPECT_EQ(i, next[t]++);
}

TEST(SerialQueue, RunsOnItsOwnNamedThread)
{
    SerialQueue queue(QStringLiteral("ortix.store.save"));
    std::thread::id worker;
    char name[32] = {};
    bool current = false;
    queue.sync([&] {
        worker = std::this_thread::get_id();
        pthread_getname_np(pthread_self(), name, sizeof name);
        current = queue.isCurrent();
    });
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_STREQ(name, "ortix.store.sav");
    EXPECT_TRUE(current);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncWaitsForEarlierWorkAndRunsInlineFromItsOwnTask)
{
    SerialQueue queue(QStringLiteral("ortix.test"));
    std::vector<int> order;
    queue.async([&] {
        std::this_thread::sleep_for(20ms);
        order.push_back(1);
    });
    queue.sync([&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    bool inner = false;
    queue.sync([&] { queue.sync([&] { inner = true; }); });
    EXPECT_TRUE(inner);
}

TEST(SerialQueue, DelayedTaskWaitsForItsTimeAndLetsLaterAsyncWorkPass)
{
    SerialQueue queue(QStringLiteral("ortix.test"));
    std::vector<int> order;
    const auto start = SerialQueue::Clock::now();
    SerialQueue::Clock::time_point ranAt;
    Gate done;
    queue.asyncAfter(60ms, [&] {
        order.push_back(1);
        ranAt = SerialQueue::Clock::now();
        done.open();
    });
    queue.async([&] { order.push_back(2); });
    done.wait();
    queue.sync([] {});
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_GE(ranAt - start, 60ms);
}

TEST(SerialQueue, CancelStopsATaskThatHasNotStarted)
{
    SerialQueue queue(QStringLiteral("ortix.test"));
    std::atomic<bool> ran{false};
    auto handle = queue.asyncAfter(30ms, [&] { ran = true; });
    EXPECT_TRUE(handle.isPending());
    EXPECT_TRUE(handle.cancel());
    EXPECT_TRUE(handle.isCancelled());
    EXPECT_FALSE(handle.cancel());
    std::this_thread::sleep_for(60ms);
    queue.sync([] {});
    EXPECT_FALSE(ran);
}

TEST(SerialQueue, CancelAfterTheTaskStartedChangesNothing)
{
    SerialQueue queue(QStringLiteral("ortix.test"));
    Gate started;
    Gate release;
    std::atomic<bool> finished{false};
    auto handle = queue.asyncAfter(0ms, [&] {
        started.open();
        release.wait();
        finished = true;
    });
    started.wait();
    EXPECT_FALSE(handle.isPending());
    EXPECT_FALSE(handle.cancel());
    EXPECT_FALSE(handle.isCancelled());
    release.open();
    queue.sync([] {});
    EXPECT_TRUE(finished);
}

TEST(SerialQueue, DestructorRunsDueWorkAndDropsDelayedWorkNotYetDue)
{
    std::atomic<int> dueRuns{0};
    std::atomic<bool> delayedRan{false};
    SerialQueue::Cancellable handle;
    {
        SerialQueue queue(QStringLiteral("ortix.test"));
        Gate release;
        queue.async([&] { release.wait(); });
        for (int i = 0; i < 50; ++i)
            queue.async([&] { dueRuns.fetch_add(1); });
        handle = queue.asyncAfter(10s, [&] { delayedRan = true; });
        release.open();
    }
    EXPECT_EQ(dueRuns.load(), 50);
    EXPECT_FALSE(delayedRan);
    EXPECT_TRUE(handle.isPending());
    EXPECT_TRUE(handle.cancel());
}

} // namespace
