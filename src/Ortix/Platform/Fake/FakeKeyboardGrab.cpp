#include "Platform/Fake/FakeKeyboardGrab.h"

#include <algorithm>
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
    if (m_now)
        m_lastProgress = m_now();
    if (m_onHold)
        m_onHold();
    return Outcome::held;
}

void FakeKeyboardGrab::release()
{
    if (!m_holding)
        return;
    noteProgress();
    m_holding = false;
    ++m_releases;
}

void FakeKeyboardGrab::noteProgress()
{
    if (!m_holding || !m_now)
        return;
    const std::chrono::steady_clock::time_point now = m_now();
    m_longestStandstill = std::max(m_longestStandstill, now - m_lastProgress);
    m_lastProgress = now;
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
