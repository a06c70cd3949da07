#include "Platform/X11/X11KeyboardGrab.h"

#include "Keys/VirtualKeyTable.h"
#include "Matching/InputClock.h"
#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11HeldKeyModifiers.h"
#include "Platform/X11/X11HotKeyService.h"
#include "Platform/X11/XServerTime.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Platform {
namespace {

constexpr quint16 escapeEvdevCode = 1;

// The keys down on XInput devices, asked of the server: one request per device, all sent before
// any answer is waited for, so a look at every keyboard costs one round trip.
using KeysDownQuestion = QList<xcb_input_query_device_state_cookie_t>;

KeysDownQuestion askKeysDown(xcb_connection_t *c, const QList<quint16> &devices)
{
    KeysDownQuestion cookies;
    for (const quint16 device : devices)
        cookies.append(xcb_input_query_device_state(c, quint8(device)));
    return cookies;
}

// The keys down on any of the devices asked, a bit per X key code, as each device itself has them
// (a slave keeps its own state while it floats under a grab); a device that does not answer adds
// none.
std::array<quint8, 32> readKeysDown(xcb_connection_t *c, const KeysDownQuestion &cookies)
{
    std::array<quint8, 32> down{};
    for (const xcb_input_query_device_state_cookie_t cookie : cookies) {
        const Xcb::Reply<xcb_input_query_device_state_reply_t> reply(
            xcb_input_query_device_state_reply(c, cookie, nullptr));
        if (!reply)
            continue;
        for (auto it = xcb_input_query_device_state_classes_iterator(reply.get()); it.rem;
             xcb_input_input_state_next(&it)) {
            if (it.data->class_id != XCB_INPUT_INPUT_CLASS_KEY)
                continue;
            const auto *state = reinterpret_cast<const xcb_input_key_state_t *>(it.data);
            for (size_t i = 0; i < down.size(); ++i)
                down[i] |= state->keys[i];
            break;
        }
    }
    return down;
}

std::array<quint8, 32> keysDownOn(xcb_connection_t *c, const QList<quint16> &devices)
{
    return readKeysDown(c, askKeysDown(c, devices));
}

void forget(xcb_connection_t *c, const KeysDownQuestion &cookies)
{
    for (const xcb_input_query_device_state_cookie_t cookie : cookies)
        xcb_discard_reply(c, cookie.sequence);
}

bool isDown(const std::array<quint8, 32> &keys, int keycode)
{
    return keycode >= 0 && keycode < 256 && ((keys[size_t(keycode / 8)] >> (keycode % 8)) & 1);
}

// A key of one slave keyboard through XTest, as an XInput 1 device event: this connection's
// requests without a device go through the core master, and a second master's XTest keyboard is
// reached by its id instead. The cookie, to wait for it when it must be in before someone else's;
// nothing when there is no way to send it.
std::optional<xcb_void_cookie_t> sendDeviceKey(xcb_connection_t *c, xcb_window_t root, quint16 deviceId, quint16 evdevCode, bool down)
{
    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id);
    const int keycode = evdevCode + VirtualKeyTable::xKeycodeOffset;
    // XInput 1 names a device in seven bits.
    if (!xinput || !xinput->present || deviceId > 127 || keycode > 255)
        return std::nullopt;
    return xcb_test_fake_input_checked(
        c, quint8(xinput->first_event + (down ? XCB_INPUT_DEVICE_KEY_PRESS : XCB_INPUT_DEVICE_KEY_RELEASE)),
        quint8(keycode), XCB_CURRENT_TIME, root, 0, 0, quint8(deviceId));
}

} // namespace

X11KeyboardGrab::X11KeyboardGrab(X11Connection &connection, OwnEventLedger *ledger, QObject *parent)
    : KeyboardGrab(parent)
    , m_connection(connection)
    , m_ledger(ledger)
{
    connect(&m_repeats, &X11KeyRepeatWatch::repeated, this, [this](quint16 evdevCode) {
        if (m_carried.contains(evdevCode))
            repeatCarriedKey(evdevCode);
        else if (m_awaitingCarried)
            m_earlyRepeats.append(evdevCode);
    });
    m_handlerId = m_connection.addEventHandler([this](const xcb_generic_event_t *event) { handleEvent(event); });
    if (m_connection.isConnected() && m_connection.xinputOpcode()) {
        // A keyboard plugged in (or a master added) during a hold is held too.
        struct {
            xcb_input_event_mask_t head;
            quint32 mask;
        } selection{{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_HIERARCHY};
        xcb_input_xi_select_events(m_connection.get(), m_connection.root(), 1, &selection.head);
        m_connection.flush();
        m_watchdog = std::thread([this] { watch(); });
    }
}

X11KeyboardGrab::~X11KeyboardGrab()
{
    release();
    // Nothing the replay left down outlives the program.
    if (m_connection.isConnected()) {
        for (const quint16 code : QList<quint16>(m_carried))
            releaseCarriedKey(code);
        const QHash<quint16, QList<quint16>> carriedOn = std::exchange(m_carriedOn, {});
        for (auto it = carriedOn.cbegin(); it != carriedOn.cend(); ++it) {
            for (const quint16 code : it.value())
                releaseCarriedKeyOn(it.key(), code);
        }
    }
    {
        const std::lock_guard lock(m_watchLock);
        m_quitting = true;
    }
    m_watchWake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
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
        const bool xtest = name.endsWith(" XTEST keyboard");
        m_slaves.insert(it.data->deviceid, {it.data->attachment, xtest});
        if ((it.data->attachment == m_connection.coreKeyboardId() && xtest) || m_letThrough.contains(it.data->deviceid))
            continue;
        devices.append(it.data->deviceid);
    }
    return devices;
}

bool X11KeyboardGrab::anyKeyDown(const std::array<quint8, 32> &down)
{
    // The answers came after every key event made before them: a key pressed inside the hold is
    // known as one once those are handed out, with no round trip of its own.
    m_connection.dispatchQueuedEvents();
    for (int keycode = VirtualKeyTable::xKeycodeOffset; keycode < 256; ++keycode) {
        // A key pressed inside the hold went to the grab, not the master: it is no trace.
        if (isDown(down, keycode) && !m_downInHold.contains(quint16(keycode - VirtualKeyTable::xKeycodeOffset)))
            return true;
    }
    return false;
}

X11KeyboardGrab::PendingGrab X11KeyboardGrab::startGrab(const QList<quint16> &devices)
{
    xcb_connection_t *c = m_connection.get();
    const quint32 mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    PendingGrab pending;
    const std::lock_guard lock(m_watchLock);
    for (const quint16 device : devices) {
        if (std::any_of(m_devices.cbegin(), m_devices.cend(),
                        [&](const HeldDevice &held) { return held.id == device && !held.releasedAt; }))
            continue;
        pending.devices.append(device);
        pending.cookies.append(xcb_input_xi_grab_device(c, m_connection.root(), XCB_CURRENT_TIME, XCB_NONE, device,
                                                        XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                        XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask));
    }
    return pending;
}

bool X11KeyboardGrab::finishGrab(const PendingGrab &pending)
{
    xcb_connection_t *c = m_connection.get();
    bool refused = false;
    for (qsizetype i = 0; i < pending.cookies.size(); ++i) {
        const Xcb::Reply<xcb_input_xi_grab_device_reply_t> reply(
            xcb_input_xi_grab_device_reply(c, pending.cookies.at(i), nullptr));
        const quint16 device = pending.devices.at(i);
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            const std::lock_guard lock(m_watchLock);
            m_devices.removeIf([&](const HeldDevice &held) { return held.id == device; });
            const auto [master, xtest] = m_slaves.value(device);
            m_devices.append({device, master, xtest, pending.cookies.at(i).sequence, std::nullopt});
        } else {
            refused = true;
        }
    }
    return !refused;
}

bool X11KeyboardGrab::grab(const QList<quint16> &devices)
{
    return finishGrab(startGrab(devices));
}

KeyboardGrab::Outcome X11KeyboardGrab::hold()
{
    if (m_holding)
        return Outcome::held;
    if (!m_connection.isConnected() || !m_connection.xinputOpcode())
        return Outcome::refused;
    m_keys.clear();
    m_letThrough.clear();
    m_downInHold.clear();
    m_swallowed.clear();
    m_hotKeysDown.clear();
    m_awaitingCarried = false;
    m_earlyRepeats.clear();
    if (m_carried.isEmpty())
        m_repeats.stop();
    {
        const std::lock_guard lock(m_watchLock);
        m_devices.clear();
        m_expired = false;
    }

    xcb_connection_t *c = m_connection.get();
    const QList<quint16> devices = userKeyboards();
    if (anyKeyDown(keysDownOn(c, devices)))
        return Outcome::keysDown;
    m_holding = true;
    // A key that went down between the look above and the grab: its press reached the window and
    // the grab would take its release. The look that finds it goes out right behind the grab, so
    // the server answers it with the grab in place, and both cost one wait.
    const PendingGrab pending = startGrab(devices);
    const KeysDownQuestion lookAfterGrab = askKeysDown(c, devices);
    if (!finishGrab(pending)) {
        forget(c, lookAfterGrab);
        ungrab();
        m_keys.clear();
        return Outcome::refused;
    }
    if (anyKeyDown(readKeysDown(c, lookAfterGrab))) {
        ungrab();
        return Outcome::keysDown;
    }
    {
        const std::lock_guard lock(m_watchLock);
        m_armed = true;
        m_lastProgress = Clock::now();
    }
    m_watchWake.notify_all();
    return Outcome::held;
}

bool X11KeyboardGrab::isHolding() const
{
    const std::lock_guard lock(m_watchLock);
    return m_holding && !m_expired;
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
    m_connection.setReadOnlyWhenAsked(false);
    // A key still down will be pressed again on the program's device: its repeats on the user's
    // keyboard are heard from the moment that keyboard is free, before a first one can be lost.
    if (repeatingKeyDown() && m_connection.isConnected()) {
        QList<quint16> devices;
        {
            const std::lock_guard lock(m_watchLock);
            for (const HeldDevice &device : std::as_const(m_devices)) {
                if (!device.releasedAt)
                    devices.append(device.id);
            }
        }
        m_awaitingCarried = m_repeats.watch(devices);
    }
    const std::lock_guard lock(m_watchLock);
    m_armed = false;
    if (!m_connection.isConnected())
        return;
    xcb_connection_t *c = m_connection.get();
    for (HeldDevice &device : m_devices) {
        if (!device.releasedAt)
            device.releasedAt = xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, device.id).sequence;
    }
    m_connection.flush();
}

void X11KeyboardGrab::readOnlyWhenAsked(bool onlyWhenAsked)
{
    if (m_holding)
        m_connection.setReadOnlyWhenAsked(onlyWhenAsked);
}

void X11KeyboardGrab::noteProgress()
{
    const std::lock_guard lock(m_watchLock);
    m_lastProgress = Clock::now();
}

void X11KeyboardGrab::watch()
{
    std::unique_lock lock(m_watchLock);
    while (!m_quitting) {
        if (!m_armed) {
            m_watchWake.wait(lock);
            continue;
        }
        const Clock::time_point due = m_lastProgress + holdLimit;
        if (Clock::now() < due) {
            m_watchWake.wait_until(lock, due);
            continue;
        }
        // Not through the main thread: it may be the one that is stuck.
        xcb_connection_t *c = m_connection.get();
        for (HeldDevice &device : m_devices) {
            if (!device.releasedAt)
                device.releasedAt = xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, device.id).sequence;
        }
        xcb_flush(c);
        m_armed = false;
        m_expired = true;
    }
}

QList<HeldKeyReplay::HeldKey> X11KeyboardGrab::takeHeldKeys()
{
    return std::exchange(m_keys, {});
}

void X11KeyboardGrab::catchUp()
{
    m_connection.catchUp();
}

void X11KeyboardGrab::takeArrivedKeys()
{
    m_connection.dispatchPendingEvents();
}

void X11KeyboardGrab::runCaughtUp(const std::function<void()> &work)
{
    const X11Connection::CaughtUp caughtUp(m_connection);
    work();
}

void X11KeyboardGrab::keepDownWhileHeld(const QList<quint16> &evdevCodes)
{
    for (const quint16 code : evdevCodes) {
        if (!m_carried.contains(code))
            m_carried.append(code);
    }
    // Repeats the user's keyboard made since the hold ended, in order after the replay's press and
    // before a release the user made after them.
    m_awaitingCarried = false;
    for (const quint16 code : std::exchange(m_earlyRepeats, {})) {
        if (m_carried.contains(code))
            repeatCarriedKey(code);
    }
    if (m_carried.isEmpty() || !m_connection.isConnected()) {
        m_repeats.stop();
        return;
    }
    // Let go of already: up at once. Those still held go up with the user's release (handleEvent).
    const std::array<quint8, 32> held = keysDownOn(m_connection.get(), userKeyboards());
    const QList<quint16> carried = m_carried;
    for (const quint16 code : carried) {
        if (!isDown(held, code + VirtualKeyTable::xKeycodeOffset))
            releaseCarriedKey(code);
    }
}

void X11KeyboardGrab::releaseCarriedKey(quint16 evdevCode)
{
    m_carried.removeOne(evdevCode);
    if (m_carried.isEmpty())
        m_repeats.stop();
    // Through the program's own device, where the replay pressed it. A key that repeats is up
    // there already (KeyboardHold::replay), and the server drops a release of a key that is up;
    // sent all the same, no key a caller left down outlives the user's release. A release never
    // counts as typing, so it needs no ledger entry.
    xcb_test_fake_input(m_connection.get(), XCB_KEY_RELEASE, quint8(evdevCode + VirtualKeyTable::xKeycodeOffset),
                        XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
    m_connection.flush();
}

void X11KeyboardGrab::keepDownWhileHeldOn(quint16 keyboard, const QList<quint16> &evdevCodes)
{
    if (evdevCodes.isEmpty() || !m_connection.isConnected())
        return;
    QList<quint16> &carried = m_carriedOn[keyboard];
    for (const quint16 code : evdevCodes) {
        if (!carried.contains(code))
            carried.append(code);
    }
    // The user's keyboards on that master, as on the core one: let go of already, up at once.
    userKeyboards();  // brings m_slaves up to date for slavesOf()
    const std::array<quint8, 32> held = keysDownOn(m_connection.get(), slavesOf(keyboard, false));
    for (const quint16 code : QList<quint16>(carried)) {
        if (!isDown(held, code + VirtualKeyTable::xKeycodeOffset))
            releaseCarriedKeyOn(keyboard, code);
    }
    if (m_carriedOn.value(keyboard).isEmpty())
        m_carriedOn.remove(keyboard);
}

void X11KeyboardGrab::releaseCarriedKeyOn(quint16 keyboard, quint16 evdevCode)
{
    const auto carried = m_carriedOn.find(keyboard);
    if (carried != m_carriedOn.end()) {
        carried->removeOne(evdevCode);
        if (carried->isEmpty())
            m_carriedOn.erase(carried);
    }
    // Through that master's XTest keyboard, where the replay pressed it. A release never counts as
    // typing: it needs no ledger entry, and nobody waits for it.
    for (const quint16 device : slavesOf(keyboard, true)) {
        if (const std::optional<xcb_void_cookie_t> cookie =
                sendDeviceKey(m_connection.get(), m_connection.root(), device, evdevCode, false))
            xcb_discard_reply(m_connection.get(), cookie->sequence);
    }
    m_connection.flush();
}

QList<quint16> X11KeyboardGrab::slavesOf(quint16 keyboard, bool xtest) const
{
    QList<quint16> slaves;
    for (auto it = m_slaves.cbegin(); it != m_slaves.cend(); ++it) {
        if (it.value() == std::pair(keyboard, xtest))
            slaves.append(it.key());
    }
    return slaves;
}

void X11KeyboardGrab::repeatCarriedKey(quint16 evdevCode)
{
    // The key is up on the program's device (KeyboardHold::replay): the repeat goes in as a key
    // of its own, the way a window that asks no more sees a repeat anyway (up, then down again).
    sendKey(evdevCode, true);
    sendKey(evdevCode, false);
    m_connection.flush();
}

void X11KeyboardGrab::sendKey(quint16 evdevCode, bool down)
{
    if (m_ledger)
        m_ledger->record(evdevCode, down, InputClock::monotonicNow());
    xcb_test_fake_input(m_connection.get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE,
                        quint8(evdevCode + VirtualKeyTable::xKeycodeOffset), XCB_CURRENT_TIME, m_connection.root(),
                        0, 0, 0);
}

quint16 X11KeyboardGrab::ownMasterOf(quint16 deviceId) const
{
    const std::lock_guard lock(m_watchLock);
    for (const HeldDevice &device : m_devices) {
        // A key typed on a second master's XTest keyboard itself goes through the core master:
        // typed again through that device, it would have to be given back in the middle of the
        // hold, and keys typed through it from then on would go in ahead of the ones held.
        if (device.id == deviceId)
            return device.master != quint16(m_connection.coreKeyboardId()) && !device.xtest ? device.master : 0;
    }
    return 0;
}

void X11KeyboardGrab::letReplayThrough(quint16 keyboard)
{
    if (!m_connection.isConnected())
        return;
    xcb_connection_t *c = m_connection.get();
    QList<xcb_void_cookie_t> given;
    {
        const std::lock_guard lock(m_watchLock);
        for (HeldDevice &device : m_devices) {
            if (!device.xtest || device.releasedAt || device.master != keyboard)
                continue;
            const xcb_void_cookie_t cookie = xcb_input_xi_ungrab_device_checked(c, XCB_CURRENT_TIME, device.id);
            device.releasedAt = cookie.sequence;
            m_letThrough.append(device.id);
            given.append(cookie);
        }
    }
    // Given back before the replay's first key reaches the server on the poster's connection.
    for (const xcb_void_cookie_t cookie : std::as_const(given)) {
        const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    }
}

bool X11KeyboardGrab::holdsRawEvent(quint16 deviceId, quint32 fullSequence) const
{
    const std::lock_guard lock(m_watchLock);
    for (const HeldDevice &device : m_devices) {
        if (device.id == deviceId)
            return fullSequence >= device.grabbedAt && (!device.releasedAt || fullSequence < *device.releasedAt);
    }
    return false;
}

void X11KeyboardGrab::handleEvent(const xcb_generic_event_t *event)
{
    bool press = false;
    if (const xcb_input_key_press_event_t *key = m_connection.deviceKeyEvent(event, &press)) {
        handleHeldKey(key, press);
        return;
    }
    const xcb_ge_generic_event_t *generic = m_connection.xinputEvent(event);
    if (!generic)
        return;
    if (generic->event_type == XCB_INPUT_HIERARCHY) {
        if (isHolding())
            grab(userKeyboards());
        return;
    }
    if (generic->event_type == XCB_INPUT_RAW_KEY_RELEASE
        && (!m_carried.isEmpty() || m_awaitingCarried || !m_carriedOn.isEmpty())) {
        const auto *raw = reinterpret_cast<const xcb_input_raw_key_release_event_t *>(event);
        const quint16 code = quint16(raw->detail - VirtualKeyTable::xKeycodeOffset);
        // Raw events come by master: the user let go of a key carried on a second one. The
        // release sent for it comes back here once it is no longer carried.
        if (m_carriedOn.value(raw->deviceid).contains(code)) {
            releaseCarriedKeyOn(raw->deviceid, code);
            return;
        }
        const bool carried = m_carried.contains(code);
        const bool awaited = m_awaitingCarried && m_downInHold.contains(code);
        // The user's own release, not the one of the device that carries the key.
        if (raw->detail < quint32(VirtualKeyTable::xKeycodeOffset) || raw->detail >= 256 || (!carried && !awaited)
            || !userKeyboards().contains(raw->sourceid))
            return;
        if (carried) {
            releaseCarriedKey(code);
        } else {
            // Let go of before the replay said what it keeps down: nothing more of it to hear.
            m_downInHold.removeOne(code);
            if (!repeatingKeyDown())
                m_repeats.stop();
        }
    }
}

bool X11KeyboardGrab::repeatingKeyDown() const
{
    return std::any_of(m_downInHold.cbegin(), m_downInHold.cend(),
                       [](quint16 code) { return !HeldKeyReplay::modifierOf(code); });
}

void X11KeyboardGrab::handleHeldKey(const xcb_input_key_press_event_t *key, bool press)
{
    if (!holdsRawEvent(key->deviceid, key->full_sequence) || key->detail < quint32(VirtualKeyTable::xKeycodeOffset))
        return;
    const quint16 evdevCode = quint16(key->detail - VirtualKeyTable::xKeycodeOffset);
    const quint16 keyboard = ownMasterOf(key->deviceid);
    // The keyboard's own repeat: a character the window would have had, typed again with the
    // rest. A modifier's, the hold's stop key's and a hot key's type nothing.
    if (press && (key->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT)) {
        if (!HeldKeyReplay::modifierOf(evdevCode) && evdevCode != escapeEvdevCode && !m_hotKeysDown.contains(evdevCode))
            m_keys.append({evdevCode, true, heldKeyModifiers(key->mods.effective), true, keyboard});
        return;
    }
    if (press && m_hotKeys && m_hotKeys->isHotKey(xcb_keycode_t(key->detail), quint16(key->mods.effective & 0xff))) {
        m_hotKeysDown.append(evdevCode);
        // The hot key acts now; typed again afterwards, its modifiers alone would be a chord of
        // their own (a lone Super opens the desktop's overview).
        for (const quint16 down : std::as_const(m_downInHold)) {
            if (!HeldKeyReplay::modifierOf(down))
                continue;
            for (qsizetype i = m_keys.size() - 1; i >= 0; --i) {
                if (m_keys.at(i).evdevCode == down && m_keys.at(i).press) {
                    m_keys.removeAt(i);
                    break;
                }
            }
            m_swallowed.append(down);
        }
        return;
    }
    if (!press && m_hotKeysDown.removeOne(evdevCode))
        return;
    if (press) {
        if (!m_downInHold.contains(evdevCode))
            m_downInHold.append(evdevCode);
    } else {
        m_downInHold.removeOne(evdevCode);
        if (m_swallowed.removeOne(evdevCode))
            return;
    }
    const quint8 modifiers = heldKeyModifiers(key->mods.effective);
    if (evdevCode != escapeEvdevCode)
        m_keys.append({evdevCode, press, modifiers, false, keyboard});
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
