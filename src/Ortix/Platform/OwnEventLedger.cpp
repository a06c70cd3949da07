#include "Platform/OwnEventLedger.h"

namespace Platform {

void OwnEventLedger::record(quint16 evdevCode, bool press, double at)
{
    const std::lock_guard lock(m_lock);
    m_entries.push_back(Entry{evdevCode, press, at});
}

bool OwnEventLedger::claim(quint16 evdevCode, bool press, double eventTime)
{
    const std::lock_guard lock(m_lock);
    while (!m_entries.empty() && eventTime - m_entries.front().at > entryLifetime)
        m_entries.pop_front();
    if (m_entries.empty())
        return false;
    const Entry &oldest = m_entries.front();
    if (oldest.evdevCode != evdevCode || oldest.press != press)
        return false;
    m_entries.pop_front();
    return true;
}

void OwnEventLedger::withdrawNewest()
{
    const std::lock_guard lock(m_lock);
    if (!m_entries.empty())
        m_entries.pop_back();
}

bool OwnEventLedger::isEmpty() const
{
    const std::lock_guard lock(m_lock);
    return m_entries.empty();
}

void OwnEventLedger::noteOwnPress(quint16 evdevCode, quint32 serverTime)
{
    const std::lock_guard lock(m_lock);
    m_ownPresses.push_back(Press{evdevCode, serverTime});
    if (m_ownPresses.size() > notedPresses)
        m_ownPresses.pop_front();
}

bool OwnEventLedger::wasOwnPress(quint16 evdevCode, quint32 serverTime) const
{
    const std::lock_guard lock(m_lock);
    for (const Press &press : m_ownPresses) {
        if (press.evdevCode == evdevCode && press.serverTime == serverTime)
            return true;
    }
    return false;
}

} // namespace Platform
