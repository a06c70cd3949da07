#pragma once

#include "Platform/ClipboardService.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/HotKeyService.h"
#include "Platform/InputAccessService.h"
#include "Platform/InputEventSource.h"
#include "Platform/KeyboardGrab.h"
#include "Platform/KeyPoster.h"
#include "Platform/KeyboardLayoutService.h"
#include "Platform/WindowPing.h"

namespace Platform {

// The platform services the runtime needs, created together because they share the display.
// Made on the main thread; every service is used there, except the key poster (injector thread).
class Backend {
public:
    virtual ~Backend() = default;

    virtual InputAccessService &inputAccess() = 0;
    virtual InputEventSource &eventSource() = 0;
    virtual KeyPoster &keyPoster() = 0;
    virtual FrontApplicationService &frontApplication() = 0;
    virtual ClipboardService &clipboard() = 0;
    virtual HotKeyService &hotKeys() = 0;
    virtual KeyboardLayoutService &keyboardLayout() = 0;
    virtual KeyboardGrab &keyboardGrab() = 0;
    virtual WindowPing &windowPing() = 0;
};

} // namespace Platform
