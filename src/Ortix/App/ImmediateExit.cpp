#include "App/ImmediateExit.h"

#include "Logging/Log.h"

#include <cstdio>

#include <unistd.h>

namespace ImmediateExit {

void now(int status)
{
    Log::waitUntilWritten();
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace ImmediateExit
