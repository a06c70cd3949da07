#include "Platform/X11/X11DeviceKeymaps.h"

#include "Platform/X11/X11Connection.h"

namespace Platform {
namespace {

constexpr quint16 keymapChanges =
    XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_CONTROLS_NOTIFY;

} // namespace

X11DeviceKeymaps::X11DeviceKeymaps(X11Connection &connection, xkb_context *context)
    : m_connection(connection)
    , m_context(context)
{
}

void X11DeviceKeymaps::watch()
{
    m_keymaps.clear();
    m_watched.clear();
    if (!m_connection.isConnected() || !m_connection.xinputOpcode() || !m_connection.xkbFirstEvent())
        return;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply)
        return;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD || it.data->attachment != m_connection.coreKeyboardId())
            continue;
        xcb_xkb_select_events(c, it.data->deviceid, keymapChanges, 0, keymapChanges, keymapParts, keymapParts, nullptr);
        m_watched.append(it.data->deviceid);
    }
    m_connection.flush();
}

std::shared_ptr<const X11DeviceKeymap> X11DeviceKeymaps::keymapOf(quint16 deviceId)
{
    if (const auto it = m_keymaps.constFind(deviceId); it != m_keymaps.cend())
        return *it;
    std::shared_ptr<const X11DeviceKeymap> keymap = X11DeviceKeymap::load(m_connection, m_context, deviceId);
    // A keyboard whose changes nobody hears is asked again next time.
    if (keymap && m_watched.contains(deviceId))
        m_keymaps.insert(deviceId, keymap);
    return keymap;
}

bool X11DeviceKeymaps::handleEvent(const xcb_generic_event_t *event)
{
    const std::optional<quint8> first = m_connection.xkbFirstEvent();
    if (!first || (event->response_type & 0x7f) != *first)
        return false;
    const auto *header = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t *>(event);
    if (header->deviceID == m_connection.coreKeyboardId() || !m_watched.contains(header->deviceID))
        return false;
    switch (header->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
    case XCB_XKB_CONTROLS_NOTIFY:
        m_keymaps.remove(header->deviceID);
        return true;
    default:
        return false;
    }
}

} // namespace Platform
