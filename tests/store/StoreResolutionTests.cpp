#include "StoreTestSupport.h"

using namespace StoreTesting;

namespace {

// A library saved as "A", then edited here ("mine") while another device wrote "theirs": the
// store is in a remote change.
class StoreRemoteChange : public StoreTest {
public:
    std::unique_ptr<Store> store;
    QByteArray theirBytes;

    void SetUp() override
    {
        StoreTest::SetUp();
        writeLibrary(document({namedGroup(QStringLiteral("A"))}));
        store = open();
        store->addGroup(QStringLiteral("mine"));
        writeTheirs(document({namedGroup(QStringLiteral("theirs"))}));
        ASSERT_EQ(store->saveNow(), blockedByRemoteChange);
        ASSERT_TRUE(waitFor([&] { return store->remoteChange().has_value(); }));
    }

    void writeTheirs(const StoreData &data)
    {
        writeLibrary(data);
        theirBytes = readBytes(libraryFile);
    }

    // Nothing applied: the edits on screen, the file, the banner and the block are as they were.
    void expectUnresolved()
    {
        EXPECT_EQ(namesOf(store->groups()), (QStringList{QStringLiteral("A"), QStringLiteral("mine")}));
        EXPECT_EQ(readBytes(libraryFile), theirBytes);
        EXPECT_TRUE(store->remoteChange().has_value());
        EXPECT_FALSE(store->saveNow().didSave());
        EXPECT_EQ(readBytes(libraryFile), theirBytes);
    }

    void breakSupportFolder() { writeBytes(supportFolder, "a file where the folder should be"); }
};

TEST_F(StoreRemoteChange, TakingTheirsKeepsTheEditsInASafetyCopyAndShowsTheFile)
{
    const Store::ConflictResolution result = store->resolveByTakingRemote();
    EXPECT_EQ(result.outcome, saved);
    ASSERT_TRUE(result.backupURL.has_value());
    EXPECT_EQ(QFileInfo(*result.backupURL).path(), supportFolder);
    EXPECT_TRUE(QFileInfo(*result.backupURL).fileName().startsWith(QStringLiteral("ortix-backup-local-edits-")));
    EXPECT_EQ(permissionsOf(*result.backupURL), 0600u);
    EXPECT_EQ(namesOf(readLibrary(*result.backupURL).groups),
              (QStringList{QStringLiteral("A"), QStringLiteral("mine")}));
    EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("theirs")});
    EXPECT_FALSE(store->remoteChange());
    store->addGroup(QStringLiteral("after"));
    EXPECT_EQ(store->saveNow(), saved);
}

TEST_F(StoreRemoteChange, KeepingMineCopiesTheirFileExactlyThenWritesTheLibrary)
{
    const Store::ConflictResolution result = store->resolveByKeepingLocal();
    EXPECT_EQ(result.outcome, saved);
    ASSERT_TRUE(result.backupURL.has_value());
    EXPECT_TRUE(QFileInfo(*result.backupURL).fileName().startsWith(QStringLiteral("ortix-backup-remote-version-")));
    EXPECT_EQ(readBytes(*result.backupURL), theirBytes);
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), (QStringList{QStringLiteral("A"), QStringLiteral("mine")}));
    EXPECT_FALSE(store->remoteChange());
    store->addGroup(QStringLiteral("after"));
    EXPECT_EQ(store->saveNow(), saved);
}

TEST_F(StoreRemoteChange, KeepingBothPutsMineBesideTheFileAndShowsTheFile)
{
    const Store::ConflictResolution result = store->resolveByKeepingBoth();
    EXPECT_EQ(result.outcome, saved);
    ASSERT_TRUE(result.backupURL.has_value());
    EXPECT_EQ(QFileInfo(*result.backupURL).path(), libraryFolder);
    EXPECT_TRUE(QFileInfo(*result.backupURL).fileName().startsWith(QStringLiteral("Ortix-mine-")));
    EXPECT_EQ(namesOf(readLibrary(*result.backupURL).groups),
              (QStringList{QStringLiteral("A"), QStringLiteral("mine")}));
    EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("theirs")});
    EXPECT_EQ(readBytes(libraryFile), theirBytes);
    EXPECT_FALSE(store->remoteChange());
    EXPECT_EQ(store->saveNow(), saved);
}

TEST_F(StoreRemoteChange, KeepingMineNeverOverwritesANewerSchema)
{
    writeTheirs(document({namedGroup(QStringLiteral("future"))}, 4));
    const Store::ConflictResolution result = store->resolveByKeepingLocal();
    EXPECT_EQ(result.outcome, blockedByNewerSchema);
    EXPECT_TRUE(store->isBlockedByNewerSchema());
    expectUnresolved();
}

// Taking theirs or keeping both over a newer file shows it and ends the remote change; the file's
// own block stays, so this schema still never writes over it.
TEST_F(StoreRemoteChange, TakingANewerSchemaEndsTheRemoteChangeAndKeepsItsBlock)
{
    for (const auto &resolve : {&Store::resolveByTakingRemote, &Store::resolveByKeepingBoth}) {
        SetUp();
        writeTheirs(document({namedGroup(QStringLiteral("future"))}, 4));
        const Store::ConflictResolution result = (store.get()->*resolve)();
        EXPECT_EQ(result.outcome, saved);
        EXPECT_TRUE(result.backupURL.has_value());
        EXPECT_FALSE(store->remoteChange()) << "the remote change is left";
        EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("future")});
        EXPECT_TRUE(store->isBlockedByNewerSchema());
        store->addGroup(QStringLiteral("after"));
        EXPECT_EQ(store->saveNow(), blockedByNewerSchema);
        EXPECT_EQ(readBytes(libraryFile), theirBytes);
        QTest::qWait(100);
        EXPECT_FALSE(store->remoteChange());
    }
}

TEST_F(StoreRemoteChange, NoResolutionGoesAheadWithoutTheCopyOfTheLosingSide)
{
    breakSupportFolder();
    for (const auto &resolve : {&Store::resolveByTakingRemote, &Store::resolveByKeepingLocal}) {
        const Store::ConflictResolution result = (store.get()->*resolve)();
        ASSERT_TRUE(result.outcome.is<Store::SaveOutcome::Failed>()) << ::testing::PrintToString(result.outcome);
        EXPECT_FALSE(result.outcome.as<Store::SaveOutcome::Failed>()->message.isEmpty());
        EXPECT_FALSE(result.backupURL.has_value());
        expectUnresolved();
    }
}

TEST_F(StoreRemoteChange, TakingAnUnreadableFileKeepsTheEditsAndTheBanner)
{
    writeLibraryBytes("{\"groups\": [");
    theirBytes = readBytes(libraryFile);
    for (const auto &resolve : {&Store::resolveByTakingRemote, &Store::resolveByKeepingBoth}) {
        const Store::ConflictResolution result = (store.get()->*resolve)();
        EXPECT_TRUE(result.outcome.is<Store::SaveOutcome::Failed>()) << ::testing::PrintToString(result.outcome);
        EXPECT_TRUE(result.backupURL.has_value()) << "the copy of the edits was written first";
        expectUnresolved();
    }
}

TEST_F(StoreRemoteChange, KeepingMineThatCannotWriteReportsTheFailure)
{
    const QString lockFile = libraryFolder + QStringLiteral("/.store.json.lock");
    ASSERT_TRUE(QFile::remove(lockFile));
    ASSERT_TRUE(QDir().mkpath(lockFile));
    const Store::ConflictResolution result = store->resolveByKeepingLocal();
    EXPECT_TRUE(result.outcome.is<Store::SaveOutcome::Failed>()) << ::testing::PrintToString(result.outcome);
    expectUnresolved();
    QDir(lockFile).removeRecursively();
    EXPECT_EQ(store->resolveByKeepingLocal().outcome, saved);
}

TEST_F(StoreRemoteChange, ImportingAConflictVersionWaitsForTheResolution)
{
    const QString conflict = libraryFolder + QStringLiteral("/store (conflicted copy 2026-03-14 082653).json");
    writeLibraryTo(conflict, document({namedGroup(QStringLiteral("A"), {QStringLiteral("x")})}));
    EXPECT_EQ(store->importConflictVersion(conflict), blockedByRemoteChange);
    expectUnresolved();
}

using StoreQuickResolution = StoreTest;

TEST_F(StoreQuickResolution, TakingTheirsBeforeThePendingSaveRanLeavesTheirFileInPlace)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(true);
    store->addGroup(QStringLiteral("typed just now"));   // its save is pending
    writeLibrary(document({namedGroup(QStringLiteral("theirs"))}));
    const QByteArray theirs = readBytes(libraryFile);
    ASSERT_TRUE(waitFor([&] { return store->remoteChange().has_value(); }));
    ASSERT_EQ(store->resolveByTakingRemote().outcome, saved);
    QTest::qWait(700);
    EXPECT_EQ(readBytes(libraryFile), theirs) << "the pending save wrote the old edits over theirs";
    EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("theirs")});
}

using StoreConflictVersions = StoreTest;

TEST_F(StoreConflictVersions, AreTheSyncClientsCopiesBesideTheFile)
{
    writeLibrary(document({}));
    const auto store = open();
    EXPECT_TRUE(store->unresolvedConflicts().isEmpty());
    const QStringList names = {
        QStringLiteral("store (Anna's conflicted copy 2026-03-14).json"),
        QStringLiteral("store.sync-conflict-20260314-082653-ABCDEF1.json"),
    };
    for (const QString &name : names)
        writeLibraryTo(QDir(libraryFolder).filePath(name), document({}));
    writeLibraryTo(QDir(libraryFolder).filePath(QStringLiteral("Ortix-mine-2026-03-14-082653-001.json")), document({}));
    const QList<Store::ConflictVersion> versions = store->unresolvedConflicts();
    ASSERT_EQ(versions.size(), 2);
    for (qsizetype index = 0; index < versions.size(); ++index) {
        EXPECT_EQ(versions[index].url, QDir(libraryFolder).filePath(names[index]));
        EXPECT_EQ(versions[index].id, versions[index].url);
        ASSERT_TRUE(versions[index].modificationDate.has_value());
        EXPECT_LE(versions[index].modificationDate->secsTo(QDateTime::currentDateTime()), 60);
    }
}

TEST_F(StoreConflictVersions, ImportMergesGroupsByNameKeepsTheSettingsAndSaves)
{
    SnippetGroup work = namedGroup(QStringLiteral("Work"), {QStringLiteral("old")});
    StoreData mine = document({work, namedGroup(QStringLiteral("Home"))});
    mine.settings.prefix = QStringLiteral(";");
    writeLibrary(mine);
    const auto store = open();

    const SnippetGroup theirWork = namedGroup(QStringLiteral("Work"), {QStringLiteral("new")});
    StoreData conflict = document({theirWork, namedGroup(QStringLiteral("Travel"))});
    conflict.settings.prefix = QStringLiteral("!");
    const QString path = libraryFolder + QStringLiteral("/store.sync-conflict-20260314-082653-A.json");
    writeLibraryTo(path, conflict);

    EXPECT_EQ(store->importConflictVersion(path), saved);
    EXPECT_EQ(namesOf(store->groups()),
              (QStringList{QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Travel")}));
    EXPECT_EQ(store->groups()[0], theirWork) << "the group is replaced whole, its id included";
    EXPECT_EQ(store->settings().prefix, QStringLiteral(";"));
    EXPECT_EQ(readLibrary(libraryFile).groups, store->groups());
}

TEST_F(StoreConflictVersions, ImportFirstCopiesTheLibraryAndMergesNothingWithoutThatCopy)
{
    writeLibrary(document({namedGroup(QStringLiteral("Work"), {QStringLiteral("old")})}));
    const auto store = open();
    const QString path = libraryFolder + QStringLiteral("/store.sync-conflict-20260314-082653-A.json");
    writeLibraryTo(path, document({namedGroup(QStringLiteral("Work"), {QStringLiteral("new")})}));
    const QByteArray before = readBytes(libraryFile);

    writeBytes(supportFolder, "a file where the folder should be");
    EXPECT_FALSE(store->importConflictVersion(path).didSave());
    EXPECT_EQ(store->groups()[0].snippets[0].abbreviation, QStringLiteral("old"));
    EXPECT_EQ(readBytes(libraryFile), before);

    QFile::remove(supportFolder);
    EXPECT_EQ(store->importConflictVersion(path), saved);
    const QStringList copies = QDir(supportFolder).entryList({QStringLiteral("ortix-backup-pre-conflict-import-*.json")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readLibrary(QDir(supportFolder).filePath(copies[0])).groups[0].snippets[0].abbreviation,
              QStringLiteral("old"));
    EXPECT_EQ(store->groups()[0].snippets[0].abbreviation, QStringLiteral("new"));
}

TEST_F(StoreConflictVersions, AnUnreadableVersionOrAnUnreadableLibraryChangesNothing)
{
    writeLibrary(document({namedGroup(QStringLiteral("Work"))}));
    const auto store = open();
    const QString broken = libraryFolder + QStringLiteral("/store (conflicted copy 1).json");
    writeBytes(broken, "{\"groups\": 1}");
    EXPECT_EQ(store->importConflictVersion(broken),
              Store::SaveOutcome(Store::SaveOutcome::Failed{QStringLiteral("The conflict version could not be read.")}));
    EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("Work")});

    writeLibraryBytes("not json");
    const auto readOnly = open();
    const QString good = libraryFolder + QStringLiteral("/store (conflicted copy 2).json");
    writeLibraryTo(good, document({namedGroup(QStringLiteral("Travel"))}));
    EXPECT_EQ(readOnly->importConflictVersion(good), blockedByLoadFailure);
    EXPECT_TRUE(readOnly->groups().isEmpty());
    EXPECT_EQ(readBytes(libraryFile), "not json");
}

using StoreRecovery = StoreTest;

TEST_F(StoreRecovery, RetryAfterTheFileWasMendedShowsItAndWritesItBack)
{
    writeLibraryBytes("{\"groups\": [");
    const auto store = open(true);
    ASSERT_TRUE(store->loadFailure());
    EXPECT_FALSE(store->retryLoadingStore()) << "still unreadable";

    writeLibrary(document({namedGroup(QStringLiteral("future"))}, 4));
    EXPECT_FALSE(store->retryLoadingStore()) << "a newer schema";
    EXPECT_TRUE(store->loadFailure());
    EXPECT_TRUE(store->groups().isEmpty());

    writeLibrary(document({namedGroup(QStringLiteral("mended"))}));
    const ino_t mended = inodeOf(libraryFile);
    EXPECT_TRUE(store->retryLoadingStore());
    EXPECT_FALSE(store->loadFailure());
    EXPECT_FALSE(store->isReadOnlyUntilRecovered());
    EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("mended")});
    EXPECT_TRUE(waitFor([&] { return inodeOf(libraryFile) != mended; })) << "written back by the store";
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), QStringList{QStringLiteral("mended")});
    EXPECT_FALSE(store->remoteChange());
}

TEST_F(StoreRecovery, StartingAfreshSavesAnEmptyLibraryAndKeepsTheCopyAndTheSettings)
{
    writeLibrary(document({}));
    const auto healthy = open();
    healthy->startFreshDiscardingUnreadableStore();
    EXPECT_EQ(readLibrary(libraryFile).groups.size(), 0);
    EXPECT_EQ(filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-")).size(), 0);

    writeLibraryBytes("{\"groups\": [");
    const auto store = open();
    ASSERT_TRUE(store->loadFailure() && store->loadFailure()->backupURL);
    const QString copy = *store->loadFailure()->backupURL;
    AppSettings settings = store->settings();
    settings.prefix = QStringLiteral(";");
    store->setSettings(settings);

    store->startFreshDiscardingUnreadableStore();
    EXPECT_FALSE(store->loadFailure());
    EXPECT_TRUE(store->groups().isEmpty());
    EXPECT_EQ(store->settings().prefix, QStringLiteral(";"));
    EXPECT_EQ(readLibrary(libraryFile).groups.size(), 0);
    EXPECT_EQ(readBytes(copy), "{\"groups\": [");
    store->addGroup(QStringLiteral("new start"));
    EXPECT_EQ(store->saveNow(), saved);
}

} // namespace
