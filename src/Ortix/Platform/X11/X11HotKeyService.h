#pragma once

#include "Platform/HotKeyService.h"
#include "Platform/X11/XcbHeaders.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace Platform {

class KeyPoster;
class OwnEventLedger;
class X11Connection;
class X11HotKeyHoldGuard;

// Passive key grabs on the root window. A grab matches the exact modifier state, so each chord is
// grabbed once for every combination of Caps Lock and Num Lock.
class X11HotKeyService final : public HotKeyService {
    Q_OBJECT

public:
    // With a ledger, a chord the program itself typed (a snippet's key token) is not a hot key.
    // With a poster, keys held for a window that closed before it got them are typed into the
    // window that has the keyboard then.
    explicit X11HotKeyService(X11Connection &connection, const OwnEventLedger *ledger = nullptr,
                              KeyPoster *poster = nullptr, QObject *parent = nullptr);
    ~X11HotKeyService() override;

    int registerHotKey(quint32 id, quint32 keyCode, quint32 modifierMask) override;
    void unregisterHotKey(quint32 id) override;
    void unregisterAll() override;
    void holdKeysAfter(quint32 id) override;
    std::optional<HeldKey> takeHeldKey() override;
    void releaseKeys() override;
    void holdKeysNow() override;
    void watchKeysOf(quint32 window) override;
    void handOnKeysOf(quint32 window, const std::optional<KeyStamp> &lastHandled) override;
    void typeHeldKeysElsewhere() override;
    bool isHoldingKeys() const override { return m_holding; }
    quint64 holdsBegun() const override { return m_holdsBegun; }

    // True when a press of `keycode` with the core modifier state `state` is one of the chords.
    bool isHotKey(xcb_keycode_t keycode, quint16 state) const;

    // Runs `hook` each time the held keys were all found up and the keyboards are about to be
    // given back (see typeHeldKeysElsewhere): a test presses a key at that very moment with it.
    void setBeforeGivingBack(std::function<void()> hook) { m_beforeGivingBack = std::move(hook); }

private:
    struct Grab {
        xcb_keycode_t keycode = 0;
        quint16 modifiers = 0;  // X modifier mask without the lock keys
        bool holding = false;   // on the guard's connection, freezing the keyboard at its press
    };
    // The real modifiers (Mod1 .. Mod5) Alt, Super and Num Lock sit on in the server's map.
    struct ModifierMasks {
        quint16 alt = XCB_MOD_MASK_1;
        quint16 super = XCB_MOD_MASK_4;
        quint16 numLock = XCB_MOD_MASK_2;
    };

    // `fromHold`: read on the guard's connection, which has the holding chords and their holds.
    void handleEvent(const xcb_generic_event_t *event, bool fromHold);
    void takeHoldEvents();
    // A round trip on the guard's connection, then every event it brought is handled.
    void catchUpWithHold();
    // The guard's connection; null without one.
    xcb_connection_t *holdConnection() const;
    // `thawed`: the guard thawed the keyboard since the press (the main thread was away).
    void handleKey(bool press, xcb_keycode_t keycode, quint16 state, xcb_timestamp_t time,
                   bool throughPassiveGrab = false, bool thawed = false);
    ModifierMasks readModifierMasks() const;
    QList<quint16> lockCombinations(const ModifierMasks &masks) const;
    void ungrab(const Grab &grab);
    // Takes every master keyboard from the press at `time` on. The core one is ours already (the
    // hot key's passive grab), and only turning that grab into an active one keeps it past the
    // hot key's release; the others are grabbed through XInput 2.
    void holdKeyboards(xcb_timestamp_t time);
    bool cameThroughHold(quint32 eventSequence) const;
    // Types the keys not taken into the window that has the keyboard, through the poster.
    void typeOutHeldKeys();
    // True while a key pressed among those not taken has not come up yet.
    bool heldKeyDown() const;
    // Stops the held keyboards where they are: what the user types from then on waits in the
    // server, for the hold that goes on (thawHold) or for the window that has the keyboard once
    // the hold ends. Harmless when the guard let go of the hold meanwhile.
    void freezeHold();
    void thawHold();
    // Ends the hold: at its limit, or by the guard. Keys waiting to be typed elsewhere go then.
    void endHold();
    void keepKey(bool press, xcb_keycode_t keycode, quint16 mods, quint8 group);
    HeldKey heldKey(bool press, xcb_keycode_t keycode, quint16 mods, quint8 group);
    // A key the server sent the watched window: noted, or handed on once it closes.
    void noteWatchedKey(const xcb_key_press_event_t &key, bool press);
    // True for a key the closing window was sent after the last one it handled (keys come in the
    // order the server sent them).
    bool unhandled(const KeyStamp &stamp);
    void handOn(bool press, xcb_keycode_t keycode, quint16 state);
    // Loads the core keyboard's keymap when there is none yet or the server said it changed.
    void loadKeymap();

    X11Connection &m_connection;
    const OwnEventLedger *m_ledger = nullptr;
    KeyPoster *m_poster = nullptr;
    int m_handlerId = 0;
    QMap<quint32, Grab> m_grabs;
    ModifierMasks m_masks;
    // Keys whose press fired and whose release has not come yet, with the server time of that
    // press: holding a chord fires once.
    QHash<xcb_keycode_t, xcb_timestamp_t> m_down;
    // The key of a holding chord that came through its passive grab, until it comes up: while it
    // is down, the grab takes every key, hold or no hold.
    std::optional<xcb_keycode_t> m_chordDown;

    QSet<quint32> m_holdingIds;
    bool m_holding = false;
    // The keyboards the last hold took, and the requests that took and gave them back: an event
    // carries the number of the last request the server had handled when it made it, so keys the
    // hold caught are kept even when they are read after its release.
    bool m_coreHeld = false;
    QList<quint16> m_heldMasters;
    std::optional<quint32> m_heldFrom;
    std::optional<quint32> m_heldUntil;
    QList<HeldKey> m_heldKeys;
    // typeHeldKeysElsewhere() waits for a held key to come up.
    bool m_typeOutWhenUp = false;
    bool m_frozen = false;
    std::function<void()> m_beforeGivingBack;
    quint64 m_holdsBegun = 0;
    // The window of ours whose keys are noted (see watchKeysOf), and the latest of them, oldest
    // first, while it is open.
    struct WatchedKey {
        KeyStamp stamp;
        quint16 state = 0;
    };
    xcb_window_t m_watched = XCB_WINDOW_NONE;
    QList<WatchedKey> m_watchedKeys;
    // Once it closes: the last key it handled, whether a key after that one has come, and how
    // many of its keys lead the held keys.
    bool m_handingOn = false;
    std::optional<KeyStamp> m_lastHandled;
    bool m_pastHandled = false;
    qsizetype m_handedOn = 0;
    QTimer m_holdLimit;
    // Bounds the freeze at the hot key's press and the hold from a thread of its own.
    std::unique_ptr<X11HotKeyHoldGuard> m_guard;
    Xcb::Context m_xkbContext;
    Xcb::Keymap m_keymap;
    Xcb::State m_xkbState;
    bool m_keymapStale = true;
};

} // namespace Platform
