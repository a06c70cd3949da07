#pragma once

#include "Platform/KeyPoster.h"
#include "Platform/X11/XcbHeaders.h"

#include <mutex>
#include <optional>

namespace Platform {

class OwnEventLedger;

// XTest keys on a connection of its own, opened by the first call (on the injector thread), so the
// injector's sleeps and round trips never hold up the main thread's connection.
class X11KeyPoster final : public KeyPoster {
public:
    explicit X11KeyPoster(OwnEventLedger &ledger);
    ~X11KeyPoster() override;

    bool postKey(quint16 virtualKeyCode, bool down) override;
    bool waitForModifiersReleased(std::chrono::milliseconds limit) override;
    ChordResult postChord(const QList<quint16> &modifiers, quint16 key) override;
    void askKeysHeld() override;
    bool replayKey(quint16 evdevCode, bool down) override;
    // XTest requests without a device go through the XTest keyboard of the master keyboard paired
    // with the connection's client pointer: pointed at the other master for the one key, and back.
    bool replayKeyOn(quint16 keyboard, quint16 evdevCode, bool down) override;
    int releaseHeldModifiers() override;

private:
    bool ensureConnected();
    // One key request, written into the ledger first and checked.
    bool send(quint8 keycode, bool down);
    // Modifiers from keys held on any keyboard; nothing when the server does not answer.
    std::optional<quint8> heldModifiers();

    OwnEventLedger &m_ledger;
    std::mutex m_lock;  // guards the connection and its state below
    Xcb::Connection m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_hasXkb = false;
    bool m_triedToConnect = false;
    bool m_hasXInput2 = false;
    // The question askKeysHeld() sent, not yet answered.
    std::optional<xcb_query_keymap_cookie_t> m_keysHeldQuestion;
};

} // namespace Platform
