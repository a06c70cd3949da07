#pragma once

// The floor under bench_key_cpu's figures: the cheapest program that does what the expander must
// do over the X server, on one thread and one connection of this benchmark's own.
//
// It always listens: it selects the raw key events the program listens to, on the root window, and
// does nothing but read them. What it spends per typed key is the price of being woken for each
// press and release on this machine.
//
// Asked to, or when it hears its own trigger typed (on any keyboard), it also makes a bare
// expansion into the focused window, on the program's own pace (TextInjector's pauses) and with one
// round trip to the server before each step, where the program makes sure the user has not typed
// and the front window is still the target: the text put on the clipboard ahead of the erase, the
// BackSpaces, the paste chord with the text served to the target's paste, and the clipboard given
// up again once the restore delay has passed (the clipboard was empty). Nothing else: no thread
// hand-offs, no toolkit, no keymap, no snapshot of another program's clipboard; its matching
// compares the last key codes pressed with the trigger's. What it spends per expansion is what the
// same steps cost at least on this machine.

#include "Expansion/TextInjector.h"
#include "Platform/X11/XcbHeaders.h"
#include "ProcFigures.h"

#include <QByteArray>
#include <QString>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

class FloorProgram {
public:
    // With a `trigger` (lower-case letters, digits and a little ASCII punctuation, on a US layout)
    // it expands whenever the keys of the trigger are pressed in a row, erasing as many characters.
    FloorProgram(const QString &display, const QString &text, const QString &trigger = {})
        : m_text(text.toUtf8())
    {
        m_connection = Xcb::connectToScreen(display.toLatin1().constData(), &m_root);
        if (!m_connection || pipe(m_commands) != 0)
            return;
        xcb_connection_t *c = m_connection.get();
        const Xcb::Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id))
            m_xinputOpcode = xinput->major_opcode;
        for (const QChar character : trigger)
            m_triggerKeys.push_back(keycode(character.unicode()));
        m_window = xcb_generate_id(c);
        xcb_create_window(c, 0, m_window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_textAtom = atom("TEXT");
        m_backSpace = keycode(0xff08);
        m_control = keycode(0xffe3);
        m_v = keycode('v');
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
                        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        // Checked: when the selection is in place the thread starts.
        const Xcb::Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_root, 1, &selection.head)));
        m_thread = std::thread([this] { run(); });
        while (m_tid.load() == 0)
            std::this_thread::yield();
    }

    ~FloorProgram()
    {
        if (m_thread.joinable()) {
            command(stop);
            m_thread.join();
        }
        if (m_commands[0] >= 0) {
            close(m_commands[0]);
            close(m_commands[1]);
        }
    }

    FloorProgram(const FloorProgram &) = delete;
    FloorProgram &operator=(const FloorProgram &) = delete;

    bool isRunning() const { return m_thread.joinable(); }

    // Of the listening thread, which does all the work.
    qint64 cpuNanoseconds() const
    {
        return schedstatNanoseconds(QStringLiteral("/proc/self/task/%1/schedstat").arg(m_tid.load()));
    }
    qint64 contextSwitches() const
    {
        return ::contextSwitches(QStringLiteral("/proc/self/task/%1/status").arg(m_tid.load()));
    }

    // Starts one bare expansion that erases `backspaces` characters; returns at once.
    void expand(int backspaces) { command(static_cast<char>(backspaces)); }

    // Expansions finished so far, the clipboard given up included.
    int expansionsDone() const { return m_done.load(); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr char stop = -1;

    void command(char byte)
    {
        [[maybe_unused]] const ssize_t written = write(m_commands[1], &byte, 1);
    }

    xcb_atom_t atom(const char *name)
    {
        const Xcb::Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection.get(), xcb_intern_atom(m_connection.get(), 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection.get());
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const Xcb::Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
            m_connection.get(), xcb_get_keyboard_mapping(m_connection.get(), setup->min_keycode, uint8_t(count)), nullptr));
        xcb_keycode_t found = 0;
        if (reply) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply.get());
            for (int i = 0; i < count && !found; ++i) {
                for (int j = 0; j < reply->keysyms_per_keycode && !found; ++j) {
                    if (syms[i * reply->keysyms_per_keycode + j] == keysym)
                        found = xcb_keycode_t(setup->min_keycode + i);
                }
            }
        }
        return found;
    }

    void run()
    {
        m_tid = static_cast<qint64>(syscall(SYS_gettid));
        // As the program's injector: its pauses end when they are due, not up to 50 µs later.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        for (;;) {
            pollfd fds[2] = {{xcb_get_file_descriptor(m_connection.get()), POLLIN, 0}, {m_commands[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || xcb_connection_has_error(m_connection.get()))
                return;
            if (fds[1].revents & POLLIN) {
                char byte = 0;
                if (read(m_commands[0], &byte, 1) != 1 || byte == stop)
                    return;
                expandOnce(byte);
                ++m_done;
            }
            if (fds[0].revents & POLLIN)
                handleEvents();
            if (std::exchange(m_triggered, false)) {
                expandOnce(int(m_triggerKeys.size()));
                ++m_done;
            }
        }
    }

    // One read, then what it brought.
    void handleEvents()
    {
        for (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get()); event;
             event = xcb_poll_for_queued_event(m_connection.get())) {
            handle(event);
            std::free(event);
        }
    }

    void handle(const xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            serve(*reinterpret_cast<const xcb_selection_request_event_t *>(event));
            break;
        case XCB_SELECTION_CLEAR:
            m_served = true;  // someone else took it: nothing left to wait for
            break;
        case XCB_GE_GENERIC: {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (generic->extension == m_xinputOpcode && generic->event_type == XCB_INPUT_RAW_KEY_PRESS)
                heard(xcb_keycode_t(reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event)->detail));
            break;
        }
        default:
            break;
        }
    }

    // A key pressed: the trigger is matched when its keys were the last ones pressed.
    void heard(xcb_keycode_t code)
    {
        if (m_triggerKeys.empty())
            return;
        m_typed.push_back(code);
        if (m_typed.size() > m_triggerKeys.size())
            m_typed.erase(m_typed.begin());
        if (m_typed == m_triggerKeys) {
            m_typed.clear();
            m_triggered = true;
        }
    }

    void serve(const xcb_selection_request_event_t &request)
    {
        // Clients from before the selection conventions name no property: the target is used.
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == m_targets) {
            const xcb_atom_t offered[] = {m_targets, m_utf8, XCB_ATOM_STRING, m_textAtom};
            xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                4, offered);
        } else if (request.target == m_utf8 || request.target == XCB_ATOM_STRING || request.target == m_textAtom) {
            const xcb_atom_t type = request.target == m_textAtom ? m_utf8 : request.target;
            xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                                uint32_t(m_text.size()), m_text.constData());
            m_served = true;
        } else {
            property = XCB_ATOM_NONE;  // refused
        }
        const xcb_selection_notify_event_t notify{XCB_SELECTION_NOTIFY, 0, 0, request.time, request.requestor,
                                                  request.selection, request.target, property};
        xcb_send_event(m_connection.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_connection.get());
    }

    // Serves and hears whatever comes until `when`.
    void waitUntil(Clock::time_point when)
    {
        for (;;) {
            handleEvents();
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(when - Clock::now()).count();
            if (left <= 0)
                return;
            pollfd fd{xcb_get_file_descriptor(m_connection.get()), POLLIN, 0};
            const timespec timeout{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
            if (ppoll(&fd, 1, &timeout, nullptr) < 0 || xcb_connection_has_error(m_connection.get()))
                return;
        }
    }

    void waitFor(std::chrono::milliseconds pause) { waitUntil(Clock::now() + pause); }

    // The check before each step: one round trip, after which every event the server made before
    // it is in hand.
    void check()
    {
        const Xcb::Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
        handleEvents();
    }

    void key(xcb_keycode_t code, bool down)
    {
        xcb_test_fake_input(m_connection.get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    }

    void expandOnce(int backspaces)
    {
        const TextInjector::Pauses pauses;
        waitFor(pauses.start);
        check();  // the front window
        waitFor(pauses.beforeQuiescenceCheck);
        check();  // typing since the match
        // The text goes on the clipboard ahead of the erase, so the paste need not wait for it.
        check();
        m_served = false;
        xcb_set_selection_owner(m_connection.get(), m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection.get());
        const Clock::time_point writtenAt = Clock::now();
        for (int i = 0; i < backspaces; ++i) {
            check();
            key(m_backSpace, true);
            key(m_backSpace, false);
            xcb_flush(m_connection.get());
            waitFor(pauses.afterDelete);
        }
        waitFor(pauses.afterErasing);
        waitUntil(writtenAt + pauses.afterClipboardWrite);
        waitFor(pauses.aroundPasteKey);
        check();
        key(m_control, true);
        key(m_v, true);
        key(m_v, false);
        key(m_control, false);
        xcb_flush(m_connection.get());
        const Clock::time_point pastedAt = Clock::now();
        waitFor(pauses.aroundPasteKey);
        const Clock::time_point fetchLimit = pastedAt + pauses.fetchLimit;
        while (!m_served && Clock::now() < fetchLimit)
            waitUntil(std::min(fetchLimit, Clock::now() + pauses.fetchPoll));
        waitUntil(pastedAt + pauses.minimumRestoreDelay);
        check();
        xcb_set_selection_owner(m_connection.get(), XCB_WINDOW_NONE, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection.get());
    }

    const QByteArray m_text;
    Xcb::Connection m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_textAtom = XCB_ATOM_NONE;
    xcb_keycode_t m_backSpace = 0;
    xcb_keycode_t m_control = 0;
    xcb_keycode_t m_v = 0;
    bool m_served = false;
    quint8 m_xinputOpcode = 0;
    std::vector<xcb_keycode_t> m_triggerKeys;
    std::vector<xcb_keycode_t> m_typed;
    bool m_triggered = false;
    int m_commands[2] = {-1, -1};
    std::atomic<qint64> m_tid{0};
    std::atomic<int> m_done{0};
    std::thread m_thread;
};
