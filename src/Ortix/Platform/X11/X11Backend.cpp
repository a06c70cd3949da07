#include "Platform/X11/X11Backend.h"

#include "Platform/X11/QtClipboardService.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11FrontApplicationService.h"
#include "Platform/X11/X11HotKeyService.h"
#include "Platform/X11/X11InputAccessService.h"
#include "Platform/X11/X11InputEventSource.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Platform/X11/X11KeyboardGrab.h"
#include "Platform/X11/X11KeyboardLayoutService.h"
#include "Platform/X11/X11WindowPing.h"

namespace Platform {

X11Backend::X11Backend()
    : m_connection(std::make_unique<X11Connection>())
    , m_access(std::make_unique<X11InputAccessService>(*m_connection))
    , m_events(std::make_unique<X11InputEventSource>(*m_connection, m_ledger))
    , m_poster(std::make_unique<X11KeyPoster>(m_ledger))
    , m_front(std::make_unique<X11FrontApplicationService>(*m_connection))
    , m_clipboard(std::make_unique<QtClipboardService>())
    , m_hotKeys(std::make_unique<X11HotKeyService>(*m_connection, &m_ledger, m_poster.get()))
    , m_layout(std::make_unique<X11KeyboardLayoutService>(*m_connection))
    , m_grab(std::make_unique<X11KeyboardGrab>(*m_connection, &m_ledger))
    , m_ping(std::make_unique<X11WindowPing>(*m_connection))
{
    m_events->setKeyboardGrab(m_grab.get());
    m_grab->setHotKeys(m_hotKeys.get());
}

X11Backend::~X11Backend()
{
    // The services hold on to the connection; they go first.
    m_events->setKeyboardGrab(nullptr);
    m_ping.reset();
    m_grab.reset();
    m_layout.reset();
    m_hotKeys.reset();
    m_clipboard.reset();
    m_front.reset();
    m_poster.reset();
    m_events.reset();
    m_access.reset();
    m_connection.reset();
}

InputAccessService &X11Backend::inputAccess() { return *m_access; }
InputEventSource &X11Backend::eventSource() { return *m_events; }
KeyPoster &X11Backend::keyPoster() { return *m_poster; }
FrontApplicationService &X11Backend::frontApplication() { return *m_front; }
ClipboardService &X11Backend::clipboard() { return *m_clipboard; }
HotKeyService &X11Backend::hotKeys() { return *m_hotKeys; }
KeyboardLayoutService &X11Backend::keyboardLayout() { return *m_layout; }
KeyboardGrab &X11Backend::keyboardGrab() { return *m_grab; }
WindowPing &X11Backend::windowPing() { return *m_ping; }

} // namespace Platform
