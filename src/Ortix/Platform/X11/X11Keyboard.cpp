#include "Platform/X11/X11Keyboard.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/XkbKeysyms.h"

#include <algorithm>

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
    const QByteArray locale = composeLocale();
    m_composeTable.reset(xkb_compose_table_new_from_locale(m_context.get(), locale.constData(), XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (!m_composeTable)
        m_composeTable.reset(xkb_compose_table_new_from_locale(m_context.get(), "C", XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (m_composeTable)
        m_compose.reset(xkb_compose_state_new(m_composeTable.get(), XKB_COMPOSE_STATE_NO_FLAGS));
    reload();
}

void X11Keyboard::reload()
{
    if (!m_connection.xkbFirstEvent() || !m_context)
        return;
    Xcb::Keymap keymap(xkb_x11_keymap_new_from_device(m_context.get(), m_connection.get(), m_connection.coreKeyboardId(),
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return;
    Xcb::State state(xkb_x11_state_new_from_device(keymap.get(), m_connection.get(), m_connection.coreKeyboardId()));
    if (!state)
        return;
    m_keymap = std::move(keymap);
    m_state = std::move(state);
    // The real modifiers the evdev rules give Alt, Super and AltGr (ISO_Level3_Shift).
    const char *const names[] = {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT, XKB_MOD_NAME_LOGO, "Mod5"};
    for (size_t i = 0; i < m_modifierIndices.size(); ++i)
        m_modifierIndices[i] = xkb_keymap_mod_get_index(m_keymap.get(), names[i]);
    if (m_compose)
        xkb_compose_state_reset(m_compose.get());
    forgetKeyOutputs();
    readKeys();
    m_modifiers = heldModifiers();
    readRepeatTiming();
}

void X11Keyboard::readKeys()
{
    m_modifierKeys.reset();
    m_repeatingKeys.reset();
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(m_keymap.get()), maximumKeycodes - 1);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(m_keymap.get()); keycode <= last; ++keycode) {
        // A modifier key is told by what its first level holds in the first group.
        const xkb_keysym_t *syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(m_keymap.get(), keycode, 0, 0, &syms);
        for (int i = 0; i < count; ++i) {
            if (XkbKeysyms::isModifier(syms[i]))
                m_modifierKeys.set(keycode);
        }
        m_repeatingKeys.set(keycode, xkb_keymap_key_repeats(m_keymap.get(), keycode));
    }
}

void X11Keyboard::readRepeatTiming()
{
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_xkb_get_controls_reply_t> controls(
        xcb_xkb_get_controls_reply(c, xcb_xkb_get_controls(c, static_cast<xcb_xkb_device_spec_t>(m_connection.coreKeyboardId())), nullptr));
    if (controls && controls->repeatDelay > 0) {
        m_repeatDelay = controls->repeatDelay;
        m_repeatInterval = qMax<int>(controls->repeatInterval, 10);
    }
}

void X11Keyboard::selectEvents()
{
    if (!m_connection.xkbFirstEvent())
        return;
    constexpr quint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY
        | XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_CONTROLS_NOTIFY;
    constexpr quint16 mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP
        | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_KEY_BEHAVIORS
        | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events(m_connection.get(), static_cast<xcb_xkb_device_spec_t>(m_connection.coreKeyboardId()),
                          events, 0, events, mapParts, mapParts, nullptr);
    m_connection.flush();
}

bool X11Keyboard::handleEvent(const xcb_generic_event_t *event)
{
    const std::optional<quint8> first = m_connection.xkbFirstEvent();
    if (!first || (event->response_type & 0x7f) != *first)
        return false;
    // Every XKB event starts with the same header; the second byte says which one it is.
    const auto *header = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event);
    if (header->deviceID != m_connection.coreKeyboardId())
        return true;
    switch (header->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        reload();
        break;
    case XCB_XKB_CONTROLS_NOTIFY:
        readRepeatTiming();
        break;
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

InputModifiers X11Keyboard::heldModifiers() const
{
    InputModifiers held;
    if (!m_state)
        return held;
    const auto active = [this](size_t which) {
        const xkb_mod_index_t index = m_modifierIndices[which];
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
    if (!m_state || keycode >= maximumKeycodes)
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
