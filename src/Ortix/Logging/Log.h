#pragma once

#include <QString>

// The application log: $XDG_STATE_HOME/Ortix/Ortix.log (~/.local/state/Ortix/Ortix.log), one
// stamped line per call, kept under 10 MiB with one older generation "Ortix.log.1". Callable
// from any thread; a call returns before anything is written, and the lines of a second are
// written together (see AppLog).
//
// What may be logged: events, states, counts, error texts, file paths, window classes, key
// names of the program's own shortcuts. What never may: snippet content or triggers, clipboard
// text, typed text or anything derived from it (lengths of a typed buffer included), fill-in
// values. The file outlives the session and is handed around in bug reports, so a call site
// that interpolates anything user-typed is a leak, whatever the log level of the day.
//
// Control characters in a message are written out ("\n" as \n), so an interpolated name
// cannot start a line of its own. Do not log from static destructors: the log's own queue may
// be gone by then.
namespace Log {

// Where the log lives, for the settings page's "open log" command.
QString fileURL();

void write(const QString &message);

// Empties the log and its older generation, then writes "log cleared".
void clear();

// Blocks until every line written before the call is in the file: a process that ends without
// returning from main would otherwise lose its last lines, and a log opened for reading would
// miss them.
void waitUntilWritten();

} // namespace Log
