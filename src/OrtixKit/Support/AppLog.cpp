#include "Support/AppLog.h"

#include "Support/LogLine.h"

#include <QDateTime>

#include <utility>

namespace {
const QString clearedMessage = QStringLiteral("log cleared");
}

AppLog::AppLog(const RotatingLogFile &file)
    : m_file(file)
    , m_queue(QStringLiteral("ortix.log"))
{
}

AppLog::~AppLog()
{
    // The queue drops a batch's wake-up that is not due yet.
    waitUntilWritten();
}

void AppLog::write(const QString &message)
{
    const QString line = LogLine::make(QDateTime::currentDateTime(), message);
    bool first = false;
    {
        const std::lock_guard lock(m_waitingLock);
        first = m_waiting.isEmpty();
        m_waiting += line;
    }
    if (first)
        m_queue.asyncAfter(batchDelay, [this] { writeWaiting(); });
}

void AppLog::writeWaiting()
{
    QString lines;
    {
        const std::lock_guard lock(m_waitingLock);
        lines = std::exchange(m_waiting, QString());
    }
    if (!lines.isEmpty())
        m_file.append(lines);
}

void AppLog::clear()
{
    // The lines waiting would be emptied with the rest.
    {
        const std::lock_guard lock(m_waitingLock);
        m_waiting.clear();
    }
    m_queue.async([this] { m_file.clear(); });
    write(clearedMessage);
}

void AppLog::waitUntilWritten()
{
    m_queue.sync([this] { writeWaiting(); });
}
