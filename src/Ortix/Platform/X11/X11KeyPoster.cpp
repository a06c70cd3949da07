#include "Platform/X11/X11KeyPoster.h"

#include "Matching/InputClock.h"
#include "Platform/OwnEventLedger.h"
#include "Keys/VirtualKeyTable.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>
#include <utility>

namespace Platform {
namespace {

constexpr auto modifierPollInterval = std::chrono::milliseconds(10);
// The server's first master keyboard, "Virtual core keyboard".
constexpr quint16 coreKeyboardDevice = 3;

// The keys down on any keyboard, a bit per X key code, as the answer to `question` tells them;
// nothing when the server does not answer.
std::optional<std::array<quint8, 32>> keysDown(xcb_connection_t *c, xcb_query_keymap_cookie_t question)
{
    const Xcb::Reply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, question, nullptr));
    if (!keymap)
        return std::nullopt;
    std::array<quint8, 32> keys{};
    std::copy(std::begin(keymap->keys), std::end(keymap->keys), keys.begin());
    return keys;
}

std::optional<std::array<quint8, 32>> keysDown(xcb_connection_t *c)
{
    return keysDown(c, xcb_query_keymap(c));
}

bool isDown(const std::array<quint8, 32> &keys, quint8 keycode)
{
    return (keys[keycode / 8] >> (keycode % 8)) & 1;
}

} // namespace

X11KeyPoster::X11KeyPoster(OwnEventLedger &ledger)
    : m_ledger(ledger)
{
}

X11KeyPoster::~X11KeyPoster() = default;

bool X11KeyPoster::ensureConnected()
{
    if (m_connection)
        return !xcb_connection_has_error(m_connection.get());
    if (m_triedToConnect)
        return false;
    m_triedToConnect = true;

    Xcb::Connection connection = Xcb::connectToScreen(nullptr, &m_root);
    if (!connection)
        return false;
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(connection.get(), &xcb_test_id);
    if (!xtest || !xtest->present)
        return false;
    m_hasXkb = xkb_x11_setup_xkb_extension(connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                           XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
    m_connection = std::move(connection);
    return true;
}

bool X11KeyPoster::postKey(quint16 virtualKeyCode, bool down)
{
    const std::lock_guard lock(m_lock);
    const std::optional<quint8> keycode = VirtualKeyTable::xKeycode(virtualKeyCode);
    if (!keycode || !ensureConnected())
        return false;
    // Checked, so the key has reached the server before the injector starts its next pause.
    return send(*keycode, down);
}

bool X11KeyPoster::replayKey(quint16 evdevCode, bool down)
{
    const std::lock_guard lock(m_lock);
    const int keycode = evdevCode + VirtualKeyTable::xKeycodeOffset;
    if (keycode > 255 || !ensureConnected())
        return false;
    return send(quint8(keycode), down);
}

bool X11KeyPoster::replayKeyOn(quint16 keyboard, quint16 evdevCode, bool down)
{
    if (keyboard == 0)
        return replayKey(evdevCode, down);
    const std::lock_guard lock(m_lock);
    const int keycode = evdevCode + VirtualKeyTable::xKeycodeOffset;
    if (keycode > 255 || !ensureConnected())
        return false;
    xcb_connection_t *c = m_connection.get();
    if (!m_hasXInput2) {
        const Xcb::Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr));
        m_hasXInput2 = version && version->major_version >= 2;
        if (!m_hasXInput2)
            return false;
    }
    // A master keyboard lists the master pointer it is paired with as its attachment.
    const auto pairedPointer = [c](quint16 masterKeyboard) -> quint16 {
        const Xcb::Reply<xcb_input_xi_query_device_reply_t> reply(
            xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, masterKeyboard), nullptr));
        if (!reply)
            return 0;
        const xcb_input_xi_device_info_iterator_t it = xcb_input_xi_query_device_infos_iterator(reply.get());
        return it.rem && it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD ? it.data->attachment : 0;
    };
    const quint16 pointer = pairedPointer(keyboard);
    const Xcb::Reply<xcb_input_xi_get_client_pointer_reply_t> own(
        xcb_input_xi_get_client_pointer_reply(c, xcb_input_xi_get_client_pointer(c, XCB_NONE), nullptr));
    // Never set, the server takes the first master pointer, the core one: set back to that.
    const quint16 back = own && own->set ? own->deviceid : pairedPointer(coreKeyboardDevice);
    if (!pointer || !back)
        return false;
    xcb_input_xi_set_client_pointer(c, XCB_NONE, pointer);
    // One connection's requests are played in order: the key goes through the other master
    // before the pointer is set back.
    const bool sent = send(quint8(keycode), down);
    xcb_input_xi_set_client_pointer(c, XCB_NONE, back);
    xcb_flush(c);
    return sent;
}

bool X11KeyPoster::send(quint8 keycode, bool down)
{
    xcb_connection_t *c = m_connection.get();
    m_ledger.record(static_cast<quint16>(keycode - VirtualKeyTable::xKeycodeOffset), down, InputClock::monotonicNow());
    const xcb_void_cookie_t cookie =
        xcb_test_fake_input_checked(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    if (const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie)); error || xcb_connection_has_error(c)) {
        m_ledger.withdrawNewest();
        return false;
    }
    return true;
}

KeyPoster::ChordResult X11KeyPoster::postChord(const QList<quint16> &modifiers, quint16 key)
{
    const std::lock_guard lock(m_lock);
    const std::optional<quint8> keycode = VirtualKeyTable::xKeycode(key);
    if (!keycode || !ensureConnected())
        return ChordResult::failed;
    xcb_connection_t *c = m_connection.get();
    // Errors of earlier chords' requests (a key code the server refused): nobody waits for them.
    while (xcb_generic_event_t *stale = xcb_poll_for_queued_event(c))
        std::free(stale);

    // Whatever is down now is someone else's: the server plays one connection's requests in
    // order, so every chord of ours had gone up before it answers this question. Asked ahead by
    // askKeysHeld(), the answer is usually here already.
    const std::optional<xcb_query_keymap_cookie_t> asked = std::exchange(m_keysHeldQuestion, std::nullopt);
    const std::optional<std::array<quint8, 32>> down = keysDown(c, asked ? *asked : xcb_query_keymap(c));
    if (down && std::any_of(down->begin(), down->end(), [](quint8 bits) { return bits != 0; }))
        return ChordResult::keysHeld;

    // The whole chord goes out in one flush and the server runs it without waiting for us, nor do
    // we wait for it: the next question on this connection (the next chord's look at the keys
    // held, the wait for modifiers) is answered only after the server has played it. Each request
    // still gets its ledger entry first.
    struct Step {
        quint8 keycode;
        bool down;
    };
    QList<Step> steps;
    for (const quint16 modifier : modifiers) {
        if (const std::optional<quint8> code = VirtualKeyTable::xKeycode(modifier))
            steps.append({*code, true});
    }
    const qsizetype modifierCount = steps.size();
    steps.append({*keycode, true});
    steps.append({*keycode, false});
    for (qsizetype i = modifierCount - 1; i >= 0; --i)
        steps.append({steps.at(i).keycode, false});

    for (const Step &step : std::as_const(steps)) {
        m_ledger.record(static_cast<quint16>(step.keycode - VirtualKeyTable::xKeycodeOffset), step.down,
                        InputClock::monotonicNow());
        xcb_test_fake_input(c, step.down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, step.keycode, XCB_CURRENT_TIME, m_root,
                            0, 0, 0);
    }
    return xcb_flush(c) > 0 && !xcb_connection_has_error(c) ? ChordResult::sent : ChordResult::failed;
}

void X11KeyPoster::askKeysHeld()
{
    const std::lock_guard lock(m_lock);
    if (!ensureConnected())
        return;
    // An earlier question nobody collected (the injection stopped at its checks) is out of date.
    if (m_keysHeldQuestion)
        xcb_discard_reply(m_connection.get(), m_keysHeldQuestion->sequence);
    m_keysHeldQuestion = xcb_query_keymap(m_connection.get());
    xcb_flush(m_connection.get());
}

int X11KeyPoster::releaseHeldModifiers()
{
    const std::lock_guard lock(m_lock);
    if (!ensureConnected())
        return 0;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    const std::optional<std::array<quint8, 32>> before = keysDown(c);
    if (!map || !before)
        return 0;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(map.get());
    const int count = xcb_get_modifier_mapping_keycodes_length(map.get());
    QList<quint8> held;
    for (int i = 0; i < count; ++i) {
        if (keycodes[i] && isDown(*before, keycodes[i]) && !held.contains(keycodes[i]))
            held.append(keycodes[i]);
    }
    if (held.isEmpty())
        return 0;
    // A release goes through only for a key the synthetic device itself holds; one the user holds
    // on a real keyboard stays down. Not written into the ledger: the listener may not run yet, and
    // a release never counts as typing.
    for (const quint8 keycode : std::as_const(held))
        xcb_test_fake_input(c, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    const std::optional<std::array<quint8, 32>> after = keysDown(c);
    if (!after)
        return 0;
    return int(std::count_if(held.cbegin(), held.cend(), [&](quint8 keycode) { return !isDown(*after, keycode); }));
}

std::optional<quint8> X11KeyPoster::heldModifiers()
{
    if (!m_hasXkb)
        return std::nullopt;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!state)
        return std::nullopt;
    return state->baseMods;
}

bool X11KeyPoster::waitForModifiersReleased(std::chrono::milliseconds limit)
{
    const std::lock_guard lock(m_lock);
    if (!ensureConnected())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::optional<quint8> held = heldModifiers();
        if (!held)
            return true;  // no way to tell; go ahead as the other platform would
        if (*held == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(modifierPollInterval);
    }
}

} // namespace Platform
