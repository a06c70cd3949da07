#include "Platform/Fake/FakeKeyboardGrab.h"

#include <utility>

namespace Platform {

namespace {
constexpr quint16 escapeEvdevCode = 1;
} // namespace

KeyboardGrab::Outcome FakeKeyboardGrab::hold()
{
    if (m_refused)
        return Outcome::refused;
    if (m_keysDown != 0) {
        if (m_keysDown > 0)
            --m_keysDown;
        return Outcome::keysDown;
    }
    ++m_holds;
    m_holding = true;
    if (m_onHold)
        m_onHold();
    return Outcome::held;
}

void FakeKeyboardGrab::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    ++m_releases;
}

QList<HeldKeyReplay::HeldKey> FakeKeyboardGrab::takeHeldKeys()
{
    return std::exchange(m_keys, {});
}

void FakeKeyboardGrab::typeHeldKey(const KeyEvent &event, quint8 modifiers)
{
    if (!m_holding)
        return;
    if (event.evdevCode != escapeEvdevCode) {
        m_keys.append({event.evdevCode, true, modifiers});
        m_keys.append({event.evdevCode, false, modifiers});
    }
    Q_EMIT keyHeld(event);
}

} // namespace Platform
