#include "Store/SaveRetry.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The watch on a folder that refused a save comes up a moment after the failure. A folder made
// writable in that moment sends no report: the save is tried as soon as the watch is in place,
// not only after the wait, which after failures in a row is long.
TEST(SaveRetryWatch, AFolderMendedBeforeItsWatchIsUpIsTriedSoon)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SaveRetry retry;
    QSignalSpy due(&retry, &SaveRetry::due);
    // Failures with nothing to watch (a full disk) lengthen the wait to its longest.
    for (int failure = 0; failure < 5; ++failure)
        retry.failed(QString());
    retry.failed(folder.path());
    ASSERT_TRUE(retry.isWaiting());
    EXPECT_TRUE(due.wait(3000)) << "the save waited out the whole backoff";

    // Once the watch is up, another failure waits out its wait: the folder is not tried in a loop.
    due.clear();
    retry.failed(folder.path());
    EXPECT_FALSE(due.wait(1500));
}

} // namespace
