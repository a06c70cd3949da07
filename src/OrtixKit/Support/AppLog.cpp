#include "Support/AppLog.h"

#include "Support/LogLine.h"

#include <QDateTime>

namespace {
const QString clearedMessage = QStringLiteral("log cleared");
}

AppLog::AppLog(const RotatingLogFile &file)
    : m_file(file)
    , m_queue(QStringLiteral("ortix.log"))
{
}

void AppLog::write(const QString &message)
{
    const QString line = LogLine::make(QDateTime::currentDateTime(), message);
    m_queue.async([this, line] { m_file.append(line); });
}

void AppLog::clear()
{
    m_queue.async([this] { m_file.clear(); });
    write(clearedMessage);
}

void AppLog::waitUntilWritten()
{
    m_queue.sync([] {});
}
