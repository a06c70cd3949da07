#include "UI/WindowFit.h"

#include <gtest/gtest.h>

namespace {

// A new window keeps the size asked for where the screen's free area holds it with its title bar,
// shrinks to what is free (a laptop's 1366 x 768 under a tall panel), and never below its minimum.
TEST(WindowFitTest, TheFirstSizeShrinksOnlyToWhatTheScreenLeavesFree)
{
    const QSize wanted(1100, 700);
    const QSize minimum(922, 585);
    const QMargins titled(1, 24, 1, 1);
    const struct {
        QRect available;
        QSize fitted;
    } cases[] = {
        {QRect(0, 0, 1920, 1050), QSize(1100, 700)},
        {QRect(0, 0, 1366, 744), QSize(1100, 700)},  // a thin panel of 24
        {QRect(0, 0, 1366, 720), QSize(1100, 695)},  // a panel of 48
        {QRect(0, 32, 1366, 688), QSize(1100, 663)}, // panels of 32 and 48
        {QRect(0, 0, 1024, 600), QSize(1022, 585)},  // smaller than the minimum: the minimum
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowFit::fitted(wanted, minimum, c.available, titled), c.fitted) << c.available.height();
}

} // namespace
