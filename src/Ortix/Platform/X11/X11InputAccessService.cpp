#include "Platform/X11/X11InputAccessService.h"

#include "Platform/X11/X11Connection.h"

namespace Platform {

X11InputAccessService::X11InputAccessService(X11Connection &connection)
    : m_connection(connection)
{
}

bool X11InputAccessService::isWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

InputAccessService::Availability X11InputAccessService::availability() const
{
    if (isWaylandSession())
        return Availability::waylandSession;
    if (!m_connection.isConnected())
        return Availability::noDisplay;
    if (!m_connection.xinputOpcode() || !m_connection.hasXTest() || !m_connection.xkbFirstEvent())
        return Availability::missingExtension;
    return Availability::available;
}

bool X11InputAccessService::isKeyboardGrabbedElsewhere() const
{
    if (!m_connection.isConnected())
        return false;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, m_connection.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    if (!reply)
        return false;
    if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        m_connection.flush();
        return false;
    }
    return reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED || reply->status == XCB_GRAB_STATUS_FROZEN;
}

} // namespace Platform
