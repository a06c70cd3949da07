#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

// A named worker thread that runs tasks one at a time, in order: the save queue
// ("ortix.store.save"), the log queue ("ortix.log") and the injector ("ortix.injector").
//
// Order: tasks run by due time, and tasks due at the same moment in submission order; `async`
// tasks are due at once, `asyncAfter` tasks when their delay has passed.
//
// Shutdown: the destructor lets the thread finish the task it is running, then runs every task
// that is already due (everything submitted with `async`, and delayed tasks whose time has come),
// drops delayed tasks whose time has not come yet, and joins the thread. So work that was asked
// for "now" is never lost to a shutdown, while a pending debounce simply does not fire.
//
// A task must not throw. A queue must outlive whatever submits to it.
class SerialQueue
{
public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    // Shared between a delayed task and whoever may cancel it.
    class Cancellable
    {
    public:
        Cancellable() = default;

        // Prevents the task from running if it has not started. True when this call stopped it;
        // false when it had started or finished already, or was cancelled before.
        bool cancel() const;
        bool isCancelled() const;
        // True until the task has started or was cancelled.
        bool isPending() const;

    private:
        friend class SerialQueue;
        struct State;
        explicit Cancellable(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    // `label` names the thread (the system shows its first 15 bytes).
    explicit SerialQueue(const QString &label);
    ~SerialQueue();

    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    QString label() const { return m_label; }

    // True when called from a task of this queue.
    bool isCurrent() const;

    void async(Task task);
    Cancellable asyncAfter(std::chrono::milliseconds delay, Task task);

    // Runs `task` on the queue after everything submitted before it, and waits for it to finish.
    // Called from a task of this queue, it runs `task` at once instead of waiting for itself.
    void sync(const Task &task);

private:
    struct Entry
    {
        Clock::time_point due;
        quint64 sequence = 0;
        Task task;
        std::shared_ptr<Cancellable::State> state;
    };
    struct Later
    {
        bool operator()(const Entry &a, const Entry &b) const
        {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    void enqueue(Clock::time_point due, Task task, std::shared_ptr<Cancellable::State> state);
    void run();

    const QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::priority_queue<Entry, std::vector<Entry>, Later> m_entries;
    quint64 m_nextSequence = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
