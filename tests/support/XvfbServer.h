#pragma once

#include <QString>

#include <memory>
#include <sys/types.h>

// A virtual X server of the test's own on a display number the server picks itself (-displayfd),
// so suites running side by side never collide.
class XvfbServer {
public:
    // Nothing when Xvfb cannot be started.
    static std::unique_ptr<XvfbServer> start();
    ~XvfbServer();

    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    QString display() const { return m_display; }

private:
    XvfbServer(pid_t pid, const QString &display) : m_pid(pid), m_display(display) {}

    pid_t m_pid = 0;
    QString m_display;
};
