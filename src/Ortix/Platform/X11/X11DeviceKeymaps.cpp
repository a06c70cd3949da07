#include "Platform/X11/X11DeviceKeymaps.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11SlaveKeyboard.h"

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
    for (const X11SlaveKeyboard &keyboard : X11SlaveKeyboard::list(m_connection.get())) {
        if (keyboard.master != m_connection.coreKeyboardId())
            continue;
        xcb_xkb_select_events(m_connection.get(), keyboard.id, keymapChanges, 0, keymapChanges, keymapParts,
                              keymapParts, nullptr);
        m_watched.append(keyboard.id);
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
