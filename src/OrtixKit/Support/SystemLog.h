#pragma once

#include <QString>

// The system log, for the few failures that must be seen even when the application log is not
// (a failed library save, an event source that could not be created). Each message goes to
// syslog as LOG_USER | LOG_ERR and to standard error, as literal text (never as a format) with
// its control characters written out, one line per message.
//
// Like the application log, it never receives snippet content, clipboard text or typed text.
namespace SystemLog {

void write(const QString &message);

} // namespace SystemLog
