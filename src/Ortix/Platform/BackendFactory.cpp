#include "Platform/BackendFactory.h"

#include "Platform/X11/X11Backend.h"

namespace Platform {

std::unique_ptr<Backend> makeBackend()
{
    return std::make_unique<X11Backend>();
}

} // namespace Platform
