#pragma once

#include <QString>

// A log file kept under a size limit by one older generation: before an append would take a
// non-empty file past `maxBytes`, the file becomes `previousURL()` (the name followed by ".1",
// replacing the older one) and a new file starts. A file may reach exactly `maxBytes`; a file of
// size 0 or of unknown size is never rotated.
//
// Every append opens, writes once at the end and closes, and reads the size from the file
// system first, so a file rotated, moved or deleted from outside is picked up by the next line.
// No operation reports an error: a failed step is skipped and the next line tries again. There is
// no locking of its own: its one user runs it on one serial queue.
//
// Files it creates are 0600 and its folders 0700: the log names the user's files.
struct RotatingLogFile
{
    QString url;
    quint64 maxBytes = 0;

    RotatingLogFile(const QString &url, quint64 maxBytes) : url(url), maxBytes(maxBytes) {}

    QString previousURL() const { return url + QStringLiteral(".1"); }

    void append(const QString &text) const;

    // Empties the file (creating it when its folder exists) and removes the older generation.
    void clear() const;

    friend bool operator==(const RotatingLogFile &, const RotatingLogFile &) = default;
};
