#pragma once

#include "Support/RotatingLogFile.h"
#include "Support/SerialQueue.h"

#include <QString>

#include <chrono>
#include <mutex>

// An application log on one rotating file: callers on any thread hand over a message and return
// at once; the stamped line is built on the caller's thread (so it carries the moment of the
// call) and written on the serial queue "ortix.log", so lines are whole and in submission order.
// `Log` (the application's one log) is an instance of this on the user's log file; tests make
// their own on temporary files.
//
// The lines of a burst go out together: the first one handed over wakes the queue `batchDelay`
// later, and it writes every line waiting by then in one append. An expansion logs its match,
// its start and its end within a second, and so wakes the queue once rather than three times.
//
// Destruction writes the lines already handed over, then stops the queue.
class AppLog
{
public:
    static constexpr std::chrono::milliseconds batchDelay{1000};

    explicit AppLog(const RotatingLogFile &file);
    ~AppLog();

    const RotatingLogFile &file() const { return m_file; }

    void write(const QString &message);

    // Empties the log and its older generation, then writes the line "log cleared".
    void clear();

    // Blocks until every line handed over before this call is on disk.
    void waitUntilWritten();

private:
    // On the queue: appends the lines waiting, if any.
    void writeWaiting();

    const RotatingLogFile m_file;
    std::mutex m_waitingLock;
    QString m_waiting;  // stamped lines handed over and not yet written
    SerialQueue m_queue;
};
