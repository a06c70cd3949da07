#include "Platform/X11/X11KeyRepeatWatch.h"

#include "Keys/VirtualKeyTable.h"
#include "Platform/X11/X11Connection.h"

#include <vector>

namespace Platform {

X11KeyRepeatWatch::X11KeyRepeatWatch(QObject *parent)
    : QObject(parent)
{
}

X11KeyRepeatWatch::~X11KeyRepeatWatch()
{
    if (m_connection)
        m_connection->removeEventHandler(m_handlerId);
}

bool X11KeyRepeatWatch::watch(const QList<quint16> &devices)
{
    // Connected the first time it is needed: most holds end with no key down.
    if (!m_connection) {
        m_connection = std::make_unique<X11Connection>();
        m_handlerId = m_connection->addEventHandler([this](const xcb_generic_event_t *event) { handleEvent(event); });
    }
    if (!m_connection->isConnected() || !m_connection->xinputOpcode())
        return false;
    stop();
    select(devices, XCB_INPUT_XI_EVENT_MASK_KEY_PRESS);
    // A round trip: the selection is in before the caller lets the keyboards go.
    m_connection->catchUp();
    m_devices = devices;
    return true;
}

void X11KeyRepeatWatch::stop()
{
    if (m_devices.isEmpty())
        return;
    select(m_devices, 0);
    m_connection->flush();
    m_devices.clear();
}

void X11KeyRepeatWatch::select(const QList<quint16> &devices, quint32 mask)
{
    // Slaves one by one: the masters' own events reach the root window whenever the focused
    // window takes its keys the core way, and those are not the user's keyboard.
    struct Selection {
        xcb_input_event_mask_t head;
        quint32 mask;
    };
    static_assert(sizeof(Selection) == sizeof(xcb_input_event_mask_t) + sizeof(quint32));
    std::vector<Selection> selections;
    for (const quint16 device : devices)
        selections.push_back({{device, 1}, mask});
    if (selections.empty())
        return;
    xcb_input_xi_select_events(m_connection->get(), m_connection->root(), quint16(selections.size()),
                               &selections.front().head);
}

void X11KeyRepeatWatch::handleEvent(const xcb_generic_event_t *event)
{
    bool press = false;
    const xcb_input_key_press_event_t *key = m_connection->deviceKeyEvent(event, &press);
    if (!key || !press || !(key->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT)
        || key->detail < quint32(VirtualKeyTable::xKeycodeOffset) || !m_devices.contains(key->deviceid))
        return;
    Q_EMIT repeated(quint16(key->detail - VirtualKeyTable::xKeycodeOffset));
}

} // namespace Platform
