#include "Platform/X11/X11Keyboard.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11DeviceKeymaps.h"
#include "Platform/X11/XkbKeysyms.h"

#include <utility>

namespace Platform {
namespace {

// Raw events carry no text; the typed characters are ours to work out, and a key never types more
// than this many UTF-16 units.
constexpr qsizetype maximumTypedUnits = 8;

// The locale whose compose sequences the user's programs follow.
QByteArray composeLocale()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value;
    }
    return QByteArrayLiteral("C");
}

} // namespace

X11Keyboard::X11Keyboard(X11Connection &connection)
    : m_connection(connection)
    , m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    if (!m_context)
        return;
    xkb_context_set_log_level(m_context.get(), XKB_LOG_LEVEL_CRITICAL);
    m_deviceKeymaps = std::make_unique<X11DeviceKeymaps>(m_connection, m_context.get());
    const QByteArray locale = composeLocale();
    m_composeTable.reset(xkb_compose_table_new_from_locale(m_context.get(), locale.constData(), XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (!m_composeTable)
        m_composeTable.reset(xkb_compose_table_new_from_locale(m_context.get(), "C", XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (m_composeTable)
        m_compose.reset(xkb_compose_state_new(m_composeTable.get(), XKB_COMPOSE_STATE_NO_FLAGS));
    reload();
}

X11Keyboard::~X11Keyboard() = default;

void X11Keyboard::reload()
{
    if (!m_connection.xkbFirstEvent() || !m_context)
        return;
    if (std::shared_ptr<const X11DeviceKeymap> keymap =
            X11DeviceKeymap::load(m_connection, m_context.get(), m_connection.coreKeyboardId()))
        use(std::move(keymap), false);
}

void X11Keyboard::use(std::shared_ptr<const X11DeviceKeymap> keymap, bool keepState)
{
    Xcb::State state(keepState ? xkb_state_new(keymap->keymap.get())
                               : xkb_x11_state_new_from_device(keymap->keymap.get(), m_connection.get(),
                                                               m_connection.coreKeyboardId()));
    if (!state)
        return;
    if (keepState && m_state) {
        // Real modifiers keep their places in every keymap the server sends; the virtual ones
        // follow from them.
        constexpr xkb_mod_mask_t realModifiers = 0xff;
        xkb_state_update_mask(state.get(), xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_DEPRESSED) & realModifiers,
                              xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_LATCHED) & realModifiers,
                              xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_LOCKED) & realModifiers,
                              xkb_state_serialize_layout(m_state.get(), XKB_STATE_LAYOUT_DEPRESSED),
                              xkb_state_serialize_layout(m_state.get(), XKB_STATE_LAYOUT_LATCHED),
                              xkb_state_serialize_layout(m_state.get(), XKB_STATE_LAYOUT_LOCKED));
    }
    m_keymap = std::move(keymap);
    m_state = std::move(state);
    if (m_compose)
        xkb_compose_state_reset(m_compose.get());
    forgetKeyOutputs();
    m_modifiers = heldModifiers();
    m_repeatDelay = m_keymap->repeatDelay;
    m_repeatInterval = m_keymap->repeatInterval;
}

void X11Keyboard::settle()
{
    if (std::exchange(m_unsettled, false))
        reload();
}

void X11Keyboard::selectEvents()
{
    if (!m_connection.xkbFirstEvent())
        return;
    constexpr quint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY
        | XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_CONTROLS_NOTIFY;
    xcb_xkb_select_events(m_connection.get(), static_cast<xcb_xkb_device_spec_t>(m_connection.coreKeyboardId()),
                          events, 0, events, X11DeviceKeymaps::keymapParts, X11DeviceKeymaps::keymapParts, nullptr);
    if (m_deviceKeymaps)
        m_deviceKeymaps->watch();
    m_connection.flush();
}

bool X11Keyboard::handleEvent(const xcb_generic_event_t *event)
{
    const std::optional<quint8> first = m_connection.xkbFirstEvent();
    if (first && (event->response_type & 0x7f) == *first) {
        if (m_deviceKeymaps && m_deviceKeymaps->handleEvent(event))
            return true;
        // Every XKB event starts with the same header; the second byte says which one it is.
        const auto *header = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event);
        if (header->deviceID != m_connection.coreKeyboardId())
            return true;
        switch (header->xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
            // Which keyboard it came from, if it came from one, is told by the next event.
            settle();
            m_unsettled = true;
            m_announced.append(header->time);
            if (m_announced.size() > 8)
                m_announced.removeFirst();
            break;
        case XCB_XKB_MAP_NOTIFY:
            m_unsettled = false;
            reload();
            break;
        case XCB_XKB_CONTROLS_NOTIFY: {
            settle();
            xcb_connection_t *c = m_connection.get();
            const Xcb::Reply<xcb_xkb_get_controls_reply_t> controls(xcb_xkb_get_controls_reply(
                c, xcb_xkb_get_controls(c, static_cast<xcb_xkb_device_spec_t>(m_connection.coreKeyboardId())), nullptr));
            X11DeviceKeymap::readRepeatTiming(controls.get(), m_repeatDelay, m_repeatInterval);
            break;
        }
        case XCB_XKB_STATE_NOTIFY:
            if (m_state) {
                xkb_state_update_mask(m_state.get(), header->baseMods, header->latchedMods, header->lockedMods,
                                      static_cast<xkb_layout_index_t>(header->baseGroup),
                                      static_cast<xkb_layout_index_t>(header->latchedGroup), header->lockedGroup);
                forgetKeyOutputs();
                m_modifiers = heldModifiers();
            }
            break;
        default:
            break;
        }
        return true;
    }
    const xcb_ge_generic_event_t *generic = m_connection.xinputEvent(event);
    if (generic && generic->event_type == XCB_INPUT_DEVICE_CHANGED) {
        const auto *changed = reinterpret_cast<const xcb_input_device_changed_event_t *>(event);
        if (changed->deviceid != m_connection.coreKeyboardId())
            return true;
        // The new keymap is the one of the keyboard keys now come from.
        if (changed->reason == XCB_INPUT_CHANGE_REASON_SLAVE_SWITCH && std::exchange(m_unsettled, false)) {
            if (std::shared_ptr<const X11DeviceKeymap> keymap = m_deviceKeymaps->keymapOf(changed->sourceid))
                use(std::move(keymap), true);
            else
                reload();
        }
        settle();
        return true;
    }
    settle();
    // A keyboard plugged in or taken away: its keymap is heard of from now on, and another device
    // may come with the number of one that went.
    if (generic && generic->event_type == XCB_INPUT_HIERARCHY && m_deviceKeymaps)
        m_deviceKeymaps->watch();
    return false;
}

std::optional<std::size_t> X11Keyboard::keymapAfter(xcb_timestamp_t time)
{
    // The server makes the notice and the name of the keyboard in one go, but may send the name in
    // a write of its own: what the socket holds is read first, and when that is not all, a round
    // trip brings the rest, far cheaper than a keymap read again.
    const auto settled = [&] { return m_announced.contains(time) && !m_unsettled; };
    if (!settled())
        m_connection.dispatchPendingEvents();
    if (!settled())
        m_connection.catchUp();
    if (!settled() || !m_keymap)
        return std::nullopt;
    return m_keymap->contents;
}

InputModifiers X11Keyboard::heldModifiers() const
{
    InputModifiers held;
    if (!m_state)
        return held;
    const auto active = [this](size_t which) {
        const xkb_mod_index_t index = m_keymap->modifierIndices[which];
        return index != XKB_MOD_INVALID
            && xkb_state_mod_index_is_active(m_state.get(), index, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    if (active(0))
        held |= InputModifier::shift;
    if (active(1))
        held |= InputModifier::control;
    if (active(2))
        held |= InputModifier::alt;
    if (active(3))
        held |= InputModifier::super;
    if (active(4))
        held |= InputModifier::altGr;
    return held;
}

const X11Keyboard::KeyOutput &X11Keyboard::keyOutput(xkb_keycode_t keycode)
{
    KeyOutput &output = m_outputs[keycode];
    if (m_knownOutputs[keycode])
        return output;
    output.keysym = xkb_state_key_get_one_sym(m_state.get(), keycode);
    char buffer[64] = {};
    xkb_state_key_get_utf8(m_state.get(), keycode, buffer, sizeof buffer);
    output.text = XkbKeysyms::truncated(QString::fromUtf8(buffer), maximumTypedUnits);
    m_knownOutputs.set(keycode);
    return output;
}

QString X11Keyboard::typeKey(xkb_keycode_t keycode)
{
    if (!m_state || keycode >= X11DeviceKeymap::maximumKeycodes)
        return {};
    const KeyOutput &output = keyOutput(keycode);
    if (m_compose && output.keysym != XKB_KEY_NoSymbol
        && xkb_compose_state_feed(m_compose.get(), output.keysym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(m_compose.get())) {
        case XKB_COMPOSE_COMPOSING:
            return {};
        case XKB_COMPOSE_CANCELLED:
            xkb_compose_state_reset(m_compose.get());
            return {};
        case XKB_COMPOSE_COMPOSED: {
            char buffer[64] = {};
            xkb_compose_state_get_utf8(m_compose.get(), buffer, sizeof buffer);
            xkb_compose_state_reset(m_compose.get());
            return XkbKeysyms::truncated(QString::fromUtf8(buffer), maximumTypedUnits);
        }
        case XKB_COMPOSE_NOTHING:
            break;
        }
    }
    return output.text;
}

} // namespace Platform
