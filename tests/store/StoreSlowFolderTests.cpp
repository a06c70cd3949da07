#include "StoreTestSupport.h"

#include <QRegularExpression>

using namespace StoreTesting;

namespace {

// A sync folder on a poor network: every stat, open and read under the library's folder takes
// this long (the helper runs with the slow-folder shim preloaded).
constexpr int slowMilliseconds = 300;

TEST_F(StoreTest, ASlowLibraryFolderNeverHoldsUpTheMainThread)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORTIX_SLOW_FOLDER_SHIM));
    environment.insert(QStringLiteral("ORTIX_SLOW_FOLDER"), libraryFolder);
    environment.insert(QStringLiteral("ORTIX_SLOW_MILLISECONDS"), QString::number(slowMilliseconds));

    // The helper edits the library for six seconds, pausing after each edit, while the store saves, the
    // watcher follows the folder and the outside-change check looks at every save; the shim counts
    // the calls on the slow folder its main thread makes meanwhile.
    const HelperRun run = runHelper({QStringLiteral("slow-folder"), libraryFile, root.filePath(QStringLiteral("config"))},
                                    120000, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QRegularExpressionMatch calls = QRegularExpression(QStringLiteral("main thread calls (\\d+)")).match(run.out);
    ASSERT_TRUE(calls.hasMatch()) << run.out.toStdString();
    // Each of them would hold the main thread for a slow call.
    EXPECT_EQ(calls.captured(1).toInt(), 0) << run.out.toStdString();
    // Quitting still saved the last edit, however slow the folder.
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), QStringList{QStringLiteral("edit 10")})
        << run.out.toStdString();
}

} // namespace
