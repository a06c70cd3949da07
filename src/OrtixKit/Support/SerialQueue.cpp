#include "Support/SerialQueue.h"

#include <atomic>

#include <pthread.h>

struct SerialQueue::Cancellable::State
{
    enum : int { Pending, Started, Cancelled };
    std::atomic<int> value{Pending};
};

bool SerialQueue::Cancellable::cancel() const
{
    if (!m_state)
        return false;
    int expected = State::Pending;
    return m_state->value.compare_exchange_strong(expected, State::Cancelled);
}

bool SerialQueue::Cancellable::isCancelled() const
{
    return m_state && m_state->value.load() == State::Cancelled;
}

bool SerialQueue::Cancellable::isPending() const
{
    return m_state && m_state->value.load() == State::Pending;
}

SerialQueue::SerialQueue(const QString &label)
    : m_label(label)
{
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialQueue::async(Task task)
{
    enqueue(Clock::now(), std::move(task), nullptr);
}

SerialQueue::Cancellable SerialQueue::asyncAfter(std::chrono::milliseconds delay, Task task)
{
    auto state = std::make_shared<Cancellable::State>();
    enqueue(Clock::now() + delay, std::move(task), state);
    return Cancellable(state);
}

void SerialQueue::sync(const Task &task)
{
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void SerialQueue::enqueue(Clock::time_point due, Task task, std::shared_ptr<Cancellable::State> state)
{
    {
        std::lock_guard lock(m_mutex);
        m_entries.push(Entry{due, m_nextSequence++, std::move(task), std::move(state)});
    }
    m_wake.notify_all();
}

void SerialQueue::run()
{
    // Linux keeps 15 bytes of a thread name; the labels are chosen to read well cut there.
    pthread_setname_np(pthread_self(), m_label.toUtf8().left(15).constData());

    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_entries.empty()) {
            if (m_stopping)
                return;
            m_wake.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        if (m_entries.top().due > now) {
            if (m_stopping)
                return; // only delayed work whose time has not come is left: drop it
            m_wake.wait_until(lock, m_entries.top().due);
            continue;
        }
        Entry entry = std::move(const_cast<Entry &>(m_entries.top()));
        m_entries.pop();
        lock.unlock();
        bool runIt = true;
        if (entry.state) {
            int expected = Cancellable::State::Pending;
            runIt = entry.state->value.compare_exchange_strong(expected, Cancellable::State::Started);
        }
        if (runIt)
            entry.task();
        entry = Entry{};
        lock.lock();
    }
}
