#include "Platform/X11/X11HotKeyService.h"

#include "Keys/VirtualKeyTable.h"
#include "Platform/OwnEventLedger.h"
#include "Platform/KeyPoster.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11DeviceKeymaps.h"
#include "Platform/X11/X11HeldKeyModifiers.h"
#include "Platform/X11/X11HotKeyHoldGuard.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Platform {

namespace {

// A main thread that has not read the connection for this long is busy or stuck: the keyboard the
// hot key froze is thawed rather than left to wait for it.
constexpr std::chrono::milliseconds unreadLimit{250};

// The keys a watched window was sent that are kept while it is open: a window left unhandled
// by a main thread that is away for a while has far fewer.
constexpr qsizetype watchedKeysKept = 256;

// The layout group a core key event's state carries (its bits 13 and 14).
quint8 coreEventGroup(quint16 state)
{
    return quint8((state >> 13) & 0x3);
}

} // namespace

X11HotKeyService::X11HotKeyService(X11Connection &connection, const OwnEventLedger *ledger, KeyPoster *poster,
                                   QObject *parent)
    : HotKeyService(parent)
    , m_connection(connection)
    , m_ledger(ledger)
    , m_poster(poster)
{
    if (!m_connection.isConnected())
        return;
    // Holding a chord fires it once.
    if (m_connection.xkbFirstEvent()) {
        Xcb::detectAutoRepeat(m_connection.get());
        // The keymap the held keys are read with is loaded again only once the server says it
        // changed: the same selection as the input listener's, so neither narrows the other's.
        constexpr quint16 keymapChanges = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        xcb_xkb_select_events(m_connection.get(), xcb_xkb_device_spec_t(m_connection.coreKeyboardId()),
                              keymapChanges, 0, keymapChanges, X11DeviceKeymaps::keymapParts,
                              X11DeviceKeymaps::keymapParts, nullptr);
        m_connection.flush();
    }
    m_handlerId = m_connection.addEventHandler([this](const xcb_generic_event_t *event) { handleEvent(event, false); });
    // However the window that asked for the hold fares, the keyboards are the user's again soon.
    m_holdLimit.setSingleShot(true);
    m_holdLimit.setInterval(longestHoldMs);
    connect(&m_holdLimit, &QTimer::timeout, this, &X11HotKeyService::endHold);
    m_guard = std::make_unique<X11HotKeyHoldGuard>(std::chrono::milliseconds(longestHoldMs), unreadLimit, [this] {
        QMetaObject::invokeMethod(this, &X11HotKeyService::takeHoldEvents, Qt::QueuedConnection);
    });
    // A chord's key may come up in a window of ours once a hold has ended: the guard hears its
    // release wherever it goes, so the next press fires again.
}

X11HotKeyService::~X11HotKeyService()
{
    releaseKeys();
    unregisterAll();
    if (m_handlerId)
        m_connection.removeEventHandler(m_handlerId);
    m_guard.reset();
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

    // For a hot key that holds the keys after it, the keyboard stops at the press until we have
    // seen it and taken the keyboards: no gap for a fast typist to fall into, even while the main
    // thread is busy (the server keeps the keys meanwhile, and the guard bounds the wait). That
    // grab and the hold are the guard's connection's. The others leave the keyboard running.
    grab.holding = m_holdingIds.contains(id) && holdConnection();
    const quint8 keyboardMode = grab.holding ? XCB_GRAB_MODE_SYNC : XCB_GRAB_MODE_ASYNC;
    xcb_connection_t *c = grab.holding ? holdConnection() : m_connection.get();
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 locks : lockCombinations(m_masks)) {
        cookies.append(xcb_grab_key_checked(c, 1, m_connection.root(), grab.modifiers | locks, grab.keycode,
                                            XCB_GRAB_MODE_ASYNC, keyboardMode));
    }
    int status = registered;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie)); error && status == registered)
            status = error->error_code;
    }
    // The checks read the guard's socket: a press of the chord that came meanwhile, its keyboard
    // frozen, waits in xcb's queue where the guard's thread, which watches the socket, never sees
    // it, and nothing else comes to wake it.
    if (grab.holding)
        m_guard->collect();
    if (status != registered) {
        // Half a chord is no chord: the combinations that did succeed go again.
        ungrab(grab);
        return status;
    }
    m_grabs.insert(id, grab);
    return registered;
}

xcb_connection_t *X11HotKeyService::holdConnection() const
{
    return m_guard ? m_guard->connection() : nullptr;
}

void X11HotKeyService::ungrab(const Grab &grab)
{
    xcb_connection_t *c = grab.holding ? holdConnection() : m_connection.get();
    for (const quint16 locks : lockCombinations(m_masks))
        xcb_ungrab_key(c, grab.keycode, m_connection.root(), grab.modifiers | locks);
    xcb_flush(c);
}

void X11HotKeyService::unregisterHotKey(quint32 id)
{
    const auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    const Grab grab = *it;
    m_grabs.erase(it);
    // Another id may grab the same chord on the same connection; the server holds one grab for both.
    for (const Grab &other : std::as_const(m_grabs)) {
        if (other.keycode == grab.keycode && other.modifiers == grab.modifiers && other.holding == grab.holding)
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

bool X11HotKeyService::cameThroughHold(quint32 eventSequence) const
{
    return m_heldFrom && eventSequence >= *m_heldFrom && (!m_heldUntil || eventSequence < *m_heldUntil);
}

void X11HotKeyService::takeHoldEvents()
{
    if (!m_guard)
        return;
    while (xcb_generic_event_t *event = m_guard->takeEvent()) {
        handleEvent(event, true);
        std::free(event);
    }
}

void X11HotKeyService::catchUpWithHold()
{
    if (!m_guard)
        return;
    m_guard->catchUp();
    takeHoldEvents();
}

void X11HotKeyService::handleEvent(const xcb_generic_event_t *event, bool fromHold)
{
    const quint8 type = event->response_type & 0x7f;
    if (!fromHold && m_connection.xkbFirstEvent() && type == *m_connection.xkbFirstEvent()) {
        // Every XKB event starts with the same header. The core keyboard takes the keymap of
        // whichever keyboard typed last, each time the keys start coming from another one.
        const auto *header = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t *>(event);
        if (header->deviceID == m_connection.coreKeyboardId()
            && (header->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || header->xkbType == XCB_XKB_MAP_NOTIFY))
            m_keymapStale = true;
        return;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE && type != XCB_GE_GENERIC)
        return;
    if (!fromHold && m_watched != XCB_WINDOW_NONE && (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)) {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (key->event == m_watched) {
            noteWatchedKey(*key, type == XCB_KEY_PRESS);
            return;
        }
    }
    // The guard let go of a hold the main thread was too busy to end.
    if (m_holding && m_guard && m_guard->letGoAt())
        endHold();
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        const bool press = type == XCB_KEY_PRESS;
        // Told by the request the server had handled when it sent the key, not by whether a hold
        // is on now: keys read after the release may still have come through the hold.
        const bool wasHeld = fromHold && m_coreHeld && cameThroughHold(event->full_sequence);
        const bool hotKey = press && isHotKey(key->detail, key->state);
        // Any other key that is not the hold's came through the passive grab of a chord that is
        // still down: a key typed for the palette that no window got.
        const bool duringChord = fromHold && !wasHeld && !hotKey && m_chordDown && *m_chordDown != key->detail;
        if ((wasHeld || duringChord) && !hotKey)
            keepKey(press, key->detail, key->state, coreEventGroup(key->state));
        if (duringChord && !m_holding)
            typeOutHeldKeys();
        // Releases too: a chord fires again only once its key has come up.
        if (!wasHeld || !press || hotKey) {
            // A press the guard thawed is held from now on: the keys typed after it while the main
            // thread was away went where the user typed them (those typed with the chord still
            // down came here and are kept above).
            const bool thawed = fromHold && !wasHeld && m_guard->thawedSince(event->full_sequence);
            handleKey(press, key->detail, key->state, key->time, fromHold && !wasHeld, thawed);
        }
        // A press that set off a passive grab froze the keyboard (see registerHotKey); any hold is
        // in place now, so it goes on. (Harmless for a press that froze nothing.)
        if (press && fromHold) {
            xcb_allow_events(holdConnection(), XCB_ALLOW_ASYNC_KEYBOARD, key->time);
            xcb_flush(holdConnection());
        }
        return;
    }
    if (fromHold) {
        const xcb_ge_generic_event_t *generic = m_connection.xinputEvent(event);
        if (generic && generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            const auto *raw = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event);
            // The guard's connection is read apart from this one: the release of an earlier press
            // of a chord can be read here after its next press was. It ends only a press it came
            // after, or a held key repeats and fires the chord again. (A release the guard found in
            // the keyboard's state carries the time of the press it was asked for.)
            const auto pressed = m_down.constFind(xcb_keycode_t(raw->detail));
            if (raw->time != XCB_CURRENT_TIME && pressed != m_down.cend() && qint32(raw->time - *pressed) < 0)
                return;
            handleKey(false, xcb_keycode_t(raw->detail), 0, raw->time);
            return;
        }
    }
    bool press = false;
    const xcb_input_key_press_event_t *held = m_connection.deviceKeyEvent(event, &press);
    if (!held)
        return;
    const auto keycode = xcb_keycode_t(held->detail);
    const auto mods = quint16(held->mods.effective & 0xff);
    if (fromHold && m_heldMasters.contains(held->deviceid) && cameThroughHold(event->full_sequence)) {
        const bool hotKey = press && isHotKey(keycode, mods);
        if (!hotKey)
            keepKey(press, keycode, mods, quint8(held->group.effective));
        if (!press || hotKey)
            handleKey(press, keycode, mods, held->time);
        return;
    }
    if (fromHold)
        return;
    // While an injection holds the keyboards their keys come to its grab instead of these: the
    // chords still work then.
    if (press && (held->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT))
        return;
    handleKey(press, keycode, mods, held->time);
}

void X11HotKeyService::holdKeysAfter(quint32 id)
{
    m_holdingIds.insert(id);
}

void X11HotKeyService::holdKeyboards(xcb_timestamp_t time)
{
    xcb_connection_t *c = holdConnection();
    if (m_holding || !c || !m_connection.xinputOpcode())
        return;
    m_typeOutWhenUp = false;
    typeOutHeldKeys();
    m_heldMasters.clear();
    loadKeymap();
    const xcb_grab_keyboard_cookie_t core =
        xcb_grab_keyboard(c, 0, m_connection.root(), time, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    m_heldFrom = core.sequence;
    m_heldUntil.reset();
    QList<quint16> masters;
    const Xcb::Reply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL_MASTER), nullptr));
    if (devices) {
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD && it.data->deviceid != m_connection.coreKeyboardId())
                masters.append(it.data->deviceid);
        }
    }
    const quint32 mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    QList<xcb_input_xi_grab_device_cookie_t> cookies;
    for (const quint16 device : std::as_const(masters)) {
        cookies.append(xcb_input_xi_grab_device(c, m_connection.root(), time, XCB_NONE, device,
                                                XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask));
    }
    const Xcb::Reply<xcb_grab_keyboard_reply_t> coreReply(xcb_grab_keyboard_reply(c, core, nullptr));
    m_coreHeld = coreReply && coreReply->status == XCB_GRAB_STATUS_SUCCESS;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        const Xcb::Reply<xcb_input_xi_grab_device_reply_t> reply(xcb_input_xi_grab_device_reply(c, cookies.at(i), nullptr));
        // A keyboard another program holds (a screen locker) is left alone; the others are still held.
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            m_heldMasters.append(masters.at(i));
    }
    m_holding = m_coreHeld || !m_heldMasters.isEmpty();
    if (m_holding) {
        ++m_holdsBegun;
        m_holdLimit.start();
        m_guard->holdBegan(m_coreHeld, m_heldMasters);
    }
    // Keys the reply waits read are not left for the guard's socket to tell of.
    m_guard->collect();
}

void X11HotKeyService::releaseKeys()
{
    m_holdLimit.stop();
    if (!m_holding)
        return;
    m_holding = false;
    // Giving the keyboards back thaws them too.
    m_frozen = false;
    const std::optional<quint32> letGoAt = m_guard->letGoAt();
    m_guard->holdEnded();
    xcb_connection_t *c = holdConnection();
    if (xcb_connection_has_error(c)) {
        m_heldUntil = m_heldFrom;
        return;
    }
    std::optional<quint32> first = letGoAt;
    if (m_coreHeld) {
        const quint32 sequence = xcb_ungrab_keyboard(c, XCB_CURRENT_TIME).sequence;
        if (!first)
            first = sequence;
    }
    for (const quint16 device : std::as_const(m_heldMasters)) {
        const quint32 sequence = xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, device).sequence;
        if (!first)
            first = sequence;
    }
    m_heldUntil = first;
    // Keys the server sent before it took the release are still ours to hand on (those a
    // dispatch under way reads later are kept as they come).
    catchUpWithHold();
}

std::optional<X11HotKeyService::HeldKey> X11HotKeyService::takeHeldKey()
{
    if (m_heldKeys.isEmpty() && m_holding)
        catchUpWithHold();
    if (m_heldKeys.isEmpty())
        return std::nullopt;
    return m_heldKeys.takeFirst();
}

void X11HotKeyService::holdKeysNow()
{
    holdKeyboards(XCB_CURRENT_TIME);
}

void X11HotKeyService::watchKeysOf(quint32 window)
{
    m_watched = window;
    m_watchedKeys.clear();
    m_handingOn = false;
    if (window == XCB_WINDOW_NONE || !m_connection.isConnected())
        return;
    // Selected on our connection besides the toolkit's own: the server sends each client that
    // asked for a window's keys a copy, in its order, so these come in order with the server's
    // answers to us, and a round trip tells when every one sent so far is in.
    const quint32 mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_change_window_attributes(m_connection.get(), window, XCB_CW_EVENT_MASK, &mask);
    m_connection.flush();
}

void X11HotKeyService::handOnKeysOf(quint32 window, const std::optional<KeyStamp> &lastHandled)
{
    if (window == XCB_WINDOW_NONE || window != m_watched)
        return;
    m_handingOn = true;
    m_lastHandled = lastHandled;
    m_pastHandled = !lastHandled;
    m_handedOn = 0;
    const QList<WatchedKey> noted = std::exchange(m_watchedKeys, {});
    for (const WatchedKey &key : noted) {
        if (unhandled(key.stamp))
            handOn(key.stamp.press, xcb_keycode_t(key.stamp.keycode), key.state);
    }
}

void X11HotKeyService::noteWatchedKey(const xcb_key_press_event_t &key, bool press)
{
    const KeyStamp stamp{key.time, key.detail, press};
    if (m_handingOn) {
        if (unhandled(stamp))
            handOn(press, key.detail, key.state);
        return;
    }
    m_watchedKeys.append({stamp, key.state});
    if (m_watchedKeys.size() > watchedKeysKept)
        m_watchedKeys.removeFirst();
}

bool X11HotKeyService::unhandled(const KeyStamp &stamp)
{
    if (m_pastHandled)
        return true;
    // Server times wrap around after 49 days: what counts is which came first.
    const auto since = qint32(stamp.time - m_lastHandled->time);
    if (since > 0 || (since == 0 && stamp == *m_lastHandled)) {
        m_pastHandled = true;
        return since > 0;
    }
    return false;
}

void X11HotKeyService::handOn(bool press, xcb_keycode_t keycode, quint16 state)
{
    // Every key the window was sent came before the grab of the hold under way: ahead of its keys.
    m_heldKeys.insert(std::min(m_handedOn, m_heldKeys.size()),
                      heldKey(press, keycode, state, coreEventGroup(state)));
    ++m_handedOn;
}

void X11HotKeyService::typeHeldKeysElsewhere()
{
    // The keys a closing window of ours was sent before the hold began are all in once the server
    // has answered a question asked after it.
    if (m_handingOn)
        m_connection.catchUp();
    // Judged on every key the server has taken, with the keyboards stopped until the hold either
    // goes on or ends: a press still unread (rollover, or a main thread that was away), or one
    // the server takes between the look and the release, is a key the user is holding now. The
    // hold would catch it all the same, and typed again at once, its press would be one the
    // server has down already and does not count: the window would get only its release.
    if (m_holding) {
        freezeHold();
        catchUpWithHold();
    }
    if (m_holding && heldKeyDown()) {
        thawHold();
        m_typeOutWhenUp = true;
        return;
    }
    m_typeOutWhenUp = false;
    if (m_holding && m_beforeGivingBack)
        m_beforeGivingBack();
    // Keys typed while the keyboards stood still go to the window that has the keyboard now.
    releaseKeys();
    typeOutHeldKeys();
}

void X11HotKeyService::freezeHold()
{
    xcb_connection_t *c = holdConnection();
    if (!m_holding || !c || m_guard->letGoAt())
        return;
    // Each grab taken again in the synchronous mode of the keyboard: the server stops the keyboard
    // at once, and the next request that answers comes after every key it took before.
    if (m_coreHeld) {
        const xcb_grab_keyboard_cookie_t core =
            xcb_grab_keyboard(c, 0, m_connection.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
        xcb_discard_reply(c, core.sequence);
    }
    const quint32 mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    for (const quint16 device : std::as_const(m_heldMasters)) {
        const xcb_input_xi_grab_device_cookie_t master =
            xcb_input_xi_grab_device(c, m_connection.root(), XCB_CURRENT_TIME, XCB_NONE, device, XCB_INPUT_GRAB_MODE_22_SYNC,
                                     XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask);
        xcb_discard_reply(c, master.sequence);
    }
    m_frozen = true;
}

void X11HotKeyService::thawHold()
{
    if (!std::exchange(m_frozen, false) || !m_holding || m_guard->letGoAt())
        return;
    xcb_connection_t *c = holdConnection();
    if (m_coreHeld)
        xcb_allow_events(c, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME);
    for (const quint16 device : std::as_const(m_heldMasters))
        xcb_input_xi_allow_events(c, XCB_CURRENT_TIME, device, XCB_INPUT_EVENT_MODE_ASYNC_DEVICE, 0, m_connection.root());
    xcb_flush(c);
}

void X11HotKeyService::endHold()
{
    releaseKeys();
    if (std::exchange(m_typeOutWhenUp, false))
        typeOutHeldKeys();
}

bool X11HotKeyService::heldKeyDown() const
{
    QSet<quint16> down;
    for (const HeldKey &held : std::as_const(m_heldKeys)) {
        if (held.key.press)
            down.insert(held.key.evdevCode);
        else
            down.remove(held.key.evdevCode);
    }
    return !down.isEmpty();
}

void X11HotKeyService::typeOutHeldKeys()
{
    QList<HeldKeyReplay::HeldKey> keys;
    for (const HeldKey &held : std::as_const(m_heldKeys))
        keys.append(held.key);
    m_heldKeys.clear();
    m_handedOn = 0;
    // A closing window's keys go with these: it has closed for good once they are out.
    if (std::exchange(m_handingOn, false))
        m_watched = XCB_WINDOW_NONE;
    if (!m_poster)
        return;
    // Through the program's own device, as an expansion's held keys are: the keys the user still
    // holds are let go at the end, so none stays down without a finger on it.
    for (const HeldKeyReplay::Step &step : HeldKeyReplay::plan(keys))
        m_poster->replayKey(step.evdevCode, step.down);
}

void X11HotKeyService::loadKeymap()
{
    if (!m_xkbContext)
        m_xkbContext.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!m_xkbContext)
        return;
    // The notice of a switch to the keyboard that typed the chord was written to the main
    // connection before the chord's press reached the guard's: a read of the socket brings it.
    m_connection.dispatchPendingEvents();
    if (!std::exchange(m_keymapStale, false))
        return;
    Xcb::Keymap keymap(xkb_x11_keymap_new_from_device(m_xkbContext.get(), m_connection.get(),
                                                      m_connection.coreKeyboardId(), XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        m_keymapStale = true;
        return;
    }
    m_xkbState.reset(xkb_state_new(keymap.get()));
    m_keymap = std::move(keymap);
}

void X11HotKeyService::keepKey(bool press, xcb_keycode_t keycode, quint16 mods, quint8 group)
{
    m_heldKeys.append(heldKey(press, keycode, mods, group));
    // From the event loop: ending the hold reads what the server still sends.
    if (m_typeOutWhenUp && !press)
        QMetaObject::invokeMethod(this, [this] {
            if (m_typeOutWhenUp)
                typeHeldKeysElsewhere();
        }, Qt::QueuedConnection);
    Q_EMIT keyHeld();
}

X11HotKeyService::HeldKey X11HotKeyService::heldKey(bool press, xcb_keycode_t keycode, quint16 mods, quint8 group)
{
    HeldKey key;
    const quint8 modifiers = heldKeyModifiers(mods);
    key.key = {quint16(keycode - VirtualKeyTable::xKeycodeOffset), press, modifiers};
    if (press && m_xkbState) {
        xkb_state_update_mask(m_xkbState.get(), mods, 0, 0, 0, 0, group);
        key.keysym = xkb_state_key_get_one_sym(m_xkbState.get(), keycode);
        char text[16] = {};
        const int length = xkb_state_key_get_utf8(m_xkbState.get(), keycode, text, sizeof text);
        if (length > 0 && length < int(sizeof text))
            key.text = QString::fromUtf8(text, length);
        key.modifiers = inputModifiers(modifiers);
    }
    return key;
}

void X11HotKeyService::handleKey(bool press, xcb_keycode_t keycode, quint16 state, xcb_timestamp_t time,
                                 bool throughPassiveGrab, bool thawed)
{
    if (!press) {
        if (m_down.remove(keycode) && m_guard)
            m_guard->setChordKeyDown(keycode, false);
        if (m_chordDown == keycode)
            m_chordDown.reset();
        return;
    }
    const quint16 locks = XCB_MOD_MASK_LOCK | m_masks.numLock;
    const quint16 held = state & ~locks & 0xff;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it->keycode != keycode || it->modifiers != held)
            continue;
        if (m_down.contains(keycode))
            return;
        m_down.insert(keycode, time);
        if (m_guard)
            m_guard->setChordKeyDown(keycode, true, time);
        if (m_ledger && m_ledger->wasOwnPress(static_cast<quint16>(keycode - VirtualKeyTable::xKeycodeOffset), time))
            return;
        // Only a chord our passive grab took can become a hold; one seen through an injection's
        // own hold leaves the keyboards to it.
        if (throughPassiveGrab && m_holdingIds.contains(it.key())) {
            m_chordDown = keycode;
            // A grab dated before a thaw may come after another program's, and would be refused.
            holdKeyboards(thawed ? XCB_CURRENT_TIME : time);
        }
        Q_EMIT hotKeyPressed(it.key(), time);
        return;
    }
}

} // namespace Platform
