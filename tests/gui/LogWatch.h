#pragma once

#include "Log.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QUuid>

// What the application log gains from the watch's construction on. The log writes on a queue of
// its own, so lines() first hands the log a mark and waits for it: every line written before the
// call is then on disk, and a test can also tell that a line did not come.
class LogWatch
{
public:
    LogWatch()
        : m_start(QFileInfo(Log::fileURL()).size())
    {
    }

    // The messages (without their time stamps) written since construction, in order.
    QStringList lines() const
    {
        const QString mark = QStringLiteral("log watch ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        Log::write(mark);
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(5)) {
            QFile file(Log::fileURL());
            if (!file.open(QIODevice::ReadOnly) || !file.seek(m_start))
                continue;
            QStringList messages;
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QString text = QString::fromUtf8(line);
                const qsizetype stamp = text.indexOf(QStringLiteral("] "));
                if (stamp < 0)
                    continue;
                const QString message = text.mid(stamp + 2);
                if (message == mark)
                    return messages;
                if (!message.startsWith(QStringLiteral("log watch ")))
                    messages.append(message);
            }
        }
        return {QStringLiteral("(the log never showed its mark)")};
    }

private:
    qint64 m_start;
};
