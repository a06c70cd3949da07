#pragma once

#include "Logging/Log.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

// The log is written on its own queue: this waits until the log file holds a line ending in
// `suffix`, for at most five seconds, and gives the log's whole text.
inline QString waitForLogLine(const QString &suffix)
{
    QString text;
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(10)) {
        QFile file(Log::fileURL());
        if (file.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(file.readAll());
            if (text.contains(suffix + u'\n'))
                break;
        }
    }
    return text;
}
