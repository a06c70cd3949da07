#include "X11Typist.h"

#include "Platform/X11/XcbHeaders.h"
#include "X11TestSupport.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace X11Test {
namespace {

constexpr quint16 shiftKey = 42;
constexpr int shiftHoldMs = 30;
constexpr int xKeycodeOffset = 8;

// The US layout's evdev codes of what the tests type; a capital is its letter with Shift.
const QHash<QChar, quint16> &keyCodes()
{
    static const QHash<QChar, quint16> codes = [] {
        QHash<QChar, quint16> table;
        const char *rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        const quint16 firsts[] = {16, 30, 44};
        for (int row = 0; row < 3; ++row) {
            for (int i = 0; rows[row][i]; ++i)
                table.insert(QLatin1Char(rows[row][i]), quint16(firsts[row] + i));
        }
        for (int i = 1; i <= 9; ++i)
            table.insert(QChar(u'0' + i), quint16(1 + i));
        table.insert(u'0', 11);
        table.insert(u' ', 57);
        table.insert(u'\\', 43);
        table.insert(u'.', 52);
        table.insert(u',', 51);
        table.insert(u'-', 12);
        table.insert(u'\t', 15);
        table.insert(u'\n', 28);
        table.insert(QChar(0x1b), 1);
        return table;
    }();
    return codes;
}

// A key going down or up `atMs` into a run.
struct ScheduledEvent {
    int atMs;
    int order;  // keeps a stroke's own events in order when they share a time
    quint16 evdevCode;
    bool down;
};

QList<ScheduledEvent> schedule(const QList<Typist::Stroke> &strokes)
{
    using Part = Typist::Part;
    QList<ScheduledEvent> events;
    int order = 0;
    for (const Typist::Stroke &stroke : strokes) {
        if (stroke.part != Part::both) {
            events.append({stroke.atMs, order++, stroke.evdevCode, stroke.part == Part::pressOnly});
            continue;
        }
        for (const quint16 modifier : stroke.with)
            events.append({stroke.atMs, order++, modifier, true});
        if (stroke.shift)
            events.append({stroke.atMs, order++, shiftKey, true});
        events.append({stroke.atMs, order++, stroke.evdevCode, true});
        events.append({stroke.atMs + stroke.holdMs, order++, stroke.evdevCode, false});
        // Shift comes up soon after the letter went down, as a typist's little finger does, so
        // it never reaches the next key.
        if (stroke.shift)
            events.append({stroke.atMs + std::min(stroke.holdMs, shiftHoldMs), order++, shiftKey, false});
        for (auto it = stroke.with.crbegin(); it != stroke.with.crend(); ++it)
            events.append({stroke.atMs + stroke.holdMs, order++, *it, false});
    }
    std::stable_sort(events.begin(), events.end(), [](const ScheduledEvent &a, const ScheduledEvent &b) {
        return a.atMs != b.atMs ? a.atMs < b.atMs : a.order < b.order;
    });
    return events;
}

// A key of the typist's device as the server took it in, with the server's time stamp.
struct HeardEvent {
    int keycode;
    bool down;
    quint32 serverMs;
};

// A gap between two events of a run is off its pace when it differs from the gap meant by more
// than this: a scheduler a little late is no concern, a typist or server held back for a while is
// (keys bunched after it, or a key held far longer than meant).
constexpr int slackMs = 40;

// Empty when the heard keys kept the gaps between the events meant; else what was off. An event
// the server made nothing of (the release of a key that was not down) is left out.
QString offPace(const QList<ScheduledEvent> &events, const QList<HeardEvent> &heard)
{
    if (events.isEmpty())
        return {};
    struct Matched {
        qsizetype index;
        quint32 serverMs;
    };
    QList<Matched> matched;
    qsizetype next = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const int keycode = events[i].evdevCode + xKeycodeOffset;
        qsizetype at = next;
        while (at < heard.size() && (heard[at].keycode != keycode || heard[at].down != events[i].down))
            ++at;
        if (at < heard.size()) {
            matched.append({i, heard[at].serverMs});
            next = at + 1;
        }
    }
    if (matched.isEmpty())
        return QStringLiteral("the server took in none of the run's keys");
    for (qsizetype i = 1; i < matched.size(); ++i) {
        const ScheduledEvent &before = events[matched[i - 1].index];
        const ScheduledEvent &after = events[matched[i].index];
        const int meant = after.atMs - before.atMs;
        const int took = qint32(matched[i].serverMs - matched[i - 1].serverMs);
        if (std::abs(took - meant) > slackMs)
            return QStringLiteral("key events %1 and %2 of %3 reached the server %4 ms apart, meant %5 ms")
                .arg(matched[i - 1].index + 1)
                .arg(matched[i].index + 1)
                .arg(events.size())
                .arg(took)
                .arg(meant);
    }
    return {};
}

} // namespace

struct Typist::Connection {
    Xcb::Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    quint16 masterKeyboard = 0;   // the master added for the typist; 0 on the core keyboard
    // On the core keyboard: the slave typed on, through XInput 1 device events of XTest.
    quint16 device = 0;
    quint8 devicePress = 0;
    quint8 deviceRelease = 0;
    quint8 xinputOpcode = 0;
    // The slave device the typist's keys come from: the core keyboard's, or the XTest keyboard of
    // the typist's master.
    quint16 source = 0;
};

std::unique_ptr<Typist::Connection> Typist::connectWithXInput()
{
    auto connection = std::make_unique<Connection>();
    connection->connection = Xcb::connectToScreen(nullptr, &connection->root);
    if (!connection->connection)
        return nullptr;
    xcb_connection_t *c = connection->connection.get();
    const Xcb::Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!version || !xinput || !xinput->present)
        return nullptr;
    connection->xinputOpcode = xinput->major_opcode;
    return connection;
}

bool Typist::watchOwnKeys()
{
    xcb_connection_t *c = m_connection->connection.get();
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{{XCB_INPUT_DEVICE_ALL, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    const xcb_void_cookie_t selected = xcb_input_xi_select_events_checked(c, m_connection->root, 1, &selection.head);
    const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, selected));
    return !error;
}

std::unique_ptr<Typist> Typist::onCoreKeyboard()
{
    std::unique_ptr<Connection> connection = connectWithXInput();
    if (!connection)
        return nullptr;
    xcb_connection_t *c = connection->connection.get();
    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id);
    const Xcb::Reply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!devices)
        return nullptr;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        const QByteArray name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && it.data->attachment == 3
            && !name.endsWith(" XTEST keyboard")) {
            connection->device = it.data->deviceid;
            break;
        }
    }
    if (!connection->device)
        return nullptr;
    connection->source = connection->device;
    // XInput 1's DeviceKeyPress and DeviceKeyRelease, the first events after DeviceValuator.
    connection->devicePress = quint8(xinput->first_event + 1);
    connection->deviceRelease = quint8(xinput->first_event + 2);
    std::unique_ptr<Typist> typist(new Typist);
    typist->m_connection = std::move(connection);
    if (!typist->watchOwnKeys())
        return nullptr;
    return typist;
}

quint16 Typist::device() const
{
    return m_connection->device;
}

quint16 Typist::masterKeyboard() const
{
    return m_connection->masterKeyboard;
}

Typist::Stroke Typist::key(quint16 evdevCode, int atMs, int holdMs, Part part)
{
    Stroke stroke;
    stroke.evdevCode = evdevCode;
    stroke.atMs = atMs;
    stroke.holdMs = holdMs;
    stroke.part = part;
    return stroke;
}

std::optional<Typist::KeyboardState> Typist::keyboardState()
{
    xcb_connection_t *c = m_connection->connection.get();
    const Xcb::Reply<xcb_xkb_use_extension_reply_t> xkb(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    // Both questions are about this connection's keyboard: the typist's master, or the core one.
    const Xcb::Reply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    const Xcb::Reply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!xkb || !keymap || !state)
        return std::nullopt;
    KeyboardState result;
    for (int keycode = 0; keycode < 256; ++keycode) {
        if ((keymap->keys[keycode / 8] >> (keycode % 8)) & 1)
            result.keysDown.append(keycode);
    }
    result.modifiers = state->baseMods;
    return result;
}

std::unique_ptr<Typist> Typist::create()
{
    std::unique_ptr<Connection> connection = connectWithXInput();
    if (!connection)
        return nullptr;
    xcb_connection_t *c = connection->connection.get();

    // A name of its own, so a typist never finds one an earlier test left behind.
    static int created = 0;
    const QByteArray masterName = "Typist" + QByteArray::number(++created % 100);
    struct {
        quint16 type;
        quint16 length;  // in 4-byte units, this header included
        quint16 nameLength;
        quint8 sendCore;
        quint8 enable;
        char name[8];
    } add{XCB_INPUT_HIERARCHY_CHANGE_TYPE_ADD_MASTER, 4, quint16(masterName.size()), 1, 1, {}};
    std::memcpy(add.name, masterName.constData(), size_t(masterName.size()));
    const xcb_void_cookie_t added = xcb_input_xi_change_hierarchy_checked(
        c, 1, reinterpret_cast<const xcb_input_hierarchy_change_t *>(&add));
    if (const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, added)); error)
        return nullptr;

    // "Typist pointer" and "Typist keyboard", each with an XTest slave.
    quint16 masterPointer = 0;
    QHash<QByteArray, quint16> slaveKeyboards;
    const Xcb::Reply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!devices)
        return nullptr;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        const QByteArray name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD && name == masterName + " keyboard")
            connection->masterKeyboard = it.data->deviceid;
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER && name == masterName + " pointer")
            masterPointer = it.data->deviceid;
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD)
            slaveKeyboards.insert(name, it.data->deviceid);
    }
    connection->source = slaveKeyboards.value(masterName + " XTEST keyboard");
    if (!connection->masterKeyboard || !masterPointer || !connection->source)
        return nullptr;
    // XTest requests of this connection go through the typist's XTest keyboard from now on.
    const xcb_void_cookie_t pointed = xcb_input_xi_set_client_pointer_checked(c, XCB_NONE, masterPointer);
    if (const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, pointed)); error)
        return nullptr;

    std::unique_ptr<Typist> typist(new Typist);
    typist->m_connection = std::move(connection);
    if (!typist->watchOwnKeys())
        return nullptr;
    return typist;
}

Typist::~Typist()
{
    if (!m_connection->masterKeyboard)
        return;
    xcb_connection_t *c = m_connection->connection.get();
    struct {
        quint16 type;
        quint16 length;
        quint16 deviceId;
        quint8 returnMode;
        quint8 pad;
        quint16 returnPointer;
        quint16 returnKeyboard;
    } remove{XCB_INPUT_HIERARCHY_CHANGE_TYPE_REMOVE_MASTER, 3, m_connection->masterKeyboard, XCB_INPUT_CHANGE_MODE_FLOAT,
             0, 0, 0};
    const xcb_void_cookie_t removed = xcb_input_xi_change_hierarchy_checked(
        c, 1, reinterpret_cast<const xcb_input_hierarchy_change_t *>(&remove));
    const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, removed));
}

bool Typist::followCoreFocus(quint32 window)
{
    xcb_connection_t *c = m_connection->connection.get();
    if (!m_connection->masterKeyboard)
        return true;  // the core keyboard's keys go where its focus is
    // Asked the core way, this connection would hear of the typist's own keyboard (its client
    // pointer's): the core keyboard (id 3) is asked by XInput instead.
    const Xcb::Reply<xcb_input_xi_get_focus_reply_t> core(
        xcb_input_xi_get_focus_reply(c, xcb_input_xi_get_focus(c, 3), nullptr));
    if (!core || core->focus == XCB_NONE)
        return false;
    // GTK gives the focus to a child of its window.
    if (window != XCB_NONE && core->focus != window) {
        const Xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, core->focus), nullptr));
        if (!tree || tree->parent != window)
            return false;
    }
    const xcb_void_cookie_t set =
        xcb_input_xi_set_focus_checked(c, core->focus, XCB_CURRENT_TIME, m_connection->masterKeyboard);
    const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, set));
    return !error;
}

QList<Typist::Stroke> Typist::strokes(const QString &text, int paceMs, int holdMs, int startMs)
{
    QList<Stroke> result;
    int at = startMs;
    for (const QChar character : text) {
        const bool upper = character.isUpper();
        const quint16 code = keyCodes().value(upper ? character.toLower() : character, 0);
        if (code)
            result.append({code, upper, at, holdMs, {}, Part::both});
        at += paceMs;
    }
    return result;
}

bool Typist::play(const QList<Stroke> &strokes)
{
    const QList<ScheduledEvent> events = schedule(strokes);
    xcb_connection_t *c = m_connection->connection.get();
    // What came before (the keys of an earlier run) is not this run's.
    while (const Xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
    }

    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
    std::thread typing([&] {
        using Clock = std::chrono::steady_clock;
        Clock::time_point due = Clock::now();
        int previousAtMs = 0;
        for (const ScheduledEvent &event : std::as_const(events)) {
            // Each event its gap after the one before went out: a typist the machine held back
            // makes that one gap longer rather than sending the keys it is late with in a burst.
            due = std::max(due, Clock::now()) + std::chrono::milliseconds(event.atMs - previousAtMs);
            previousAtMs = event.atMs;
            std::this_thread::sleep_until(due);
            const quint8 type = m_connection->device ? (event.down ? m_connection->devicePress : m_connection->deviceRelease)
                                                     : quint8(event.down ? XCB_KEY_PRESS : XCB_KEY_RELEASE);
            xcb_test_fake_input(c, type, quint8(event.evdevCode + xKeycodeOffset), XCB_CURRENT_TIME, m_connection->root,
                                0, 0, quint8(m_connection->device));
            if (xcb_flush(c) <= 0)
                failed = true;
        }
        // Every key reached the server before the run counts as over; the server sent what it
        // made of them before its answer.
        const Xcb::Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!sync)
            failed = true;
        done = true;
    });
    waitFor([&] { return done.load(); }, 600'000);
    typing.join();

    QList<HeardEvent> heard;
    while (const Xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_queued_event(c)}) {
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event.get());
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC || generic->extension != m_connection->xinputOpcode
            || (generic->event_type != XCB_INPUT_RAW_KEY_PRESS && generic->event_type != XCB_INPUT_RAW_KEY_RELEASE))
            continue;
        const auto *raw = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event.get());
        // The slave's own event; its master hears of it as well, under its own id.
        if (raw->sourceid != m_connection->source || raw->deviceid != m_connection->source
            || (raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT))
            continue;
        heard.append({int(raw->detail), generic->event_type == XCB_INPUT_RAW_KEY_PRESS, raw->time});
    }
    m_offPace = offPace(events, heard);
    return !failed;
}

Typist::PacedPlay Typist::playAtPace(const QList<Stroke> &strokes, const std::function<bool()> &again, int tries)
{
    PacedPlay result;
    for (int run = 1;; ++run) {
        result.sent = play(strokes);
        result.atPace = m_offPace.isEmpty();
        if (!result.sent || result.atPace)
            return result;
        if (run >= tries) {
            std::printf("[ retyped  ] %d of %d runs typed again, the last kept off its pace: %s\n", result.retyped, tries,
                        qPrintable(m_offPace));
            std::fflush(stdout);
            return result;
        }
        ++result.retyped;
        std::printf("[ retyped  ] run typed again (%d so far): %s\n", result.retyped, qPrintable(m_offPace));
        std::fflush(stdout);
        if (!again())
            return result;
    }
}

} // namespace X11Test
