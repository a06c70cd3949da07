#pragma once

// The XKB protocol header names a field `explicit`, a keyword in C++.
#include <xcb/xcb.h>
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xcb/res.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace Xcb {

// Owners for replies and events (malloc'd by xcb) and for xkbcommon objects.
struct FreeDeleter {
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct XkbDeleter {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
    void operator()(xkb_compose_table *table) const { xkb_compose_table_unref(table); }
    void operator()(xkb_compose_state *state) const { xkb_compose_state_unref(state); }
};
using Context = std::unique_ptr<xkb_context, XkbDeleter>;
using Keymap = std::unique_ptr<xkb_keymap, XkbDeleter>;
using State = std::unique_ptr<xkb_state, XkbDeleter>;
using ComposeTable = std::unique_ptr<xkb_compose_table, XkbDeleter>;
using ComposeState = std::unique_ptr<xkb_compose_state, XkbDeleter>;

struct ConnectionDeleter {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// The root window of screen `screenNumber` (as xcb_connect chose it), or none when the server
// has no such screen.
inline xcb_window_t screenRoot(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A connection of the caller's own to `display` (null: the one DISPLAY names), and in `root` the
// root window of the screen it chose; null when the server cannot be reached or has no such screen.
inline Connection connectToScreen(const char *display, xcb_window_t *root)
{
    int screenNumber = 0;
    Connection connection(xcb_connect(display, &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get()))
        return nullptr;
    *root = screenRoot(connection.get(), screenNumber);
    return *root == XCB_WINDOW_NONE ? nullptr : std::move(connection);
}

// With detectable auto-repeat a held key sends the connection presses only, and its release once
// at the end. The connection has XKB set up.
inline void detectAutoRepeat(xcb_connection_t *connection)
{
    constexpr uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const Reply<xcb_xkb_per_client_flags_reply_t> reply(xcb_xkb_per_client_flags_reply(
        connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
        nullptr));
}

} // namespace Xcb
