#pragma once

#include "Platform/HotKeyService.h"

#include <QList>
#include <QMap>

namespace Platform {

// For tests: keeps the registered chords, refuses the ones the test marks as taken, and fires a
// registered id on request.
class FakeHotKeyService final : public HotKeyService {
    Q_OBJECT

public:
    struct Chord {
        quint32 keyCode = 0;
        quint32 modifierMask = 0;

        bool operator==(const Chord &) const = default;
    };

    using HotKeyService::HotKeyService;

    int registerHotKey(quint32 id, quint32 keyCode, quint32 modifierMask) override;
    void unregisterHotKey(quint32 id) override;
    void unregisterAll() override;

    // Another program holds this chord: registering it gives BadAccess (10).
    void setTaken(const Chord &chord) { m_taken.append(chord); }

    QMap<quint32, Chord> registeredKeys() const { return m_registered; }
    // Every registerHotKey call, refused ones included, in order.
    QList<QPair<quint32, Chord>> registrationAttempts() const { return m_attempts; }

    // The user presses the chord registered under `id`; false when nothing is registered there.
    bool press(quint32 id, quint32 serverTime = 0);
    // The user presses a chord; fires the id registered for it, if any.
    bool press(const Chord &chord, quint32 serverTime = 0);

private:
    QMap<quint32, Chord> m_registered;
    QList<Chord> m_taken;
    QList<QPair<quint32, Chord>> m_attempts;
};

} // namespace Platform
