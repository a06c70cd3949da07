#pragma once

#include "Platform/Backend.h"
#include "Platform/Fake/FakeClipboardService.h"
#include "Platform/Fake/FakeFrontApplicationService.h"
#include "Platform/Fake/FakeHotKeyService.h"
#include "Platform/Fake/FakeInputAccessService.h"
#include "Platform/Fake/FakeInputEventSource.h"
#include "Platform/Fake/FakeKeyPoster.h"
#include "Platform/Fake/FakeKeyboardGrab.h"
#include "Platform/Fake/FakeKeyboardLayoutService.h"
#include "Platform/Fake/FakeWindowPing.h"

namespace Platform {

// For tests: every service faked, each reachable with its fake type to drive it and read what it
// was asked to do. Never made by the shipped program.
class FakeBackend final : public Backend {
public:
    FakeInputAccessService &inputAccess() override { return m_access; }
    FakeInputEventSource &eventSource() override { return m_events; }
    FakeKeyPoster &keyPoster() override { return m_poster; }
    FakeFrontApplicationService &frontApplication() override { return m_front; }
    FakeClipboardService &clipboard() override { return m_clipboard; }
    FakeHotKeyService &hotKeys() override { return m_hotKeys; }
    FakeKeyboardLayoutService &keyboardLayout() override { return m_layout; }
    FakeKeyboardGrab &keyboardGrab() override { return m_grab; }
    FakeWindowPing &windowPing() override { return m_ping; }

private:
    FakeInputAccessService m_access;
    FakeInputEventSource m_events;
    FakeKeyPoster m_poster;
    FakeFrontApplicationService m_front;
    FakeClipboardService m_clipboard;
    FakeHotKeyService m_hotKeys;
    FakeKeyboardLayoutService m_layout;
    FakeKeyboardGrab m_grab;
    FakeWindowPing m_ping;
};

} // namespace Platform
