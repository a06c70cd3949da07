#include "Platform/X11/XServerTime.h"

#include <time.h>

namespace XServerTime {

quint64 unwrap(quint32 serverTime, quint64 nowMillis)
{
    const auto offset = static_cast<qint32>(serverTime - static_cast<quint32>(nowMillis));
    if (offset < 0 && nowMillis < static_cast<quint64>(-static_cast<qint64>(offset)))
        return serverTime;  // within the first wrap of boot: nothing earlier to borrow from
    return static_cast<quint64>(static_cast<qint64>(nowMillis) + offset);
}

double seconds(quint32 serverTime, quint64 nowMillis)
{
    return static_cast<double>(unwrap(serverTime, nowMillis)) / 1000.0;
}

quint64 nowMillis()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<quint64>(now.tv_sec) * 1000ULL + static_cast<quint64>(now.tv_nsec) / 1'000'000ULL;
}

} // namespace XServerTime
