#include "Expansion/InjectionPacer.h"

#include <QThread>

struct InjectionPacer::Call {
    bool done = false;
    bool abandoned = false;  // the queue stopped waiting: `work` is gone
};

InjectionPacer::InjectionPacer(std::unique_ptr<PaceClock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : std::make_unique<SteadyPaceClock>())
{
}

bool InjectionPacer::pause(std::chrono::milliseconds duration)
{
    return pauseUntil(m_clock->now() + duration);
}

bool InjectionPacer::pauseUntil(PaceClock::TimePoint when)
{
    std::unique_lock lock(m_lock);
    return m_clock->sleepUntil(lock, m_wake, when, [this] { return m_shuttingDown; });
}

bool InjectionPacer::onMainThread(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return true;
    }
    auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        this,
        [this, call, &work] {
            // A call the queue gave up on (shutting down) finds `work` gone.
            {
                const std::lock_guard lock(m_lock);
                if (call->abandoned)
                    return;
            }
            work();
            {
                const std::lock_guard lock(m_lock);
                call->done = true;
            }
            m_wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [&] { return call->done || m_shuttingDown; });
    call->abandoned = !call->done;
    return call->done;
}

void InjectionPacer::shutDown()
{
    {
        const std::lock_guard lock(m_lock);
        m_shuttingDown = true;
    }
    m_wake.notify_all();
}

bool InjectionPacer::isShuttingDown()
{
    const std::lock_guard lock(m_lock);
    return m_shuttingDown;
}

quint64 InjectionPacer::stops()
{
    const std::lock_guard lock(m_lock);
    return m_stops;
}

void InjectionPacer::stop()
{
    const std::lock_guard lock(m_lock);
    ++m_stops;
}
