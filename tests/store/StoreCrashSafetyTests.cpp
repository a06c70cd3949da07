#include "StoreTestSupport.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

using namespace StoreTesting;

namespace {

using StoreCrashSafety = StoreTest;

constexpr int librarySnippets = 300;   // a file of about 140 KB
constexpr int wantedKills = 300;
constexpr qint64 timeBudgetMilliseconds = 45000;
constexpr int calibrationSaves = 3;

// The helper's version of the library found in the file: every snippet must carry the number in
// the group's name, or the file mixes two saves.
qint64 versionOf(const StoreData &data)
{
    if (data.groups.size() != 1 || data.groups[0].snippets.size() != librarySnippets)
        return -1;
    const QString name = data.groups[0].name;
    if (!name.startsWith(QStringLiteral("iteration ")))
        return -1;
    const qint64 number = name.mid(10).toLongLong();
    const QString mark = QString::number(number) + QStringLiteral(" | ");
    for (const Snippet &snippet : data.groups[0].snippets) {
        if (!snippet.content.startsWith(mark))
            return -1;
    }
    return number;
}

// A process saving a large library in a loop is killed at random moments, hundreds of times: the
// file is always the complete old or the complete new document, and it always loads.
TEST_F(StoreCrashSafety, AKilledSaveLeavesTheOldOrTheNewLibraryNeverAPart)
{
    const QString helperConfig = root.filePath(QStringLiteral("helper-config"));
    const quint32 seed = QRandomGenerator::global()->generate();
    RecordProperty("seed", int(seed));
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);

    // Kills must fall anywhere from the saver's start-up (loading the library) to the middle of
    // its writes, on a fast machine as on a loaded one: the window is the time it takes here to
    // start and complete a few saves (the middle of three tries, against a passing hiccup), and
    // half as long again, so that a good share of the kills comes after the start-up.
    QElapsedTimer elapsed;
    elapsed.start();
    QList<qint64> calibrations;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer started;
        started.start();
        std::unique_ptr<QProcess> saver(startHelper({QStringLiteral("save-loop"), libraryFile, helperConfig,
                                                     QString::number(librarySnippets)}));
        int saves = 0;
        while (saves < calibrationSaves && saver->waitForReadyRead(10000))
            saves += QString::fromUtf8(saver->readAllStandardOutput()).count(QLatin1Char('\n'));
        calibrations.append(started.elapsed());
        saver->kill();
        saver->waitForFinished();
        ASSERT_GE(saves, calibrationSaves) << "the saver does not save";
    }
    std::sort(calibrations.begin(), calibrations.end());
    const qint64 killWindow = calibrations[1] * 3 / 2;
    RecordProperty("killWindowMilliseconds", int(killWindow));

    qint64 newest = 0;
    int kills = 0;
    int killsWhileSaving = 0;
    for (; kills < wantedKills && elapsed.elapsed() < timeBudgetMilliseconds; ++kills) {
        std::unique_ptr<QProcess> saver(startHelper({QStringLiteral("save-loop"), libraryFile, helperConfig,
                                                     QString::number(librarySnippets)}));
        ASSERT_TRUE(saver->waitForStarted());
        QThread::msleep(random.bounded(int(killWindow)));
        saver->kill();
        ASSERT_TRUE(saver->waitForFinished(10000));
        const QStringList reported =
            QString::fromUtf8(saver->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool completedASave = !reported.isEmpty();
        killsWhileSaving += completedASave ? 1 : 0;
        ASSERT_TRUE(!completedASave || reported.last().toLongLong() > 0) << reported.last().toStdString();

        if (!QFileInfo::exists(libraryFile)) {
            ASSERT_EQ(newest, 0) << "the library file vanished";
            continue;
        }
        StoreData onDisk;
        try {
            onDisk = readLibrary(libraryFile);
        } catch (const JsonDecodeError &error) {
            FAIL() << "after kill " << kills << " the file is not a whole document: " << error.what();
        }
        const qint64 version = versionOf(onDisk);
        ASSERT_GT(version, 0) << "after kill " << kills << " the file mixes two saves";
        ASSERT_GE(version, newest) << "an older save replaced a newer one";
        if (completedASave) {
            // The last save reported is on disk, or the one after it landed just before the kill.
            const qint64 lastReported = reported.last().toLongLong();
            ASSERT_GE(version, lastReported);
            ASSERT_LE(version, lastReported + 1);
        }
        newest = version;
    }
    EXPECT_GE(kills, 100) << "too few kills in the time budget to trust the result";
    // The share depends on how the start-up and the saves divide the kill window on a busy
    // machine; a tenth of several hundred kills still lands dozens in the middle of saves.
    EXPECT_GE(killsWhileSaving, kills / 10) << "too few kills came after the saver's start-up";
    RecordProperty("kills", kills);
    RecordProperty("killsWhileSaving", killsWhileSaving);
    RecordProperty("versions", int(newest));

    // The store itself loads what the last kill left, without a failure.
    const auto store = open();
    EXPECT_FALSE(store->loadFailure());
    EXPECT_EQ(store->groups().value(0).name, QStringLiteral("iteration %1").arg(newest));
}

} // namespace
