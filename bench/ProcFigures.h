#pragma once

// What the kernel accounts for a thread, read from its files under /proc.

#include <QByteArray>
#include <QFile>
#include <QString>

// Nanoseconds the thread has spent on a CPU so far, from its schedstat file (the scheduler's own
// accounting, not clock ticks).
inline qint64 schedstatNanoseconds(const QString &schedstatPath)
{
    QFile file(schedstatPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).trimmed().toLongLong() : 0;
}

// How often the thread has been switched out so far, voluntarily (it slept, to be woken again) or
// not, from its status file: each is a wake-up that costs the kernel a task switch.
inline qint64 contextSwitches(const QString &statusPath)
{
    QFile file(statusPath);
    qint64 total = 0;
    if (!file.open(QIODevice::ReadOnly))
        return total;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

// Resident memory of this process now, in megabytes (the "VmRSS:" line of its status file).
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}
