#pragma once

#include "Backend.h"
#include "FakeClipboardService.h"
#include "FakeFrontApplicationService.h"
#include "FakeHotKeyService.h"
#include "FakeInputAccessService.h"
#include "FakeInputEventSource.h"
#include "FakeKeyPoster.h"
#include "FakeKeyboardLayoutService.h"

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

private:
    FakeInputAccessService m_access;
    FakeInputEventSource m_events;
    FakeKeyPoster m_poster;
    FakeFrontApplicationService m_front;
    FakeClipboardService m_clipboard;
    FakeHotKeyService m_hotKeys;
    FakeKeyboardLayoutService m_layout;
};

} // namespace Platform
