#include "Store/SyncFolderLibrary.h"
#include "LibraryFolderFixture.h"

namespace {

class SyncFolderLibraryTest : public LibraryFolderFixture
{
protected:
    void makeClientFolder(const char *name) { ASSERT_TRUE(QDir().mkpath(path("home/") + QString::fromLatin1(name))); }
    static QDateTime at(int day, int hour, int minute)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime);
    }
};

TEST_F(SyncFolderLibraryTest, TheFirstSyncClientFolderThatExistsHoldsTheLibrary)
{
    EXPECT_FALSE(SyncFolderLibrary::isAvailable());
    EXPECT_EQ(SyncFolderLibrary::libraryFile(), path("home/Nextcloud/Ortix/Ortix-snippets.json"));

    makeClientFolder("OneDrive");
    EXPECT_TRUE(SyncFolderLibrary::isAvailable());
    EXPECT_EQ(SyncFolderLibrary::syncFolder(), path("home/OneDrive/Ortix"));
    makeClientFolder("Sync");
    EXPECT_EQ(SyncFolderLibrary::libraryFile(), path("home/Sync/Ortix/Ortix-snippets.json"));
    makeClientFolder("Nextcloud");
    EXPECT_EQ(SyncFolderLibrary::libraryFile(), path("home/Nextcloud/Ortix/Ortix-snippets.json"));

    writeFile(path("home/Dropbox"), "a file, not a folder");
    QDir(path("home/Nextcloud")).removeRecursively();
    EXPECT_EQ(SyncFolderLibrary::syncFolder(), path("home/Sync/Ortix"));
}

TEST_F(SyncFolderLibraryTest, SyncingMeansUsingTheSyncedFileAsAConfiguredLocation)
{
    makeClientFolder("Dropbox");
    const QString synced = SyncFolderLibrary::libraryFile();
    writeLibrary(synced, library({QStringLiteral("Synced")}));

    EXPECT_FALSE(SyncFolderLibrary::isSyncing(*makeLocalStore()));
    EXPECT_FALSE(SyncFolderLibrary::isSyncing(*makeStore(path("chosen/Ortix-snippets.json"), true)));
    EXPECT_FALSE(SyncFolderLibrary::isSyncing(*makeStore(synced, false))); // as if set by ORTIX_STORE_DIR
    EXPECT_TRUE(SyncFolderLibrary::isSyncing(*makeStore(synced, true)));
    EXPECT_TRUE(SyncFolderLibrary::isSyncing(*makeStore(path("home/Dropbox/./x/../Ortix/Ortix-snippets.json"), true)));

    // The configured path decides, not which client folder exists now: a sync folder that went
    // away still syncs (unavailable for now), and its copies never go to another client's folder.
    const QString gone = path("home/Sync/Ortix/Ortix-snippets.json");
    auto away = makeStore(gone, true);
    ASSERT_TRUE(away->isLibraryUnavailable());
    EXPECT_TRUE(SyncFolderLibrary::isSyncing(*away));
    EXPECT_EQ(SyncFolderLibrary::backupFolder(*away), path("home/Sync/Ortix/Backup"));
    EXPECT_EQ(SyncFolderLibrary::backupFolder(*makeStore(synced, true)), path("home/Dropbox/Ortix/Backup"));
}

TEST_F(SyncFolderLibraryTest, EnableSyncPublishesThisLibraryWhenNoneIsSyncedYet)
{
    makeClientFolder("Nextcloud");
    writeLibrary(localLibrary(), library({QStringLiteral("Mine")}));
    auto store = makeLocalStore();

    const Store::RelocationResult result = SyncFolderLibrary::enableSync(*store);
    ASSERT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
    EXPECT_EQ(result.activeLocation, SyncFolderLibrary::libraryFile());
    EXPECT_TRUE(SyncFolderLibrary::isSyncing(*store));
    EXPECT_EQ(groupNamesInFile(SyncFolderLibrary::libraryFile()), QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(defaults().stringValue(Store::DeviceStateKey::storeLocationPath), SyncFolderLibrary::libraryFile());
}

TEST_F(SyncFolderLibraryTest, EnableSyncAdoptsTheSyncedLibraryAndCopiesThisOne)
{
    makeClientFolder("Sync");
    writeLibrary(SyncFolderLibrary::libraryFile(), library({QStringLiteral("From another machine")}));
    writeLibrary(localLibrary(), library({QStringLiteral("Mine")}));
    auto store = makeLocalStore();

    const Store::RelocationResult result = SyncFolderLibrary::enableSync(*store);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(groupNames(store->groups()), QStringList{QStringLiteral("From another machine")});
    ASSERT_TRUE(result.backupURL.has_value());
    EXPECT_EQ(groupNamesInFile(*result.backupURL), QStringList{QStringLiteral("Mine")});
    EXPECT_TRUE(SyncFolderLibrary::isSyncing(*store));
}

TEST_F(SyncFolderLibraryTest, EnableSyncWithoutASyncClientMakesNoFolder)
{
    auto store = makeLocalStore();
    const Store::RelocationResult result = SyncFolderLibrary::enableSync(*store);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.message.has_value());
    EXPECT_EQ(result.activeLocation, localLibrary());
    EXPECT_TRUE(QDir(path("home")).isEmpty());
}

TEST_F(SyncFolderLibraryTest, EnableSyncNeverPublishesTheStandInOfAnUnreadableLibrary)
{
    makeClientFolder("Sync");
    writeFile(localLibrary(), "{ not json");
    auto store = makeLocalStore();
    const Store::RelocationResult result = SyncFolderLibrary::enableSync(*store);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(QFileInfo::exists(SyncFolderLibrary::libraryFile()));
    EXPECT_EQ(store->activeLocationURL(), localLibrary());
}

TEST_F(SyncFolderLibraryTest, BackupsStayLocalUnlessTheLibrarySyncs)
{
    makeClientFolder("Sync");
    auto local = makeLocalStore();
    EXPECT_EQ(SyncFolderLibrary::backupFolder(*local), support() + QStringLiteral("/Backup"));
    writeLibrary(SyncFolderLibrary::libraryFile(), library({QStringLiteral("Synced")}));
    auto syncing = makeStore(SyncFolderLibrary::libraryFile(), true);
    EXPECT_EQ(SyncFolderLibrary::backupFolder(*syncing), path("home/Sync/Ortix/Backup"));
}

TEST_F(SyncFolderLibraryTest, BackUpIfDueWritesOncePerCalendarDay)
{
    makeClientFolder("Sync"); // available, but this library does not sync
    writeLibrary(localLibrary(), library({QStringLiteral("Mine")}));
    auto store = makeLocalStore();
    const QString folder = support() + QStringLiteral("/Backup");

    const auto evening = SyncFolderLibrary::backUpIfDue(*store, at(14, 23, 59));
    EXPECT_EQ(evening, folder + QStringLiteral("/Ortix-2026-03-14.json"));
    EXPECT_EQ(SyncFolderLibrary::backUpIfDue(*store, at(14, 23, 59)), std::nullopt);
    const auto nextDay = SyncFolderLibrary::backUpIfDue(*store, at(15, 0, 1));
    EXPECT_EQ(nextDay, folder + QStringLiteral("/Ortix-2026-03-15.json"));
    EXPECT_EQ(Store::datedBackups(folder).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(path("home/Sync/Ortix")));
}

TEST_F(SyncFolderLibraryTest, BackUpIfDueSkipsWhenOffReadOnlyOrUnavailable)
{
    StoreData off = library({QStringLiteral("Mine")});
    off.settings.dailyBackup = false;
    writeLibrary(path("off/store.json"), off);
    writeFile(path("broken/store.json"), "{ not json");
    auto switchedOff = makeStore(path("off/store.json"), false);
    auto unreadable = makeStore(path("broken/store.json"), false);
    auto unavailable = makeStore(path("gone/Ortix-snippets.json"), true);
    for (Store *store : {switchedOff.get(), unreadable.get(), unavailable.get()})
        EXPECT_EQ(SyncFolderLibrary::backUpIfDue(*store, at(14, 12, 0)), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(support() + QStringLiteral("/Backup")));
}

} // namespace
