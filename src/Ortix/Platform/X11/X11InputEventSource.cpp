#include "Platform/X11/X11InputEventSource.h"

#include "Platform/OwnEventLedger.h"
#include "Keys/VirtualKeyTable.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/QtKeymapReloadFilter.h"
#include "Platform/X11/X11KeyboardGrab.h"
#include "Platform/X11/X11SlaveKeyboard.h"
#include "Platform/X11/XServerTime.h"

namespace Platform {
namespace {

// Buttons 4 to 7 are the scroll wheel: scrolling does not move the caret.
bool isScrollButton(quint32 button)
{
    return button >= 4 && button <= 7;
}

// The repeats the server's autorepeat made for a key held `heldMs`: the first one the delay after
// the press, then one every interval.
qint64 repeatsMadeWithin(quint32 heldMs, int delayMs, int intervalMs)
{
    if (delayMs < 0 || intervalMs <= 0 || qint64(heldMs) < delayMs)
        return 0;
    return 1 + (qint64(heldMs) - delayMs) / intervalMs;
}

} // namespace

X11InputEventSource::X11InputEventSource(X11Connection &connection, OwnEventLedger &ledger, QObject *parent)
    : InputEventSource(parent)
    , m_connection(connection)
    , m_ledger(ledger)
{
    m_virtualKeyCodes.fill(-1);
    for (int keycode = VirtualKeyTable::xKeycodeOffset; keycode < int(m_virtualKeyCodes.size()); ++keycode) {
        if (const std::optional<quint16> code = VirtualKeyTable::virtualKeyCode(quint16(keycode - VirtualKeyTable::xKeycodeOffset)))
            m_virtualKeyCodes[size_t(keycode)] = *code;
    }
    m_repeatTimer.setSingleShot(false);
    connect(&m_repeatTimer, &QTimer::timeout, this, &X11InputEventSource::repeatHeldKey);
}

X11InputEventSource::~X11InputEventSource()
{
    stop();
}

bool X11InputEventSource::start()
{
    if (m_running)
        return true;
    if (!m_connection.isConnected() || !m_connection.xinputOpcode() || !m_connection.xkbFirstEvent())
        return false;

    m_keyboard = std::make_unique<X11Keyboard>(m_connection);
    if (!m_keyboard->isValid()) {
        m_keyboard.reset();
        return false;
    }
    m_keyboard->selectEvents();
    m_qtKeymapFilter = std::make_unique<QtKeymapReloadFilter>(*m_keyboard);
    findSyntheticKeyboards();

    // The master keyboard's DeviceChanged events name the keyboard a new keymap came from.
    quint32 mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED;
    if (m_connection.xinputMinorVersion() >= 2)
        mask |= XCB_INPUT_XI_EVENT_MASK_RAW_TOUCH_BEGIN;
    m_handlerId = m_connection.addEventHandler([this](const xcb_generic_event_t *event) { handleEvent(event); });
    select(mask);

    m_running = true;
    Q_EMIT runningChanged(true);
    return true;
}

void X11InputEventSource::stop()
{
    if (!m_running)
        return;
    select(0);
    m_connection.removeEventHandler(m_handlerId);
    m_handlerId = 0;
    stopRepeating();
    m_qtKeymapFilter.reset();
    m_keyboard.reset();
    m_running = false;
    Q_EMIT runningChanged(false);
}

void X11InputEventSource::catchUp()
{
    if (m_running)
        m_connection.catchUp();
}

void X11InputEventSource::select(quint32 mask)
{
    if (!m_connection.isConnected())
        return;
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(m_connection.get(), m_connection.root(), 1, &selection.head);
    m_connection.flush();
}

void X11InputEventSource::findSyntheticKeyboards()
{
    m_syntheticKeyboards.clear();
    m_knownKeyboards.clear();
    for (const X11SlaveKeyboard &keyboard : X11SlaveKeyboard::list(m_connection.get())) {
        m_knownKeyboards.insert(keyboard.id);
        if (keyboard.isXTest())
            m_syntheticKeyboards.insert(keyboard.id);
    }
}

void X11InputEventSource::handleEvent(const xcb_generic_event_t *event)
{
    if (m_keyboard && m_keyboard->handleEvent(event))
        return;
    // Only a keyboard grab of ours brings device key events: a key held back. A key pressed after
    // the one that repeats ends its repeat, and that key's own release may come this way.
    bool press = false;
    if (const xcb_input_key_press_event_t *held = m_connection.deviceKeyEvent(event, &press)) {
        if (press || m_heldKey.evdevCode + VirtualKeyTable::xKeycodeOffset == int(held->detail))
            stopRepeating();
        return;
    }
    const xcb_ge_generic_event_t *generic = m_connection.xinputEvent(event);
    if (!generic)
        return;
    switch (generic->event_type) {
    case XCB_INPUT_HIERARCHY:
        // A master added since: the program types through its XTest keyboard too.
        findSyntheticKeyboards();
        break;
    case XCB_INPUT_RAW_KEY_PRESS:
        handleRawKey(reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event), true);
        break;
    case XCB_INPUT_RAW_KEY_RELEASE:
        handleRawKey(reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event), false);
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
        handleRawPointer(reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event), PointerEvent::Kind::buttonPress);
        break;
    case XCB_INPUT_RAW_TOUCH_BEGIN:
        handleRawPointer(reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event), PointerEvent::Kind::touchBegin);
        break;
    default:
        break;
    }
}

void X11InputEventSource::handleRawKey(const xcb_input_raw_key_press_event_t *raw, bool press)
{
    if (raw->detail < VirtualKeyTable::xKeycodeOffset || raw->detail > 255)
        return;
    if (m_grab && m_grab->holdsRawEvent(raw->sourceid, raw->full_sequence))
        return;
    // A keyboard added since the last look (when no one asked for word of new devices).
    if (!m_knownKeyboards.contains(raw->sourceid)) {
        findSyntheticKeyboards();
        m_knownKeyboards.insert(raw->sourceid);  // looked for once, whatever it is
    }
    KeyEvent event;
    event.serverTime = raw->time;
    event.time = XServerTime::seconds(raw->time, XServerTime::nowMillis());
    event.evdevCode = static_cast<quint16>(raw->detail - VirtualKeyTable::xKeycodeOffset);
    event.virtualKeyCode = m_virtualKeyCodes[raw->detail];
    event.modifiers = m_keyboard->modifiers();
    event.isModifierKey = m_keyboard->isModifierKey(raw->detail);
    event.isOwnEvent = m_syntheticKeyboards.contains(raw->sourceid) && m_ledger.claim(event.evdevCode, press, event.time);
    if (event.isOwnEvent && press)
        m_ledger.noteOwnPress(event.evdevCode, raw->time);

    if (!press) {
        if (m_isHolding && m_heldKey.evdevCode == event.evdevCode) {
            reportRepeatsUntil(raw->time);
            stopRepeating();
        }
        Q_EMIT keyReleased(event);
        return;
    }
    if (!event.isOwnEvent && !event.isModifierKey) {
        // A key pressed ends the repeat of the one held before it.
        if (m_isHolding)
            reportRepeatsUntil(raw->time);
        event.text = m_keyboard->typeKey(raw->detail);
        // Like the server's own repeat, only the key pressed last repeats. The timer is not
        // restarted for every key typed: while keys overlap it runs on, and when it fires before
        // the last key's repeat delay is over it waits for the rest (see repeatHeldKey). It stops
        // when the key is let go, so typing wakes nobody between keys.
        m_isHolding = m_keyboard->repeats(raw->detail);
        if (m_isHolding) {
            m_heldKey = event;
            m_heldKey.text.clear();
            m_heldKey.isAutoRepeat = true;
            m_repeatsReported = 0;
            m_heldRepeatsAt.setRemainingTime(m_keyboard->repeatDelay());
            if (!m_repeatTimer.isActive())
                m_repeatTimer.start(m_keyboard->repeatDelay());
        } else {
            stopRepeating();
        }
    }
    Q_EMIT keyPressed(event);
}

void X11InputEventSource::stopRepeating()
{
    m_isHolding = false;
    m_repeatTimer.stop();
}

void X11InputEventSource::repeatHeldKey()
{
    if (!m_isHolding) {
        m_repeatTimer.stop();
        return;
    }
    if (const qint64 left = m_heldRepeatsAt.remainingTime(); left > 0) {
        m_repeatTimer.start(int(left));
        return;
    }
    m_repeatTimer.setInterval(m_keyboard ? m_keyboard->repeatInterval() : 40);
    m_heldKey.time = static_cast<double>(XServerTime::nowMillis()) / 1000.0;
    m_heldKey.modifiers = m_keyboard ? m_keyboard->modifiers() : InputModifiers();
    ++m_repeatsReported;
    Q_EMIT keyPressed(m_heldKey);
}

void X11InputEventSource::reportRepeatsUntil(quint32 serverTime)
{
    // The timer runs on this thread's clock from when the press was heard: with the thread held
    // up, the key's release can be heard before a repeat the window had long since typed. Those
    // are reported now, each at the server time it was made, so that an expansion decided on the
    // press does not erase them as if they were the trigger.
    if (!m_keyboard)
        return;
    const int delay = m_keyboard->repeatDelay();
    const int interval = m_keyboard->repeatInterval();
    const qint64 made = repeatsMadeWithin(serverTime - m_heldKey.serverTime, delay, interval);
    const quint32 pressedAt = m_heldKey.serverTime;
    KeyEvent repeat = m_heldKey;
    repeat.modifiers = m_keyboard->modifiers();
    for (; m_repeatsReported < made; ++m_repeatsReported) {
        repeat.serverTime = pressedAt + quint32(delay + m_repeatsReported * interval);
        repeat.time = XServerTime::seconds(repeat.serverTime, XServerTime::nowMillis());
        Q_EMIT keyPressed(repeat);
    }
}

void X11InputEventSource::handleRawPointer(const xcb_input_raw_button_press_event_t *raw, PointerEvent::Kind kind)
{
    if (kind == PointerEvent::Kind::buttonPress && isScrollButton(raw->detail))
        return;
    PointerEvent event;
    event.serverTime = raw->time;
    event.time = XServerTime::seconds(raw->time, XServerTime::nowMillis());
    event.kind = kind;
    event.button = kind == PointerEvent::Kind::buttonPress ? static_cast<int>(raw->detail) : 0;
    Q_EMIT pointerPressed(event);
}

} // namespace Platform
