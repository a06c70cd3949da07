#include "Platform/X11/X11KeyboardGrab.h"

#include "Keys/VirtualKeyTable.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11HotKeyService.h"
#include "Platform/X11/XServerTime.h"

#include <utility>

namespace Platform {
namespace {

constexpr quint16 escapeEvdevCode = 1;

// The core modifier bits of an XKB state as the modifiers a key was typed with. Mod5 is the third
// level (AltGr) and Mod4 Super on the layouts X ships.
quint8 replayModifiers(quint32 effective)
{
    quint8 modifiers = 0;
    if (effective & XCB_MOD_MASK_SHIFT)
        modifiers |= HeldKeyReplay::shift;
    if (effective & XCB_MOD_MASK_CONTROL)
        modifiers |= HeldKeyReplay::control;
    if (effective & XCB_MOD_MASK_1)
        modifiers |= HeldKeyReplay::alt;
    if (effective & XCB_MOD_MASK_4)
        modifiers |= HeldKeyReplay::super;
    if (effective & XCB_MOD_MASK_5)
        modifiers |= HeldKeyReplay::altGr;
    return modifiers;
}

InputModifiers inputModifiers(quint8 modifiers)
{
    InputModifiers result;
    result.setFlag(InputModifier::shift, (modifiers & HeldKeyReplay::shift) != 0);
    result.setFlag(InputModifier::control, (modifiers & HeldKeyReplay::control) != 0);
    result.setFlag(InputModifier::alt, (modifiers & HeldKeyReplay::alt) != 0);
    result.setFlag(InputModifier::altGr, (modifiers & HeldKeyReplay::altGr) != 0);
    result.setFlag(InputModifier::super, (modifiers & HeldKeyReplay::super) != 0);
    return result;
}

} // namespace

X11KeyboardGrab::X11KeyboardGrab(X11Connection &connection, QObject *parent)
    : KeyboardGrab(parent)
    , m_connection(connection)
{
    m_handlerId = m_connection.addEventHandler([this](const xcb_generic_event_t *event) { handleEvent(event); });
}

X11KeyboardGrab::~X11KeyboardGrab()
{
    release();
    m_connection.removeEventHandler(m_handlerId);
}

QList<quint16> X11KeyboardGrab::userKeyboards()
{
    // XTest requests without a device go to the XTest keyboard of the core master; every other
    // keyboard is someone typing, the XTest keyboards of other masters included (a remote desktop,
    // an on-screen keyboard of their own).
    QList<quint16> devices;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply)
        return devices;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD || !it.data->enabled)
            continue;
        const QByteArray name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
        if (it.data->attachment == m_connection.coreKeyboardId() && name.endsWith(" XTEST keyboard"))
            continue;
        devices.append(it.data->deviceid);
    }
    return devices;
}

KeyboardGrab::Outcome X11KeyboardGrab::hold()
{
    if (m_holding)
        return Outcome::held;
    if (!m_connection.isConnected() || !m_connection.xinputOpcode())
        return Outcome::refused;
    xcb_connection_t *c = m_connection.get();
    m_keys.clear();
    m_devices.clear();

    const QList<quint16> devices = userKeyboards();
    const quint32 mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    QList<xcb_input_xi_grab_device_cookie_t> cookies;
    for (const quint16 device : devices) {
        cookies.append(xcb_input_xi_grab_device(c, m_connection.root(), XCB_CURRENT_TIME, XCB_NONE, device,
                                                XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask));
    }
    bool refused = false;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        const Xcb::Reply<xcb_input_xi_grab_device_reply_t> reply(
            xcb_input_xi_grab_device_reply(c, cookies.at(i), nullptr));
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            m_devices.append({devices.at(i), cookies.at(i).sequence, std::nullopt});
        else
            refused = true;
    }
    m_holding = true;
    if (refused) {
        ungrab();
        m_keys.clear();
        return Outcome::refused;
    }
    return Outcome::held;
}

void X11KeyboardGrab::release()
{
    if (!m_holding)
        return;
    ungrab();
}

void X11KeyboardGrab::ungrab()
{
    m_holding = false;
    if (!m_connection.isConnected())
        return;
    xcb_connection_t *c = m_connection.get();
    for (HeldDevice &device : m_devices) {
        if (!device.releasedAt)
            device.releasedAt = xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, device.id).sequence;
    }
    m_connection.flush();
}

QList<HeldKeyReplay::HeldKey> X11KeyboardGrab::takeHeldKeys()
{
    return std::exchange(m_keys, {});
}

void X11KeyboardGrab::catchUp()
{
    m_connection.catchUp();
}

bool X11KeyboardGrab::holdsRawEvent(quint16 deviceId, quint32 fullSequence) const
{
    for (const HeldDevice &device : m_devices) {
        if (device.id == deviceId)
            return fullSequence >= device.grabbedAt && (!device.releasedAt || fullSequence < *device.releasedAt);
    }
    return false;
}

void X11KeyboardGrab::handleEvent(const xcb_generic_event_t *event)
{
    bool press = false;
    const xcb_input_key_press_event_t *key = m_connection.deviceKeyEvent(event, &press);
    if (!key || !holdsRawEvent(key->deviceid, key->full_sequence) || key->detail < quint32(VirtualKeyTable::xKeycodeOffset))
        return;
    // The keyboard's own repeat: the press is already in.
    if (press && (key->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT))
        return;
    const quint16 evdevCode = quint16(key->detail - VirtualKeyTable::xKeycodeOffset);
    if (press && m_hotKeys && m_hotKeys->isHotKey(xcb_keycode_t(key->detail), quint16(key->mods.effective & 0xff))) {
        m_hotKeysDown.append(evdevCode);
        return;
    }
    if (!press && m_hotKeysDown.removeOne(evdevCode))
        return;
    const quint8 modifiers = replayModifiers(key->mods.effective);
    if (evdevCode != escapeEvdevCode)
        m_keys.append({evdevCode, press, modifiers});
    if (!press)
        return;
    KeyEvent held;
    held.serverTime = key->time;
    held.time = XServerTime::seconds(key->time, XServerTime::nowMillis());
    held.evdevCode = evdevCode;
    held.virtualKeyCode = VirtualKeyTable::virtualKeyCode(evdevCode).value_or(-1);
    held.modifiers = inputModifiers(modifiers);
    held.isModifierKey = HeldKeyReplay::modifierOf(evdevCode) != 0;
    Q_EMIT keyHeld(held);
}

} // namespace Platform
