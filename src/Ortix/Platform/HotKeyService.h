#pragma once

#include <QObject>

namespace Platform {

// The hot-key modifier mask of the library file. On this desktop Command is the Super key and
// Option the Alt key.
namespace HotKeyMask {
inline constexpr quint32 command = 0x100;
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;
inline constexpr quint32 control = 0x1000;
} // namespace HotKeyMask

// System-wide hot keys: a key (virtual key code) with a modifier mask, under an id of the caller's
// choosing. Main thread only; presses arrive as signals from the event loop. Lock keys (Caps Lock,
// Num Lock) never stop a hot key from firing.
class HotKeyService : public QObject {
    Q_OBJECT

public:
    // Statuses of registerHotKey besides the X error codes (BadAccess, 10: another program has
    // grabbed the same chord).
    static constexpr int registered = 0;
    static constexpr int noSuchKey = -1;       // the key code has no key on this keyboard
    static constexpr int noConnection = -2;    // no X display

    using QObject::QObject;

    // Registers (or re-registers) `id`. `registered` on success; otherwise the chord is not
    // registered and the status tells why.
    virtual int registerHotKey(quint32 id, quint32 keyCode, quint32 modifierMask) = 0;
    virtual void unregisterHotKey(quint32 id) = 0;
    virtual void unregisterAll() = 0;

Q_SIGNALS:
    // Once per press; holding the chord does not repeat it. `serverTime` is the X time of the press,
    // for panels that must take the focus.
    void hotKeyPressed(quint32 id, quint32 serverTime);
};

} // namespace Platform
