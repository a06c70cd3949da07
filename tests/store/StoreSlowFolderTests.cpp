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
    // watcher follows the folder and the outside-change check looks at every save; a timer on
    // its main thread measures the longest time nothing ran there.
    const HelperRun run = runHelper({QStringLiteral("slow-folder"), libraryFile, root.filePath(QStringLiteral("config"))},
                                    120000, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QRegularExpressionMatch gap = QRegularExpression(QStringLiteral("longest gap (\\d+)")).match(run.out);
    ASSERT_TRUE(gap.hasMatch()) << run.out.toStdString();
    // Any file-system call on the main thread would show as a gap of at least one slow call.
    EXPECT_LT(gap.captured(1).toInt(), slowMilliseconds / 2) << run.out.toStdString();
    // Quitting still saved the last edit, however slow the folder.
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), QStringList{QStringLiteral("edit 10")})
        << run.out.toStdString();
}

} // namespace
