#include "BackendFactory.h"

#include "X11Backend.h"

namespace Platform {

std::unique_ptr<Backend> makeBackend()
{
    return std::make_unique<X11Backend>();
}

} // namespace Platform
