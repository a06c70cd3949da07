#pragma once

#include <QDateTime>
#include <QString>

// The shape of one line of the application log and of the system-log lines.
namespace LogLine {

// `text` with every control character written out ("\n", "\r", "\t", "\u{1b}", ...), so that
// whatever a message interpolates (a file name, an error text, a window class) stays on its one
// line and cannot forge another entry. Line and paragraph separators and unpaired surrogates are
// written out the same way.
QString escaped(const QString &text);

// "yyyy-MM-dd HH:mm:ss.SSS" in the local time zone, with ASCII digits whatever the locale.
QString stamp(const QDateTime &time);

// "[" + stamp + "] " + escaped message + a line feed.
QString make(const QDateTime &time, const QString &message);

} // namespace LogLine
