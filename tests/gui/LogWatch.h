#pragma once

#include "Logging/Log.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

// What the application log gains from the watch's construction on. The log writes on a queue of
// its own, so the watch hands the log a mark and waits for it, both when it starts (lines written
// before it are not its own) and in lines() (every line written before the call is then on disk,
// and a test can also tell that a line did not come).
class LogWatch
{
public:
    LogWatch() { m_start = flush().end; }

    // The messages (without their time stamps) written since construction, in order.
    QStringList lines() const { return flush().messages; }

private:
    struct Flushed {
        QStringList messages;  // from m_start to the mark
        qint64 end = 0;        // just after the mark
    };

    Flushed flush() const
    {
        const QString mark = QStringLiteral("log watch ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        Log::write(mark);
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(5)) {
            QFile file(Log::fileURL());
            if (!file.open(QIODevice::ReadOnly) || !file.seek(m_start))
                continue;
            Flushed flushed;
            qint64 position = m_start;
            for (const QByteArray &line : file.readAll().split('\n')) {
                position += line.size() + 1;
                const QString text = QString::fromUtf8(line);
                const qsizetype stamp = text.indexOf(QStringLiteral("] "));
                if (stamp < 0)
                    continue;
                const QString message = text.mid(stamp + 2);
                if (message == mark) {
                    flushed.end = position;
                    return flushed;
                }
                if (!message.startsWith(QStringLiteral("log watch ")))
                    flushed.messages.append(message);
            }
        }
        ADD_FAILURE() << "the log never showed its mark";
        return {};
    }

    qint64 m_start = 0;
};
