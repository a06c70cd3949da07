#pragma once

#include "X11TestSupport.h"
#include "XvfbServer.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

// What the benchmarks that run the whole program share: their command-line options and the
// virtual desktop (Xvfb and openbox) the program is started on.
namespace Bench {

// The text after `name` (say "--program=") when `arg` is that option.
inline const char *textOption(const char *arg, const char *name)
{
    const std::size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 ? arg + length : nullptr;
}

// The number after `name` (say "--runs=") when `arg` is that option, never below `least`.
inline std::optional<int> intOption(const char *arg, const char *name, int least)
{
    if (const char *value = textOption(arg, name))
        return std::max(least, std::atoi(value));
    return std::nullopt;
}

// A virtual X server of the benchmark's own, with Qt's xcb platform pointed at it. Null, after a
// line on stderr, when Xvfb could not start. Call before the QApplication is made.
inline std::unique_ptr<XvfbServer> startDisplay()
{
    std::unique_ptr<XvfbServer> server = XvfbServer::start();
    if (!server) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return nullptr;
    }
    qputenv("DISPLAY", server->display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return server;
}

// openbox on that display. Null, after a line on stderr, when it could not start.
inline std::unique_ptr<X11Test::WindowManager> startWindowManager()
{
    std::unique_ptr<X11Test::WindowManager> windowManager = X11Test::WindowManager::start();
    if (!windowManager)
        std::fprintf(stderr, "could not start openbox\n");
    return windowManager;
}

} // namespace Bench
