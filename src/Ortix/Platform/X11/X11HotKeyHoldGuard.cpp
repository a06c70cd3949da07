#include "Platform/X11/X11HotKeyHoldGuard.h"

#include "Platform/X11/XcbHeaders.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace Platform {

X11HotKeyHoldGuard::X11HotKeyHoldGuard(xcb_connection_t *connection, std::chrono::milliseconds holdLimit,
                                       std::chrono::milliseconds unreadLimit)
    : m_connection(connection)
    , m_holdLimit(holdLimit)
    , m_unreadLimit(unreadLimit)
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd >= 0)
        m_thread = std::thread([this] { run(); });
}

X11HotKeyHoldGuard::~X11HotKeyHoldGuard()
{
    {
        const std::lock_guard lock(m_lock);
        m_quitting = true;
    }
    m_changed.notify_all();
    wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void X11HotKeyHoldGuard::wake()
{
    if (m_wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

void X11HotKeyHoldGuard::setWatchingFreezes(bool watching)
{
    {
        const std::lock_guard lock(m_lock);
        m_watching = watching;
    }
    wake();
}

void X11HotKeyHoldGuard::holdBegan(bool core, const QList<quint16> &masters)
{
    {
        const std::lock_guard lock(m_lock);
        m_holding = true;
        m_letGoAt.reset();
        m_holdsCore = core;
        m_masters = masters;
        m_holdSince = Clock::now();
    }
    wake();
}

void X11HotKeyHoldGuard::holdEnded()
{
    {
        const std::lock_guard lock(m_lock);
        m_holding = false;
        m_masters.clear();
    }
    wake();
}

bool X11HotKeyHoldGuard::thawedSince(quint32 eventSequence) const
{
    const std::lock_guard lock(m_lock);
    return m_thawedAt && eventSequence < *m_thawedAt;
}

std::optional<quint32> X11HotKeyHoldGuard::letGoAt() const
{
    const std::lock_guard lock(m_lock);
    return m_letGoAt;
}

void X11HotKeyHoldGuard::letGo()
{
    std::optional<quint32> first;
    if (m_holdsCore)
        first = xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME).sequence;
    for (const quint16 device : std::as_const(m_masters)) {
        const quint32 sequence = xcb_input_xi_ungrab_device(m_connection, XCB_CURRENT_TIME, device).sequence;
        if (!first)
            first = sequence;
    }
    xcb_flush(m_connection);
    m_holding = false;
    m_letGoAt = first;
    m_masters.clear();
}

void X11HotKeyHoldGuard::run()
{
    const int connectionFd = xcb_get_file_descriptor(m_connection);
    std::unique_lock lock(m_lock);
    while (!m_quitting) {
        int timeoutMs = -1;
        if (m_holding) {
            const Clock::time_point due = m_holdSince + m_holdLimit;
            if (Clock::now() >= due) {
                letGo();
                continue;
            }
            timeoutMs = int(std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count());
        }
        const bool watching = m_watching;
        lock.unlock();

        // Sleeps until the server has something for the main thread (or a change here): only then
        // can a press be waiting with the keyboard frozen.
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {connectionFd, short(watching ? POLLIN : 0), 0}};
        poll(fds, watching ? 2 : 1, timeoutMs);
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(m_wakeFd, &count, sizeof count);
        }
        const bool unread = watching && (fds[1].revents & POLLIN);
        const quint64 readsBefore = m_reads.load(std::memory_order_relaxed);

        lock.lock();
        if (!unread || m_quitting)
            continue;
        // A main thread at work reads the connection within milliseconds.
        m_changed.wait_for(lock, m_unreadLimit, [this] { return m_quitting; });
        if (m_quitting || !m_watching || m_reads.load(std::memory_order_relaxed) != readsBefore)
            continue;
        pollfd still{connectionFd, POLLIN, 0};
        if (poll(&still, 1, 0) != 1 || !(still.revents & POLLIN))
            continue;
        // Harmless when nothing is frozen: the server ignores it then.
        m_thawedAt = xcb_allow_events(m_connection, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME).sequence;
        xcb_flush(m_connection);
        // While the main thread stays away the socket stays readable: the next round thaws again,
        // so a hot key pressed meanwhile freezes the keyboard no longer than this wait.
    }
}

} // namespace Platform
