#include "Platform/X11/XServerTime.h"

#include <gtest/gtest.h>

namespace {

TEST(XServerTime, UnwrapsToTheFullTimeNearestNow)
{
    constexpr quint64 wrap = 1ULL << 32;
    struct Case {
        quint32 server;
        quint64 now;
        quint64 full;
    };
    const Case cases[] = {
        {1000, 1500, 1000},                          // no wrap yet, event half a second old
        {1600, 1500, 1600},                          // stamped a little after our clock reading
        {0xFFFFFF00u, wrap + 0x100, wrap - 0x100},   // stamped before the wrap, read after it
        {0x80, wrap + 0x100, wrap + 0x80},           // both after the wrap
        {0x80, 3 * wrap - 0x100, 3 * wrap + 0x80},   // read just before a wrap, stamped after it
        {5, 10, 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(XServerTime::unwrap(c.server, c.now), c.full) << c.server << " at " << c.now;
    }
    EXPECT_DOUBLE_EQ(XServerTime::seconds(0x80, wrap + 0x100), double(wrap + 0x80) / 1000.0);
}

TEST(XServerTime, NowIsTheMonotonicClockInMilliseconds)
{
    const quint64 first = XServerTime::nowMillis();
    const quint64 second = XServerTime::nowMillis();
    EXPECT_LE(first, second);
    EXPECT_GT(first, 0u);
}

} // namespace
