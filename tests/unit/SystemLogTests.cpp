#include "Support/SystemLog.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What SystemLog::write puts on standard error, captured through a pipe.
QByteArray capturedStandardError(const QString &message)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    SystemLog::write(message);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QByteArray out;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    return out;
}

TEST(SystemLog, WritesOneLiteralLineWithControlCharactersWrittenOut)
{
    EXPECT_EQ(capturedStandardError(QStringLiteral("Ortix: failed to create event tap")),
              QByteArray("Ortix: failed to create event tap\n"));
    EXPECT_EQ(capturedStandardError(QStringLiteral("Ortix: failed to save store: %s %n in \"a\nb\"")),
              QByteArray("Ortix: failed to save store: %s %n in \"a\\nb\"\n"));
}

} // namespace
