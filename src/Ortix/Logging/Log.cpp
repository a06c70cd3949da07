#include "Logging/Log.h"

#include "Snapshot/Snapshotter.h"
#include "Support/AppLog.h"

#include <QDir>
#include <QFileInfo>

namespace Log {

namespace {

constexpr quint64 logSizeLimitBytes = 10485760;

QString stateHome()
{
    // XDG: a relative value is invalid and must be ignored.
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.local/state");
}

AppLog &appLog()
{
    static AppLog log(RotatingLogFile(fileURL(), logSizeLimitBytes));
    return log;
}

} // namespace

QString fileURL()
{
    static const QString path = stateHome() + QStringLiteral("/Ortix/Ortix.log");
    return path;
}

void write(const QString &message)
{
    // A snapshot run leaves the user's log as it was.
    if (Snapshotter::isActive())
        return;
    appLog().write(message);
}

void clear()
{
    appLog().clear();
}

} // namespace Log
