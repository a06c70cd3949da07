#include "Platform/Fake/FakeKeyPoster.h"

#include "Matching/InputClock.h"

namespace Platform {

bool FakeKeyPoster::postKey(quint16 virtualKeyCode, bool down)
{
    const std::lock_guard lock(m_lock);
    if (m_refused.contains(virtualKeyCode))
        return false;
    m_posted.append(PostedKey{virtualKeyCode, down, InputClock::monotonicNow(), std::this_thread::get_id()});
    return true;
}

bool FakeKeyPoster::waitForModifiersReleased(std::chrono::milliseconds limit)
{
    std::chrono::milliseconds heldFor;
    {
        const std::lock_guard lock(m_lock);
        ++m_waits;
        heldFor = m_heldFor;
    }
    std::this_thread::sleep_for(std::min(heldFor, limit));
    return heldFor <= limit;
}

QList<FakeKeyPoster::PostedKey> FakeKeyPoster::postedKeys() const
{
    const std::lock_guard lock(m_lock);
    return m_posted;
}

void FakeKeyPoster::clear()
{
    const std::lock_guard lock(m_lock);
    m_posted.clear();
}

void FakeKeyPoster::setRefusedKeys(const QList<quint16> &codes)
{
    const std::lock_guard lock(m_lock);
    m_refused = codes;
}

void FakeKeyPoster::setModifiersHeldFor(std::chrono::milliseconds duration)
{
    const std::lock_guard lock(m_lock);
    m_heldFor = duration;
}

int FakeKeyPoster::modifierWaits() const
{
    const std::lock_guard lock(m_lock);
    return m_waits;
}

} // namespace Platform
