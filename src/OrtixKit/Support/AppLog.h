#pragma once

#include "Support/RotatingLogFile.h"
#include "Support/SerialQueue.h"

#include <QString>

// An application log on one rotating file: callers on any thread hand over a message and return
// at once; the stamped line is built on the caller's thread (so it carries the moment of the
// call) and written on the serial queue "ortix.log", so lines are whole and in submission order.
// `Log` (the application's one log) is an instance of this on the user's log file; tests make
// their own on temporary files.
//
// Destruction writes the lines already handed over, then stops the queue.
class AppLog
{
public:
    explicit AppLog(const RotatingLogFile &file);

    const RotatingLogFile &file() const { return m_file; }

    void write(const QString &message);

    // Empties the log and its older generation, then writes the line "log cleared".
    void clear();

    // Blocks until every line handed over before this call is on disk.
    void waitUntilWritten();

private:
    const RotatingLogFile m_file;
    SerialQueue m_queue;
};
