#include "Platform/X11/X11HotKeyService.h"

#include "Keys/VirtualKeyTable.h"
#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11Connection.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>

namespace Platform {

X11HotKeyService::X11HotKeyService(X11Connection &connection, const OwnEventLedger *ledger, QObject *parent)
    : HotKeyService(parent)
    , m_connection(connection)
    , m_ledger(ledger)
{
    if (!m_connection.isConnected())
        return;
    // With detectable auto-repeat a held key sends presses only, and its release once at the end.
    if (m_connection.xkbFirstEvent()) {
        constexpr quint32 detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        const Xcb::Reply<xcb_xkb_per_client_flags_reply_t> reply(xcb_xkb_per_client_flags_reply(
            m_connection.get(),
            xcb_xkb_per_client_flags(m_connection.get(), XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
            nullptr));
    }
    m_handlerId = m_connection.addEventHandler([this](const xcb_generic_event_t *event) { handleEvent(event); });
}

X11HotKeyService::~X11HotKeyService()
{
    unregisterAll();
    if (m_handlerId)
        m_connection.removeEventHandler(m_handlerId);
}

X11HotKeyService::ModifierMasks X11HotKeyService::readModifierMasks() const
{
    ModifierMasks masks;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    const xcb_setup_t *setup = xcb_get_setup(c);
    const Xcb::Reply<xcb_get_keyboard_mapping_reply_t> symbols(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<quint8>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr));
    if (!map || !symbols || symbols->keysyms_per_keycode == 0)
        return masks;

    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(symbols.get());
    const int keysymCount = xcb_get_keyboard_mapping_keysyms_length(symbols.get());
    const auto keysymOf = [&](xcb_keycode_t keycode) -> xcb_keysym_t {
        const int index = (keycode - setup->min_keycode) * symbols->keysyms_per_keycode;
        return keycode >= setup->min_keycode && index < keysymCount ? keysyms[index] : 0;
    };
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    bool foundAlt = false;
    bool foundSuper = false;
    bool foundNumLock = false;
    // Rows 3 to 7 are Mod1 .. Mod5; Shift, Lock and Control have fixed bits.
    for (int row = 3; row < 8; ++row) {
        const auto bit = static_cast<quint16>(1u << row);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keysym_t keysym = keysymOf(keycodes[row * perModifier + i]);
            if (!foundAlt && (keysym == XKB_KEY_Alt_L || keysym == XKB_KEY_Alt_R)) {
                masks.alt = bit;
                foundAlt = true;
            } else if (!foundSuper && (keysym == XKB_KEY_Super_L || keysym == XKB_KEY_Super_R)) {
                masks.super = bit;
                foundSuper = true;
            } else if (!foundNumLock && keysym == XKB_KEY_Num_Lock) {
                masks.numLock = bit;
                foundNumLock = true;
            }
        }
    }
    return masks;
}

QList<quint16> X11HotKeyService::lockCombinations(const ModifierMasks &masks) const
{
    return {0, XCB_MOD_MASK_LOCK, masks.numLock, static_cast<quint16>(XCB_MOD_MASK_LOCK | masks.numLock)};
}

int X11HotKeyService::registerHotKey(quint32 id, quint32 keyCode, quint32 modifierMask)
{
    unregisterHotKey(id);
    if (!m_connection.isConnected())
        return noConnection;
    const std::optional<quint8> keycode = keyCode <= 0xFFFF ? VirtualKeyTable::xKeycode(static_cast<quint16>(keyCode)) : std::nullopt;
    if (!keycode)
        return noSuchKey;

    m_masks = readModifierMasks();
    Grab grab{*keycode, 0};
    if (modifierMask & HotKeyMask::shift)
        grab.modifiers |= XCB_MOD_MASK_SHIFT;
    if (modifierMask & HotKeyMask::control)
        grab.modifiers |= XCB_MOD_MASK_CONTROL;
    if (modifierMask & HotKeyMask::option)
        grab.modifiers |= m_masks.alt;
    if (modifierMask & HotKeyMask::command)
        grab.modifiers |= m_masks.super;

    xcb_connection_t *c = m_connection.get();
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 locks : lockCombinations(m_masks)) {
        cookies.append(xcb_grab_key_checked(c, 1, m_connection.root(), grab.modifiers | locks, grab.keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    int status = registered;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie)); error && status == registered)
            status = error->error_code;
    }
    if (status != registered) {
        // Half a chord is no chord: the combinations that did succeed go again.
        ungrab(grab);
        return status;
    }
    m_grabs.insert(id, grab);
    return registered;
}

void X11HotKeyService::ungrab(const Grab &grab)
{
    for (const quint16 locks : lockCombinations(m_masks))
        xcb_ungrab_key(m_connection.get(), grab.keycode, m_connection.root(), grab.modifiers | locks);
    m_connection.flush();
}

void X11HotKeyService::unregisterHotKey(quint32 id)
{
    const auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    const Grab grab = *it;
    m_grabs.erase(it);
    // Another id may grab the same chord; the server holds one grab for both.
    for (const Grab &other : std::as_const(m_grabs)) {
        if (other.keycode == grab.keycode && other.modifiers == grab.modifiers)
            return;
    }
    if (m_connection.isConnected())
        ungrab(grab);
}

void X11HotKeyService::unregisterAll()
{
    const QList<quint32> ids = m_grabs.keys();
    for (const quint32 id : ids)
        unregisterHotKey(id);
}

bool X11HotKeyService::isHotKey(xcb_keycode_t keycode, quint16 state) const
{
    const quint16 locks = XCB_MOD_MASK_LOCK | m_masks.numLock;
    const quint16 held = state & ~locks & 0xff;
    return std::any_of(m_grabs.cbegin(), m_grabs.cend(),
                       [&](const Grab &grab) { return grab.keycode == keycode && grab.modifiers == held; });
}

void X11HotKeyService::handleEvent(const xcb_generic_event_t *event)
{
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        handleKey(type == XCB_KEY_PRESS, key->detail, key->state, key->time);
        return;
    }
    // While an injection holds the keyboards their keys come to its grab instead of these: the
    // chords still work then.
    bool press = false;
    const xcb_input_key_press_event_t *held = m_connection.deviceKeyEvent(event, &press);
    if (!held || (press && (held->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT)))
        return;
    handleKey(press, xcb_keycode_t(held->detail), quint16(held->mods.effective & 0xff), held->time);
}

void X11HotKeyService::handleKey(bool press, xcb_keycode_t keycode, quint16 state, xcb_timestamp_t time)
{
    if (!press) {
        m_down.remove(keycode);
        return;
    }
    const quint16 locks = XCB_MOD_MASK_LOCK | m_masks.numLock;
    const quint16 held = state & ~locks & 0xff;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it->keycode != keycode || it->modifiers != held)
            continue;
        if (m_down.contains(keycode))
            return;
        m_down.insert(keycode);
        if (m_ledger && m_ledger->wasOwnPress(static_cast<quint16>(keycode - VirtualKeyTable::xKeycodeOffset), time))
            return;
        Q_EMIT hotKeyPressed(it.key(), time);
        return;
    }
}

} // namespace Platform
