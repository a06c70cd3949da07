#pragma once

#include "Platform/X11/XcbHeaders.h"

namespace Platform {

// Tells the program behind a selection request that its answer is on `property` of its window, or
// (XCB_ATOM_NONE) that the request is refused. The caller flushes.
inline void notifySelectionRequest(xcb_connection_t *connection, const xcb_selection_request_event_t &request,
                                   xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
}

} // namespace Platform
