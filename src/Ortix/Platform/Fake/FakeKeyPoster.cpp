#include "Platform/Fake/FakeKeyPoster.h"

#include "Keys/VirtualKeyTable.h"
#include "Matching/InputClock.h"

#include <utility>

namespace Platform {

bool FakeKeyPoster::postKey(quint16 virtualKeyCode, bool down)
{
    const std::lock_guard lock(m_lock);
    if (m_refused.contains(virtualKeyCode))
        return false;
    m_posted.append(PostedKey{virtualKeyCode, down, InputClock::monotonicNow(), std::this_thread::get_id()});
    return true;
}

bool FakeKeyPoster::replayKey(quint16 evdevCode, bool down)
{
    const std::lock_guard lock(m_lock);
    m_posted.append(PostedKey{VirtualKeyTable::virtualKeyCode(evdevCode).value_or(0xFFFF), down,
                              InputClock::monotonicNow(), std::this_thread::get_id()});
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

KeyPoster::ChordResult FakeKeyPoster::postChord(const QList<quint16> &modifiers, quint16 key)
{
    const std::lock_guard lock(m_lock);
    if (std::chrono::steady_clock::now() < m_keysHeldUntil)
        return ChordResult::keysHeld;
    if (m_refused.contains(key))
        return ChordResult::failed;
    const double at = InputClock::monotonicNow();
    const std::thread::id thread = std::this_thread::get_id();
    QList<quint16> down;
    for (const quint16 modifier : modifiers) {
        if (m_refused.contains(modifier))
            continue;
        m_posted.append(PostedKey{modifier, true, at, thread});
        down.prepend(modifier);
    }
    m_posted.append(PostedKey{key, true, at, thread});
    m_posted.append(PostedKey{key, false, at, thread});
    for (const quint16 modifier : std::as_const(down))
        m_posted.append(PostedKey{modifier, false, at, thread});
    return ChordResult::sent;
}

int FakeKeyPoster::releaseHeldModifiers()
{
    const std::lock_guard lock(m_lock);
    return std::exchange(m_heldModifiers, 0);
}

void FakeKeyPoster::setKeysHeldFor(std::chrono::milliseconds duration)
{
    const std::lock_guard lock(m_lock);
    m_keysHeldUntil = std::chrono::steady_clock::now() + duration;
}

void FakeKeyPoster::setHeldModifiers(int count)
{
    const std::lock_guard lock(m_lock);
    m_heldModifiers = count;
}

int FakeKeyPoster::heldModifiers() const
{
    const std::lock_guard lock(m_lock);
    return m_heldModifiers;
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
