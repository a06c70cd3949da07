#include "SmallDisk.h"
#include "StoreTestSupport.h"

#include "Store/SyncFolderLibrary.h"
#include "Store/PrivateFiles.h"
#include "Store/StoreMessages.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtGlobal>

#include <unistd.h>

using namespace StoreTesting;

namespace {

// The library, its safety copies and its backups on a real small disk, which a test fills up or
// makes read-only as a user's disk or a mount does.
class StoreOnSmallDisk : public StoreTest {
public:
    std::unique_ptr<SmallDisk> disk;
    QString backupFolder;

    void SetUp() override
    {
        StoreTest::SetUp();
        disk = std::make_unique<SmallDisk>(root.filePath(QStringLiteral("disk")), 1024 * 1024);
        ORTIX_REQUIRE_SMALL_DISK(*disk);
        libraryFolder = disk->filePath(QStringLiteral("library"));
        libraryFile = QDir(libraryFolder).filePath(QStringLiteral("store.json"));
        supportFolder = disk->filePath(QStringLiteral("support"));
        backupFolder = disk->filePath(QStringLiteral("backups"));
        QDir().mkpath(supportFolder);
        QDir().mkpath(backupFolder);
    }

    void TearDown() override { disk.reset(); }

    // A store on a library of one group, saved.
    std::unique_ptr<Store> openSaved(const QString &group = QStringLiteral("kept"))
    {
        writeLibrary(document({namedGroup(group, {QStringLiteral("sig")})}));
        return open();
    }

    // Libraries in `folder` that are empty: what a copy that "succeeded" on a full disk leaves.
    static QStringList emptyFiles(const QString &folder)
    {
        QStringList empty;
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden))
            if (file.size() == 0)
                empty.append(file.fileName());
        return empty;
    }
};

TEST_F(StoreOnSmallDisk, AWriteThatCannotReachTheDiskFailsAndLeavesTheOldFile)
{
    const QString target = disk->filePath(QStringLiteral("copy.json"));
    const QByteArray good(3000, 'g');
    ASSERT_TRUE(PrivateFiles::writeAtomically(target, good));
    disk->fill();

    // A small write is only buffered: the disk's refusal comes with the flush.
    QString error;
    EXPECT_FALSE(PrivateFiles::writeAtomically(target, QByteArray(2000, 'n'), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
    EXPECT_EQ(readBytes(target), good);

    const QString fresh = disk->filePath(QStringLiteral("fresh.json"));
    error.clear();
    EXPECT_FALSE(PrivateFiles::writeNewFile(fresh, QByteArray(2000, 'n'), &error));
    EXPECT_FALSE(error.isEmpty());
    // Nothing is left behind: no empty file, no temporary one.
    EXPECT_EQ(QDir(disk->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("copy.json")}));
}

TEST_F(StoreOnSmallDisk, BackupAndExportOnAFullDiskFailAndKeepEveryGoodBackup)
{
    auto store = openSaved();
    const QDateTime today(QDate(2026, 2, 1), QTime(12, 0));
    const QString todays = QDir(backupFolder).filePath(Store::backupFileName(today));
    ASSERT_EQ(store->writeDatedBackup(backupFolder, 30, today), todays);
    const QByteArray todaysBytes = readBytes(todays);
    for (int day = 1; day <= 29; ++day)
        writeBytes(QDir(backupFolder).filePath(QStringLiteral("Ortix-2026-01-%1.json").arg(day, 2, 10, QLatin1Char('0'))),
                   todaysBytes);
    store->addGroup(QStringLiteral("second"));
    disk->fill();

    EXPECT_EQ(store->writeDatedBackup(backupFolder, 30, today), std::nullopt);
    EXPECT_EQ(store->writeDatedBackup(backupFolder, 30, today.addDays(1)), std::nullopt);
    EXPECT_EQ(Store::datedBackups(backupFolder).size(), 30);
    EXPECT_EQ(readBytes(todays), todaysBytes);

    QString message;
    EXPECT_FALSE(store->exportLibrary(disk->filePath(QStringLiteral("export.json")), &message));
    EXPECT_TRUE(message.contains(QStringLiteral("No space left on device"))) << message.toStdString();
    EXPECT_EQ(emptyFiles(backupFolder), QStringList());
    EXPECT_EQ(emptyFiles(disk->path()), QStringList());
}

TEST_F(StoreOnSmallDisk, AnEmptyBackupNeverCountsAmongThoseKept)
{
    auto store = openSaved();
    for (int day = 1; day <= 3; ++day)
        writeBytes(QDir(backupFolder).filePath(QStringLiteral("Ortix-2026-01-%1.json").arg(day, 2, 10, QLatin1Char('0'))),
                   "{}");
    writeBytes(QDir(backupFolder).filePath(QStringLiteral("Ortix-2026-01-04.json")), QByteArray());
    Store::pruneDatedBackups(backupFolder, 3);
    EXPECT_EQ(Store::datedBackups(backupFolder).size(), 4);
}

TEST_F(StoreOnSmallDisk, ResolutionsStopWhenTheLosingSideCannotBeCopiedWhole)
{
    auto store = openSaved(QStringLiteral("A"));
    store->addGroup(QStringLiteral("mine"));
    writeLibrary(document({namedGroup(QStringLiteral("theirs"))}));
    const QByteArray theirs = readBytes(libraryFile);
    ASSERT_EQ(store->saveNow(), blockedByRemoteChange);
    ASSERT_TRUE(waitFor([&] { return store->remoteChange().has_value(); }));
    disk->fill();

    using Resolve = Store::ConflictResolution (Store::*)();
    const struct {
        const char *name;
        Resolve resolve;
        QString message;
    } cases[] = {
        {"take theirs", &Store::resolveByTakingRemote,
         StoreMessages::text(QStringLiteral("store.resolution.editsNotCopied"))},
        {"keep mine", &Store::resolveByKeepingLocal,
         StoreMessages::text(QStringLiteral("store.resolution.remoteNotCopied"))},
        {"keep both", &Store::resolveByKeepingBoth,
         StoreMessages::text(QStringLiteral("store.resolution.mineNotCopied"))},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const Store::ConflictResolution result = (store.get()->*each.resolve)();
        EXPECT_EQ(result.outcome, Store::SaveOutcome(Store::SaveOutcome::Failed{each.message}));
        EXPECT_EQ(result.backupURL, std::nullopt);
        EXPECT_EQ(readBytes(libraryFile), theirs);
        EXPECT_TRUE(store->remoteChange().has_value());
        EXPECT_EQ(store->groups().size(), 2);
    }
    EXPECT_EQ(emptyFiles(supportFolder), QStringList());
    EXPECT_EQ(emptyFiles(libraryFolder), QStringList());
}

TEST_F(StoreOnSmallDisk, AFailedSaveIsShownInPlainWordsAndTriedAgainUntilItLands)
{
    auto store = openSaved();
    const QByteArray before = readBytes(libraryFile);
    disk->fill();
    store->addGroup(QString(20000, QLatin1Char('e')));
    ASSERT_TRUE(waitFor([&] { return store->saveProblem().has_value(); }));
    EXPECT_EQ(store->saveProblem()->kind, SaveProblem::Kind::diskFull);
    EXPECT_EQ(readBytes(libraryFile), before);

    // Room again, and no further edit: the edit lands by itself and the problem goes.
    disk->makeRoom();
    EXPECT_TRUE(waitFor([&] { return !store->saveProblem(); }, 20000));
    EXPECT_EQ(readLibrary(libraryFile).groups.size(), 2);

    // A folder that turns read-only says so, and the edit lands once it can be written again.
    ASSERT_TRUE(disk->setReadOnly(true));
    store->addGroup(QStringLiteral("while read-only"));
    ASSERT_TRUE(waitFor([&] { return store->saveProblem().has_value(); }));
    EXPECT_EQ(store->saveProblem()->kind, SaveProblem::Kind::readOnly);
    ASSERT_TRUE(disk->setReadOnly(false));
    EXPECT_TRUE(waitFor([&] { return !store->saveProblem(); }, 20000));
    EXPECT_EQ(readLibrary(libraryFile).groups.size(), 3);
}

TEST_F(StoreOnSmallDisk, ADailyBackupThatFoundTheDiskFullIsWrittenWithTheFirstSaveThatLands)
{
    auto store = openSaved();
    const QString backups = SyncFolderLibrary::backupFolder(*store);
    disk->fill();
    ASSERT_TRUE(SyncFolderLibrary::backUpInBackgroundIfDue(*store, QDateTime::currentDateTime()));
    store->addGroup(QStringLiteral("typed while full"));
    ASSERT_TRUE(waitFor([&] { return store->saveProblem().has_value(); }));
    EXPECT_EQ(Store::datedBackups(backups), QList<QString>());

    // Room again: the retried save lands, and the backup owed since the morning with it.
    disk->makeRoom();
    ASSERT_TRUE(waitFor([&] { return !store->saveProblem(); }, 20000));
    const QList<QString> made = Store::datedBackups(backups);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(QFileInfo(made.first()).fileName(), Store::backupFileName(QDateTime::currentDateTime()));
    EXPECT_EQ(namesOf(readLibrary(made.first()).groups),
              (QStringList{QStringLiteral("kept"), QStringLiteral("typed while full")}));
    EXPECT_EQ(emptyFiles(backups), QStringList());
}

// The copy of an unreadable library could not be made at the start (the disk was full): starting
// afresh waits for room, copies the file, and only then replaces it.
TEST_F(StoreOnSmallDisk, StartingAfreshReplacesAnUnreadableLibraryOnlyOnceItIsCopied)
{
    const QByteArray unreadable = "{\"version\": 2, \"groups\": [ cut short here" + QByteArray(3000, ' ');
    writeLibraryBytes(unreadable);
    disk->fill();
    auto store = open();
    ASSERT_TRUE(store->loadFailure().has_value());
    ASSERT_EQ(store->loadFailure()->backupURL, std::nullopt) << "the disk had room for the copy";

    EXPECT_TRUE(store->startFreshDiscardingUnreadableStore());
    ASSERT_TRUE(waitFor([&] { return store->saveProblem().has_value(); }));
    EXPECT_EQ(store->saveProblem()->kind, SaveProblem::Kind::diskFull);
    EXPECT_EQ(readBytes(libraryFile), unreadable);

    disk->makeRoom();
    ASSERT_TRUE(waitFor([&] { return !store->saveProblem(); }, 20000));
    EXPECT_TRUE(readLibrary(libraryFile).groups.isEmpty());
    const QStringList copies = filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readBytes(QDir(libraryFolder).filePath(copies.first())), unreadable);
}

TEST_F(StoreOnSmallDisk, QuittingOnAFullDiskKeepsTheUnsavedEditsInTheStateFolder)
{
    const QString state = root.filePath(QStringLiteral("state"));
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    auto store = openSaved();
    store->addGroup(QStringLiteral("unsaved"));
    disk->fill();

    std::optional<Store::UnsavedAtQuit> unsaved;
    EXPECT_FALSE(store->saveAtQuit(&unsaved).didSave());
    qputenv("XDG_STATE_HOME", previous);
    ASSERT_TRUE(unsaved && unsaved->copy);
    EXPECT_EQ(QFileInfo(*unsaved->copy).path(), QDir(state).filePath(QStringLiteral("Ortix")));
    EXPECT_EQ(readLibrary(*unsaved->copy).groups.size(), 2);
    EXPECT_EQ(permissionsOf(*unsaved->copy), 0600u);
    EXPECT_EQ(emptyFiles(supportFolder), QStringList());
}

// ---- Not on a small disk -----------------------------------------------------------------------

// Run as an ordinary user (root reads any file): a library of mode 000 fails to load.
TEST_F(StoreTest, StartingAfreshOverAFileNobodyMayReadMakesOneTheOwnerCanRead)
{
    writeLibrary(document({namedGroup(QStringLiteral("locked"))}));
    const QString helperConfig = root.filePath(QStringLiteral("helper"));
    QDir().mkpath(helperConfig);
    // The helper runs as nobody when started by root, as the user otherwise.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0711), 0);
        for (const QString &path : {libraryFolder, libraryFile, helperConfig})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(libraryFile).constData(), 0), 0);
    const HelperRun run = runHelper({QStringLiteral("start-afresh-unprivileged"), libraryFile, helperConfig});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("started afresh\nreopened: loads")) << run.err.toStdString();
    EXPECT_EQ(permissionsOf(libraryFile), 0600u);
}

TEST_F(StoreTest, UnbrokenEditsAreStillSavedEveryFewSeconds)
{
    writeLibrary(document({namedGroup(QStringLiteral("start"))}));
    auto store = open();
    const ino_t start = inodeOf(libraryFile);
    // An edit every 200 ms, each well inside the debounce of the one before.
    QElapsedTimer typing;
    typing.start();
    std::optional<qint64> firstSave;
    for (int edit = 0; typing.elapsed() < 7000 && !firstSave; ++edit) {
        store->addGroup(QStringLiteral("edit %1").arg(edit));
        QTest::qWait(200);
        if (inodeOf(libraryFile) != start)
            firstSave = typing.elapsed();
    }
    EXPECT_TRUE(firstSave) << "nothing was saved in 7 s of edits";
}

TEST_F(StoreTest, RecordsThatShareAnIdGetIdsOfTheirOwnAtLoad)
{
    SnippetGroup work = namedGroup(QStringLiteral("Work"), {QStringLiteral("a"), QStringLiteral("b")});
    SnippetGroup home = namedGroup(QStringLiteral("Home"), {QStringLiteral("c")});
    home.id = work.id;
    work.snippets[1].id = work.snippets[0].id;
    home.snippets[0].id = work.snippets[0].id;
    writeLibrary(document({work, home}));

    auto store = open();
    const QList<SnippetGroup> groups = store->groups();
    ASSERT_EQ(groups.size(), 2);
    const QList<Snippet> snippets = store->allSnippets();
    QSet<QUuid> ids;
    for (const Snippet &snippet : snippets)
        ids.insert(snippet.id);
    EXPECT_EQ(ids.size(), 3);
    EXPECT_NE(groups[0].id, groups[1].id);
    // The first of each keeps its id, and reading the file again gives the same new ones.
    EXPECT_EQ(groups[0].id, work.id);
    EXPECT_EQ(snippets[0].id, work.snippets[0].id);
    EXPECT_EQ(open()->allSnippets(), snippets);

    // One delete removes one snippet, and an edit changes only its own.
    store->removeSnippet(snippets[0].id, groups[0].id);
    Snippet edited = snippets[2];
    edited.content = QStringLiteral("edited");
    store->updateSnippet(edited, groups[1].id);
    ASSERT_EQ(store->saveNow(), saved);
    const StoreData written = readLibrary(libraryFile);
    ASSERT_EQ(written.groups.size(), 2);
    EXPECT_EQ(written.groups[0].snippets.size(), 1);
    EXPECT_EQ(written.groups[0].snippets[0].abbreviation, QStringLiteral("b"));
    EXPECT_EQ(written.groups[0].snippets[0].content, work.snippets[1].content);
    EXPECT_EQ(written.groups[1].snippets[0].content, QStringLiteral("edited"));
}

} // namespace
