#include "Logging/Log.h"

#include "Support/AppLog.h"
#include "Support/SnapshotMode.h"
#include "Support/StateHome.h"

#include <QDir>
#include <QFileInfo>

namespace Log {

namespace {

constexpr quint64 logSizeLimitBytes = 10485760;

AppLog &appLog()
{
    static AppLog log(RotatingLogFile(fileURL(), logSizeLimitBytes));
    return log;
}

} // namespace

QString fileURL()
{
    static const QString path = StateHome::path() + QStringLiteral("/Ortix/Ortix.log");
    return path;
}

void write(const QString &message)
{
    // A snapshot run leaves the user's log as it was.
    if (SnapshotMode::isActive())
        return;
    appLog().write(message);
}

void clear()
{
    appLog().clear();
}

void waitUntilWritten()
{
    if (SnapshotMode::isActive())
        return;
    appLog().waitUntilWritten();
}

} // namespace Log
