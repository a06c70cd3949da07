#include "Platform/X11/X11HotKeyHoldGuard.h"

#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace Platform {

X11HotKeyHoldGuard::X11HotKeyHoldGuard(std::chrono::milliseconds holdLimit, std::chrono::milliseconds unreadLimit,
                                       std::function<void()> eventsWaiting)
    : m_holdLimit(holdLimit)
    , m_unreadLimit(unreadLimit)
    , m_eventsWaiting(std::move(eventsWaiting))
{
    xcb_window_t root = XCB_WINDOW_NONE;
    m_connection = Xcb::connectToScreen(nullptr, &root);
    xcb_connection_t *c = m_connection.get();
    if (!c || root == XCB_WINDOW_NONE) {
        m_connection.reset();
        return;
    }
    m_root = root;
    // XInput 2 grabs need the version announced; the keys come as on the main connection.
    const Xcb::Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id); xinput && xinput->present)
        m_xinputOpcode = xinput->major_opcode;
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        Xcb::detectAutoRepeat(c);
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without the thread that reads it, the connection takes no grab: nothing would answer them.
    if (m_wakeFd < 0) {
        m_connection.reset();
        return;
    }
    m_thread = std::thread([this] { run(); });
}

X11HotKeyHoldGuard::~X11HotKeyHoldGuard()
{
    {
        const std::lock_guard lock(m_lock);
        m_quitting = true;
    }
    wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    for (xcb_generic_event_t *event : m_events)
        std::free(event);
}

void X11HotKeyHoldGuard::wake()
{
    if (m_wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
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

xcb_generic_event_t *X11HotKeyHoldGuard::takeEvent()
{
    const std::lock_guard lock(m_lock);
    if (m_events.empty())
        return nullptr;
    xcb_generic_event_t *event = m_events.front();
    m_events.pop_front();
    if (m_waitingPress && event->full_sequence >= *m_waitingPress && (event->response_type & 0x7f) == XCB_KEY_PRESS) {
        // The next press waits from now on.
        m_waitingPress.reset();
        for (const xcb_generic_event_t *next : m_events) {
            if ((next->response_type & 0x7f) == XCB_KEY_PRESS) {
                m_waitingPress = next->full_sequence;
                m_pressSince = Clock::now();
                break;
            }
        }
    }
    return event;
}

void X11HotKeyHoldGuard::catchUp()
{
    if (!m_connection)
        return;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    collect();
}

void X11HotKeyHoldGuard::collect()
{
    if (!m_connection)
        return;
    bool waiting = false;
    {
        const std::lock_guard lock(m_lock);
        waiting = gather(false);
    }
    if (waiting && m_eventsWaiting)
        m_eventsWaiting();
}

bool X11HotKeyHoldGuard::gather(bool read)
{
    xcb_connection_t *c = m_connection.get();
    const bool hadEvents = !m_events.empty();
    for (;;) {
        xcb_generic_event_t *event = read ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c);
        read = false;
        if (!event) {
            // Reading the state's answer may have read events behind it: those come next.
            if (releaseKeysFoundUp())
                continue;
            listenForReleases();
            return !hadEvents && !m_events.empty();
        }
        if (!wanted(event)) {
            std::free(event);
            continue;
        }
        // A press through a grab that freezes the keyboard keeps it frozen until it is answered.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS && !m_waitingPress) {
            m_waitingPress = event->full_sequence;
            m_pressSince = Clock::now();
        }
        m_events.push_back(event);
    }
}

bool X11HotKeyHoldGuard::wanted(const xcb_generic_event_t *event)
{
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS) {
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
        m_pressedHere.set(press->detail);
        m_pressTimes[press->detail] = press->time;
        return true;
    }
    if (type != XCB_GE_GENERIC || !m_xinputOpcode)
        return true;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != m_xinputOpcode)
        return true;
    // Device key events come only from this connection's holds; the raw ones from every keyboard.
    // Key codes past 255 name no key a chord has.
    if (generic->event_type == XCB_INPUT_KEY_PRESS) {
        const auto *press = reinterpret_cast<const xcb_input_key_press_event_t *>(event);
        if (press->detail < 256) {
            m_pressedHere.set(press->detail);
            m_pressTimes[press->detail] = press->time;
        }
        return true;
    }
    if (generic->event_type != XCB_INPUT_RAW_KEY_RELEASE)
        return true;
    const quint32 detail = reinterpret_cast<const xcb_input_raw_key_release_event_t *>(event)->detail;
    if (detail >= 256 || (!m_pressedHere.test(detail) && !m_chordKeysDown.test(detail)))
        return false;
    m_pressedHere.reset(detail);
    return true;
}

void X11HotKeyHoldGuard::setChordKeyDown(xcb_keycode_t keycode, bool down, xcb_timestamp_t pressTime)
{
    const std::lock_guard lock(m_lock);
    m_chordKeysDown.set(keycode, down);
    if (down)
        m_pressTimes[keycode] = pressTime;
    listenForReleases();
}

void X11HotKeyHoldGuard::listenForReleases()
{
    const bool wanted = (m_pressedHere | m_chordKeysDown).any();
    if (!m_xinputOpcode || wanted == m_hearsReleases)
        return;
    xcb_connection_t *c = m_connection.get();
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, wanted ? quint32(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE) : 0};
    xcb_input_xi_select_events(c, m_root, 1, &selection.head);
    m_hearsReleases = wanted;
    if (m_keymapRequest)
        xcb_discard_reply(c, *m_keymapRequest);
    m_keymapRequest.reset();
    if (wanted) {
        m_keymapRequest = xcb_query_keymap(c).sequence;
        m_askedPressTimes = m_pressTimes;
    }
    xcb_flush(c);
}

bool X11HotKeyHoldGuard::releaseKeysFoundUp()
{
    if (!m_keymapRequest)
        return false;
    xcb_connection_t *c = m_connection.get();
    void *answer = nullptr;
    xcb_generic_error_t *error = nullptr;
    if (!xcb_poll_for_reply(c, *m_keymapRequest, &answer, &error))
        return false;
    const quint32 sequence = *m_keymapRequest;
    m_keymapRequest.reset();
    std::free(error);
    const Xcb::Reply<xcb_query_keymap_reply_t> keymap(static_cast<xcb_query_keymap_reply_t *>(answer));
    if (!keymap)
        return true;
    const std::bitset<256> down = m_pressedHere | m_chordKeysDown;
    for (quint32 keycode = 0; keycode < 256; ++keycode) {
        if (!down.test(keycode) || (keymap->keys[keycode / 8] & (1u << (keycode % 8))))
            continue;
        // Its raw release came before the selection: told as that release would have been.
        auto *release = static_cast<xcb_input_raw_key_release_event_t *>(
            std::calloc(1, sizeof(xcb_input_raw_key_release_event_t)));
        if (!release)
            break;
        release->response_type = XCB_GE_GENERIC;
        release->extension = m_xinputOpcode;
        release->event_type = XCB_INPUT_RAW_KEY_RELEASE;
        release->detail = keycode;
        release->time = m_askedPressTimes[keycode];
        release->full_sequence = sequence;
        m_pressedHere.reset(keycode);
        m_events.push_back(reinterpret_cast<xcb_generic_event_t *>(release));
    }
    return true;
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
    xcb_connection_t *c = m_connection.get();
    std::optional<quint32> first;
    if (m_holdsCore)
        first = xcb_ungrab_keyboard(c, XCB_CURRENT_TIME).sequence;
    for (const quint16 device : std::as_const(m_masters)) {
        const quint32 sequence = xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, device).sequence;
        if (!first)
            first = sequence;
    }
    xcb_flush(c);
    m_holding = false;
    m_letGoAt = first;
    m_masters.clear();
}

void X11HotKeyHoldGuard::run()
{
    xcb_connection_t *c = m_connection.get();
    const int connectionFd = xcb_get_file_descriptor(c);
    std::unique_lock lock(m_lock);
    while (!m_quitting && !xcb_connection_has_error(c)) {
        const Clock::time_point now = Clock::now();
        if (m_holding && now >= m_holdSince + m_holdLimit) {
            letGo();
            continue;
        }
        // The main thread is away: the press waits, and the keyboard runs on meanwhile. Harmless
        // when the press froze nothing.
        if (m_waitingPress && now >= m_pressSince + m_unreadLimit) {
            m_thawedAt = xcb_allow_events(c, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME).sequence;
            xcb_flush(c);
            m_waitingPress.reset();
            continue;
        }
        std::optional<Clock::time_point> due;
        if (m_holding)
            due = m_holdSince + m_holdLimit;
        if (m_waitingPress && (!due || m_pressSince + m_unreadLimit < *due))
            due = m_pressSince + m_unreadLimit;
        const int timeoutMs = due ? int(std::chrono::ceil<std::chrono::milliseconds>(*due - now).count()) : -1;
        lock.unlock();

        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {connectionFd, POLLIN, 0}};
        poll(fds, 2, timeoutMs);
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(m_wakeFd, &count, sizeof count);
        }

        lock.lock();
        if (gather((fds[1].revents & POLLIN) != 0) && m_eventsWaiting) {
            lock.unlock();
            m_eventsWaiting();
            lock.lock();
        }
    }
}

} // namespace Platform
