#include "Platform/X11/X11KeyboardLayoutService.h"

#include "Keys/VirtualKeyTable.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/XkbKeysyms.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace Platform {

X11KeyboardLayoutService::X11KeyboardLayoutService(X11Connection &connection)
    : m_connection(connection)
    , m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    if (m_context)
        xkb_context_set_log_level(m_context.get(), XKB_LOG_LEVEL_CRITICAL);
}

std::optional<X11KeyboardLayoutService::RulesNames> X11KeyboardLayoutService::rulesNames() const
{
    if (!m_connection.isConnected())
        return std::nullopt;
    xcb_connection_t *c = m_connection.get();
    const xcb_atom_t names = m_connection.atom("_XKB_RULES_NAMES");
    const Xcb::Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, m_connection.root(), names, XCB_ATOM_STRING, 0, 1024), nullptr));
    if (!reply || reply->type != XCB_ATOM_STRING)
        return std::nullopt;
    // Rules, model, layouts, variants and options, each ended by a NUL; layouts and variants are
    // comma-separated lists, one entry per group.
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    const QList<QByteArray> fields = value.split('\0');
    if (fields.size() < 4)
        return std::nullopt;
    RulesNames rules;
    rules.model = QString::fromLatin1(fields.at(1));
    rules.layouts = QString::fromLatin1(fields.at(2)).split(u',');
    rules.variants = QString::fromLatin1(fields.at(3)).split(u',');
    return rules;
}

std::optional<xkb_layout_index_t> X11KeyboardLayoutService::activeGroup() const
{
    if (!m_connection.xkbFirstEvent())
        return std::nullopt;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!state)
        return std::nullopt;
    return state->group;
}

std::optional<QString> X11KeyboardLayoutService::layoutID() const
{
    const std::optional<RulesNames> rules = rulesNames();
    const std::optional<xkb_layout_index_t> group = activeGroup();
    if (!rules || !group || *group >= static_cast<xkb_layout_index_t>(rules->layouts.size()))
        return std::nullopt;
    const QString layout = rules->layouts.at(*group).trimmed();
    if (layout.isEmpty())
        return std::nullopt;
    const QString variant = *group < static_cast<xkb_layout_index_t>(rules->variants.size())
        ? rules->variants.at(*group).trimmed() : QString();
    return variant.isEmpty() ? layout : layout + u'(' + variant + u')';
}

bool X11KeyboardLayoutService::isJIS() const
{
    const std::optional<RulesNames> rules = rulesNames();
    return rules && rules->model.startsWith(QLatin1String("jp"));
}

Xcb::Keymap X11KeyboardLayoutService::keymap() const
{
    if (!m_context || !m_connection.xkbFirstEvent())
        return {};
    return Xcb::Keymap(xkb_x11_keymap_new_from_device(m_context.get(), m_connection.get(), m_connection.coreKeyboardId(),
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS));
}

xkb_keymap *X11KeyboardLayoutService::defaultKeymap() const
{
    // Null names take xkbcommon's defaults: the XKB_DEFAULT_* variables, else evdev, pc105, us.
    if (!m_defaultKeymap && m_context)
        m_defaultKeymap.reset(xkb_keymap_new_from_names(m_context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    return m_defaultKeymap.get();
}

std::optional<QString> X11KeyboardLayoutService::keyName(quint16 virtualKeyCode) const
{
    const std::optional<quint8> keycode = VirtualKeyTable::xKeycode(virtualKeyCode);
    const bool hasServer = m_connection.isConnected();
    const Xcb::Keymap deviceMap = hasServer ? keymap() : Xcb::Keymap();
    xkb_keymap *map = hasServer ? deviceMap.get() : defaultKeymap();
    const std::optional<xkb_layout_index_t> group = hasServer ? activeGroup() : xkb_layout_index_t(0);
    if (!keycode || !map || !group)
        return std::nullopt;
    const xkb_keysym_t *syms = nullptr;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(map, *keycode);
    const xkb_layout_index_t layout = *group < layouts ? *group : 0;
    if (xkb_keymap_key_get_syms_by_level(map, *keycode, layout, 0, &syms) < 1)
        return std::nullopt;
    if (const std::optional<QString> accent = XkbKeysyms::deadKeyAccent(syms[0]))
        return accent;
    char buffer[16] = {};
    if (xkb_keysym_to_utf8(syms[0], buffer, sizeof buffer) <= 0)
        return std::nullopt;
    const QString name = QString::fromUtf8(buffer);
    if (XkbKeysyms::isControlText(name) || name.trimmed().isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> X11KeyboardLayoutService::typedText(quint16 virtualKeyCode, KeyStroke::Modifiers modifiers) const
{
    const std::optional<quint8> keycode = VirtualKeyTable::xKeycode(virtualKeyCode);
    const Xcb::Keymap map = keymap();
    const std::optional<xkb_layout_index_t> group = activeGroup();
    if (!keycode || !map || !group)
        return std::nullopt;
    Xcb::State state(xkb_state_new(map.get()));
    if (!state)
        return std::nullopt;
    xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, *group);

    // The modifiers are held the way the user holds them, by a key of the keyboard, so that the
    // keymap's own choice of real modifier for the third level counts. Keys without a place on a
    // real keyboard do not count: every keymap has an ISO_Level3_Shift key nobody can press.
    const auto pressKeyOf = [&](xkb_keysym_t wanted) {
        for (xkb_keycode_t key = xkb_keymap_min_keycode(map.get()); key <= xkb_keymap_max_keycode(map.get()); ++key) {
            if (!VirtualKeyTable::virtualKeyCodeOfXKeycode(key))
                continue;
            const xkb_keysym_t *syms = nullptr;
            const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(map.get(), key);
            const xkb_layout_index_t layout = *group < layouts ? *group : 0;
            if (xkb_keymap_key_get_syms_by_level(map.get(), key, layout, 0, &syms) == 1 && syms[0] == wanted) {
                xkb_state_update_key(state.get(), key, XKB_KEY_DOWN);
                return true;
            }
        }
        return false;
    };
    if (modifiers.contains(KeyStroke::Modifiers::option) && !pressKeyOf(XKB_KEY_ISO_Level3_Shift))
        return std::nullopt;  // the layout has no third level
    if (modifiers.contains(KeyStroke::Modifiers::shift))
        pressKeyOf(XKB_KEY_Shift_L);

    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state.get(), *keycode);
    if (XkbKeysyms::isDeadKey(keysym))
        return std::nullopt;
    char buffer[32] = {};
    if (xkb_state_key_get_utf8(state.get(), *keycode, buffer, sizeof buffer) <= 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(buffer);
    if (XkbKeysyms::isControlText(text))
        return std::nullopt;
    return text;
}

} // namespace Platform
