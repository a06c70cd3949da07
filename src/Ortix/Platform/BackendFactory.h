#pragma once

#include "Platform/Backend.h"

#include <memory>

namespace Platform {

// The backend of this desktop (X11). It is made even without a usable display: its services then
// report themselves unavailable and do nothing. Needs a QGuiApplication for the clipboard.
std::unique_ptr<Backend> makeBackend();

} // namespace Platform
