#pragma once

#include "Platform/FrontApplication.h"

#include <chrono>
#include <functional>

class QObject;

namespace Platform {
class FrontApplicationService;
}

// Giving the keyboard back to the application window one of our panels took it from. The window
// manager is asked first; the answer is awaited, not assumed: a busy window manager may still
// name the closed panel active while the focus sits on the root window, and keys sent then are
// lost. When it has not answered in time, the focus is set on the window directly.
namespace KeyboardReturn {

struct Timing {
    // How long the window manager has to bring the window back before we set the focus ourselves.
    std::chrono::milliseconds windowManagerWait{300};
    // How long the window then has to hold the focus before we give up.
    std::chrono::milliseconds directWait{500};
    std::chrono::milliseconds poll{10};
};

// Asks for `application`'s window to become active and to hold the keyboard, and calls
// `done(reached)` once, from the event loop, when it does (true) or when both waits ran out
// (false). Nothing is called once `context` is gone.
void giveBack(Platform::FrontApplicationService &service, const Platform::FrontApplication &application,
              QObject *context, std::function<void(bool reached)> done, const Timing &timing = {});

} // namespace KeyboardReturn
