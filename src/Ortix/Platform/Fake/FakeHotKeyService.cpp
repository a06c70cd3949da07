#include "Platform/Fake/FakeHotKeyService.h"

namespace Platform {
namespace {

constexpr int badAccess = 10;

} // namespace

int FakeHotKeyService::registerHotKey(quint32 id, quint32 keyCode, quint32 modifierMask)
{
    const Chord chord{keyCode, modifierMask};
    m_attempts.append({id, chord});
    m_registered.remove(id);
    if (m_taken.contains(chord))
        return badAccess;
    m_registered.insert(id, chord);
    return registered;
}

void FakeHotKeyService::unregisterHotKey(quint32 id)
{
    m_registered.remove(id);
}

void FakeHotKeyService::unregisterAll()
{
    m_registered.clear();
}

bool FakeHotKeyService::press(quint32 id, quint32 serverTime)
{
    if (!m_registered.contains(id))
        return false;
    Q_EMIT hotKeyPressed(id, serverTime);
    return true;
}

bool FakeHotKeyService::press(const Chord &chord, quint32 serverTime)
{
    for (auto it = m_registered.cbegin(); it != m_registered.cend(); ++it) {
        if (it.value() == chord) {
            Q_EMIT hotKeyPressed(it.key(), serverTime);
            return true;
        }
    }
    return false;
}

} // namespace Platform
