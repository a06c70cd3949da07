#include "Support/SystemLog.h"

#include "Support/LogLine.h"

#include <cstdio>

#include <syslog.h>

namespace SystemLog {

void write(const QString &message)
{
    const QByteArray line = LogLine::escaped(message).toUtf8();
    ::syslog(LOG_USER | LOG_ERR, "%s", line.constData());
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace SystemLog
