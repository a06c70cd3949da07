#include "XvfbServer.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int startTimeoutMs = 10'000;

} // namespace

std::unique_ptr<XvfbServer> XvfbServer::start()
{
    int fds[2];
    if (pipe(fds) != 0)
        return nullptr;

    // The server writes its display number to descriptor 3 once it accepts connections.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fds[0] != 3)
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "Xvfb";
    char displayFd[] = "-displayfd";
    char three[] = "3";
    char noListen[] = "-nolisten";
    char tcp[] = "tcp";
    char screen[] = "-screen";
    char zero[] = "0";
    char geometry[] = "1024x768x24";
    // Without it the server resets whenever its last client leaves, and a client connecting during
    // the reset (openbox right after a probe that just looked for a window manager) is refused.
    char noReset[] = "-noreset";
    char *arguments[] = {program, displayFd, three, noListen, tcp, screen, zero, geometry, noReset, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return nullptr;
    }

    QByteArray number;
    pollfd readable{fds[0], POLLIN, 0};
    while (!number.endsWith('\n') && poll(&readable, 1, startTimeoutMs) > 0) {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, n);
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return nullptr;
    }
    return std::unique_ptr<XvfbServer>(new XvfbServer(pid, QLatin1Char(':') + QString::fromLatin1(number.trimmed())));
}

XvfbServer::~XvfbServer()
{
    kill(m_pid, SIGTERM);
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}
