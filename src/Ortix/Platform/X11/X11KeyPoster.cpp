#include "Platform/X11/X11KeyPoster.h"

#include "Matching/InputClock.h"
#include "Platform/OwnEventLedger.h"
#include "Keys/VirtualKeyTable.h"

#include <thread>

namespace Platform {
namespace {

constexpr auto modifierPollInterval = std::chrono::milliseconds(10);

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

    int screenNumber = 0;
    Xcb::Connection connection(xcb_connect(nullptr, &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(connection.get(), &xcb_test_id);
    if (!xtest || !xtest->present)
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return false;
    m_root = screens.data->root;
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
    xcb_connection_t *c = m_connection.get();

    m_ledger.record(static_cast<quint16>(*keycode - VirtualKeyTable::xKeycodeOffset), down, InputClock::monotonicNow());
    // Checked, so the key has reached the server before the injector starts its next pause.
    const xcb_void_cookie_t cookie = xcb_test_fake_input_checked(
        c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *keycode, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    if (const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie)); error || xcb_connection_has_error(c)) {
        m_ledger.withdrawNewest();
        return false;
    }
    return true;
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
