#pragma once

#include "Platform/KeyPoster.h"
#include "Platform/X11/XcbHeaders.h"

#include <mutex>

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

private:
    bool ensureConnected();
    // Modifiers from keys held on any keyboard; nothing when the server does not answer.
    std::optional<quint8> heldModifiers();

    OwnEventLedger &m_ledger;
    std::mutex m_lock;  // guards the connection and its state below
    Xcb::Connection m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_hasXkb = false;
    bool m_triedToConnect = false;
};

} // namespace Platform
