#pragma once

#include "Keys/HeldKeyReplay.h"
#include "Platform/InputEvents.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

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

    // A key pressed or released while the keyboards were held after a hot key: as the keyboard
    // sent it (to type it again in another window), and for a press the keysym and the text it
    // typed in the layout and modifier state of its press (empty for keys that type nothing), to
    // type it into a window of ours.
    struct HeldKey {
        HeldKeyReplay::HeldKey key;
        quint32 keysym = 0;
        QString text;
        InputModifiers modifiers;

        bool operator==(const HeldKey &) const = default;
    };

    // Before registering `id`: from then on a press of it holds every keyboard of the session from
    // the press itself: the window that comes up for it takes a moment, and keys typed meanwhile
    // must not land in the window underneath. The hold ends with releaseKeys() or
    // typeHeldKeysElsewhere(), or by itself after longestHoldMs, whatever the main thread does.
    virtual void holdKeysAfter(quint32 /*id*/) {}
    // Holds every keyboard from now on, as a holding hot key does, with the same ends: a window of
    // ours that had the keyboard closes, and what the user types until the window they were typing
    // in has it back must not fall between the two. Harmless while a hold is on.
    virtual void holdKeysNow() {}

    // A key event as the server stamped it: its time, its X key code, and whether it went down.
    struct KeyStamp {
        quint32 time = 0;
        quint32 keycode = 0;
        bool press = false;

        bool operator==(const KeyStamp &) const = default;
    };
    // The keys the server sends to `window` (one of ours, about to take the keyboard) are noted
    // from now on: a key the user types on at once after the one that closes it reaches it before
    // the hold that follows begins, and it goes away without handling that key. 0 stops noting.
    virtual void watchKeysOf(quint32 /*window*/) {}
    // The watched window closes having handled the keys up to `lastHandled` (none: no key of the
    // server's at all), right after holdKeysNow(): the keys the server sent it after that one are
    // handed on as held keys, ahead of those the hold caught (they came before its grab), and the
    // window is watched no more once they are typed elsewhere.
    virtual void handOnKeysOf(quint32 /*window*/, const std::optional<KeyStamp> & /*lastHandled*/) {}
    // The oldest key of the hold not taken yet, taken out; after a release, also the keys the
    // server sent before it took the release.
    virtual std::optional<HeldKey> takeHeldKey() { return std::nullopt; }
    // Gives the keyboards back; harmless when none is held. Keys not taken yet stay for
    // takeHeldKey() or typeHeldKeysElsewhere().
    virtual void releaseKeys() {}
    // Gives the keyboards back and types every key not taken, in order, into the window that has
    // the keyboard now: the window they were meant for closed before it got them. While one of
    // those keys is still down the hold goes on until it is up (or the hold's limit): a key typed
    // again while the user still holds it would not go down a second time in the server.
    virtual void typeHeldKeysElsewhere() {}
    virtual bool isHoldingKeys() const { return false; }
    // How many holds have begun: a hold that begins types out the keys of the one before that
    // nobody took, into the window that has the keyboard.
    virtual quint64 holdsBegun() const { return 0; }

    static constexpr int longestHoldMs = 1500;

Q_SIGNALS:
    // Once per press; holding the chord does not repeat it. `serverTime` is the X time of the press,
    // for panels that must take the focus.
    void hotKeyPressed(quint32 id, quint32 serverTime);
    // A key went down or up on a held keyboard; takeHeldKey() has it.
    void keyHeld();
};

} // namespace Platform
