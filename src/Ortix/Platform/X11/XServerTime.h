#pragma once

#include <QtGlobal>

// X server time stamps are the server's CLOCK_MONOTONIC in milliseconds, cut to 32 bits: they
// wrap after about 49.7 days of uptime. InputClock wants the full time in seconds.
namespace XServerTime {

// The full millisecond time of `serverTime`: the one nearest to `nowMillis` (the local
// CLOCK_MONOTONIC in milliseconds) whose low 32 bits it is. Events are at most a few seconds old,
// far less than half the wrap.
quint64 unwrap(quint32 serverTime, quint64 nowMillis);

double seconds(quint32 serverTime, quint64 nowMillis);

// CLOCK_MONOTONIC in milliseconds.
quint64 nowMillis();

} // namespace XServerTime
