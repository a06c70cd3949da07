#pragma once

#include "Platform/Backend.h"
#include "Platform/OwnEventLedger.h"

#include <memory>

namespace Platform {

class QtClipboardService;
class X11Connection;
class X11FrontApplicationService;
class X11HotKeyService;
class X11InputAccessService;
class X11InputEventSource;
class X11KeyPoster;
class X11KeyboardGrab;
class X11KeyboardLayoutService;
class X11WindowPing;

class X11Backend final : public Backend {
public:
    X11Backend();
    ~X11Backend() override;

    InputAccessService &inputAccess() override;
    InputEventSource &eventSource() override;
    KeyPoster &keyPoster() override;
    FrontApplicationService &frontApplication() override;
    ClipboardService &clipboard() override;
    HotKeyService &hotKeys() override;
    KeyboardLayoutService &keyboardLayout() override;
    KeyboardGrab &keyboardGrab() override;
    WindowPing &windowPing() override;

private:
    OwnEventLedger m_ledger;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11InputAccessService> m_access;
    std::unique_ptr<X11InputEventSource> m_events;
    std::unique_ptr<X11KeyPoster> m_poster;
    std::unique_ptr<X11FrontApplicationService> m_front;
    std::unique_ptr<QtClipboardService> m_clipboard;
    std::unique_ptr<X11HotKeyService> m_hotKeys;
    std::unique_ptr<X11KeyboardLayoutService> m_layout;
    std::unique_ptr<X11KeyboardGrab> m_grab;
    std::unique_ptr<X11WindowPing> m_ping;
};

} // namespace Platform
