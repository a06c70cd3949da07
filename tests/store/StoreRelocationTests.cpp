#include "LibraryFolderFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

const QString locationKey = Store::DeviceStateKey::storeLocationPath;

class StoreRelocation : public LibraryFolderFixture
{
protected:
    // A local store showing the groups "Mine A" and "Mine B", saved to its file.
    std::unique_ptr<Store> localStoreWithLibrary()
    {
        writeLibrary(localLibrary(), library({QStringLiteral("Mine A"), QStringLiteral("Mine B")}));
        return makeLocalStore();
    }
    const QStringList mine{QStringLiteral("Mine A"), QStringLiteral("Mine B")};
};

// ---- Save as ------------------------------------------------------------------------------

TEST_F(StoreRelocation, SaveAsIntoAFolderWithoutLibraryCreatesItAndSwitches)
{
    auto store = localStoreWithLibrary();
    const QString folder = path("chosen/deeper");
    const Store::RelocationResult result = store->saveSnippetsAs(folder);

    const QString target = folder + QStringLiteral("/Ortix-snippets.json");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.backupURL, std::nullopt);
    EXPECT_EQ(result.message, std::nullopt);
    EXPECT_EQ(result.activeLocation, target);
    EXPECT_EQ(store->activeLocationURL(), target);
    EXPECT_TRUE(store->isUsingConfiguredLocation());
    EXPECT_EQ(defaults().stringValue(locationKey), target);
    EXPECT_EQ(groupNamesInFile(target), mine);
    EXPECT_EQ(groupNames(store->groups()), mine);
    EXPECT_EQ(groupAndOther(target), QFile::Permissions());
    EXPECT_EQ(groupAndOther(path("chosen")), QFile::Permissions());
}

TEST_F(StoreRelocation, SaveAsOverAnotherLibraryCopiesItFirst)
{
    auto store = localStoreWithLibrary();
    const QString target = path("chosen/Ortix-snippets.json");
    writeLibrary(target, library({QStringLiteral("Theirs")}));
    const QByteArray theirs = readFile(target);

    const Store::RelocationResult result = store->saveSnippetsAs(path("chosen"));
    ASSERT_TRUE(result.success);
    ASSERT_TRUE(result.backupURL.has_value());
    EXPECT_EQ(QFileInfo(*result.backupURL).path(), support());
    EXPECT_TRUE(QFileInfo(*result.backupURL).fileName().startsWith(QStringLiteral("ortix-backup-pre-save-as-")));
    EXPECT_EQ(readFile(*result.backupURL), theirs);
    EXPECT_EQ(groupNamesInFile(target), mine);
}

TEST_F(StoreRelocation, SaveAsOverAnEmptyFileMakesNoCopy)
{
    auto store = localStoreWithLibrary();
    writeFile(path("chosen/Ortix-snippets.json"), QByteArray());
    const Store::RelocationResult result = store->saveSnippetsAs(path("chosen"));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.backupURL, std::nullopt);
    EXPECT_TRUE(safetyCopies(QStringLiteral("pre-save-as")).isEmpty());
    EXPECT_EQ(groupNamesInFile(path("chosen/Ortix-snippets.json")), mine);
}

TEST_F(StoreRelocation, SaveAsRefusesATargetItCannotRead)
{
    auto store = localStoreWithLibrary();
    QDir().mkpath(path("chosen/Ortix-snippets.json")); // exists, but no file can be read there
    const Store::RelocationResult result = store->saveSnippetsAs(path("chosen"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, QStringLiteral("Could not read the target file, so it cannot be backed up. "
                                             "Aborting without overwriting the existing library."));
    EXPECT_EQ(result.activeLocation, localLibrary());
    EXPECT_EQ(store->activeLocationURL(), localLibrary());
    EXPECT_FALSE(defaults().contains(locationKey));
}

TEST_F(StoreRelocation, SaveAsRefusesWhenTheTargetCannotBeCopied)
{
    auto store = localStoreWithLibrary();
    const QString target = path("chosen/Ortix-snippets.json");
    writeLibrary(target, library({QStringLiteral("Theirs")}));
    const QByteArray theirs = readFile(target);
    // The support folder cannot be made: a file stands where it should be.
    QFile::rename(localLibrary(), path("moved.json"));
    QDir(support()).removeRecursively();
    writeFile(support(), "not a folder");

    const Store::RelocationResult result = store->saveSnippetsAs(path("chosen"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, QStringLiteral("Could not back up the target library, so the overwrite was aborted."));
    EXPECT_EQ(readFile(target), theirs);
    EXPECT_EQ(store->activeLocationURL(), localLibrary());
}

TEST_F(StoreRelocation, SaveAsNeverWritesTheStandInOfAnUnreadableOrMissingLibrary)
{
    writeFile(localLibrary(), "{ not json");
    auto unreadable = makeLocalStore();
    ASSERT_TRUE(unreadable->isReadOnlyUntilRecovered());
    auto missing = makeStore(path("gone/Ortix-snippets.json"), true);
    ASSERT_TRUE(missing->isLibraryUnavailable());

    for (Store *store : {unreadable.get(), missing.get()}) {
        const QString before = store->activeLocationURL();
        const QString target = path("chosen/Ortix-snippets.json");
        writeLibrary(target, library({QStringLiteral("Theirs")}));
        const QByteArray theirs = readFile(target);
        const Store::RelocationResult result = store->saveSnippetsAs(path("chosen"));
        EXPECT_FALSE(result.success);
        ASSERT_TRUE(result.message.has_value());
        EXPECT_TRUE(result.message->endsWith(QStringLiteral("so it was not saved elsewhere."))) << result.message->toStdString();
        EXPECT_EQ(readFile(target), theirs);
        EXPECT_EQ(store->activeLocationURL(), before);
    }
    EXPECT_EQ(readFile(localLibrary()), QByteArray("{ not json"));
}

TEST_F(StoreRelocation, SaveAsDropsThePendingSaveOfTheOldFile)
{
    auto store = localStoreWithLibrary();
    const QByteArray before = readFile(localLibrary());
    QList<SnippetGroup> groups = store->groups();
    groups.append(group(QStringLiteral("Edited"), QStringLiteral("new")));
    store->setGroups(groups); // a debounced save of the old file is now pending

    ASSERT_TRUE(store->saveSnippetsAs(path("chosen")).success);
    EXPECT_EQ(groupNamesInFile(path("chosen/Ortix-snippets.json")),
              (QStringList{QStringLiteral("Mine A"), QStringLiteral("Mine B"), QStringLiteral("Edited")}));
    // Past the debounce: the old file never receives the edit.
    for (QDeadlineTimer wait(900); !wait.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    EXPECT_EQ(readFile(localLibrary()), before);
}

// ---- Link ---------------------------------------------------------------------------------

TEST_F(StoreRelocation, LinkAdoptsTheFileAndNamesTheCopyOfTheLibraryItReplaced)
{
    auto store = localStoreWithLibrary();
    const QString other = path("shared/Ortix-snippets.json");
    writeLibrary(other, library({QStringLiteral("Shared")}));

    const Store::RelocationResult result = store->linkToSnippets(other);
    ASSERT_TRUE(result.success);
    ASSERT_TRUE(result.backupURL.has_value());
    const QString copyName = QFileInfo(*result.backupURL).fileName();
    EXPECT_TRUE(copyName.startsWith(QStringLiteral("ortix-backup-local-before-link-")));
    EXPECT_EQ(result.message, QStringLiteral("Backed up the previous local snippets to ") + copyName + QLatin1Char('.'));
    EXPECT_EQ(groupNamesInFile(*result.backupURL), mine);
    EXPECT_EQ(groupNames(store->groups()), QStringList{QStringLiteral("Shared")});
    EXPECT_EQ(store->activeLocationURL(), other);
    EXPECT_TRUE(store->isUsingConfiguredLocation());
    EXPECT_EQ(defaults().stringValue(locationKey), other);
}

TEST_F(StoreRelocation, LinkThatFailsSwitchesBackWithTheReason)
{
    const QString newer = path("shared/newer.json");
    writeLibrary(newer, library({QStringLiteral("Future")}, 4));
    const QString invalid = path("shared/invalid.json");
    writeFile(invalid, "{ not json");

    struct Case
    {
        QString file;
        std::optional<QString> message; // none: the decoder's own message
    } cases[] = {
        {newer, QStringLiteral("This library was created by a newer version of Ortix, so connecting it would be a downgrade.")},
        {path("shared/missing.json"),
         QStringLiteral("The library you are trying to connect is not available yet (not synced to this computer yet, or the volume is missing).")},
        {invalid, std::nullopt},
    };
    auto store = localStoreWithLibrary();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Store::RelocationResult result = store->linkToSnippets(c.file);
        EXPECT_FALSE(result.success);
        ASSERT_TRUE(result.message.has_value());
        if (c.message)
            EXPECT_EQ(*result.message, *c.message);
        else
            EXPECT_FALSE(result.message->isEmpty());
        ASSERT_TRUE(result.backupURL.has_value()); // the copy is made all the same
        EXPECT_TRUE(QFileInfo::exists(*result.backupURL));
        EXPECT_EQ(result.activeLocation, localLibrary());
        EXPECT_EQ(store->activeLocationURL(), localLibrary());
        EXPECT_FALSE(store->isUsingConfiguredLocation());
        EXPECT_EQ(groupNames(store->groups()), mine);
        EXPECT_FALSE(store->isReadOnlyUntilRecovered());
        EXPECT_TRUE(store->saveNow().didSave());
        EXPECT_FALSE(defaults().contains(locationKey));
    }
    // The invalid file was copied aside by its load, and left as it was.
    EXPECT_EQ(QDir(path("shared")).entryList({QStringLiteral("store-unreadable-*.json")}, QDir::Files).size(), 1);
    EXPECT_EQ(readFile(invalid), QByteArray("{ not json"));
}

TEST_F(StoreRelocation, LinkGoesNoFurtherWhenTheLibraryCannotBeCopied)
{
    auto store = localStoreWithLibrary();
    QFile::rename(localLibrary(), path("moved.json"));
    QDir(support()).removeRecursively();
    writeFile(support(), "not a folder");
    const QString other = path("shared/Ortix-snippets.json");
    writeLibrary(other, library({QStringLiteral("Shared")}));

    const Store::RelocationResult result = store->linkToSnippets(other);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.backupURL, std::nullopt);
    EXPECT_EQ(result.message, QStringLiteral("Could not back up the current library, so the other library was not connected."));
    EXPECT_EQ(groupNames(store->groups()), mine);
    EXPECT_EQ(store->activeLocationURL(), localLibrary());
}

// ---- Stop syncing -------------------------------------------------------------------------

TEST_F(StoreRelocation, StopSyncingCopiesTheOlderLocalLibraryThenReturnsToIt)
{
    const QString synced = path("home/Sync/Ortix/Ortix-snippets.json");
    writeLibrary(synced, library({QStringLiteral("Synced")}));
    const QByteArray syncedBytes = readFile(synced);
    writeLibrary(localLibrary(), library({QStringLiteral("Old local")}));
    const QByteArray oldLocal = readFile(localLibrary());
    defaults().set(locationKey, synced);
    auto store = makeStore(synced, true);

    const Store::RelocationResult result = store->stopSyncing();
    ASSERT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
    EXPECT_EQ(result.message, std::nullopt);
    ASSERT_TRUE(result.backupURL.has_value());
    EXPECT_TRUE(QFileInfo(*result.backupURL).fileName().startsWith(QStringLiteral("ortix-backup-pre-stop-sync-")));
    EXPECT_EQ(readFile(*result.backupURL), oldLocal);
    EXPECT_EQ(groupNamesInFile(localLibrary()), QStringList{QStringLiteral("Synced")});
    EXPECT_EQ(store->activeLocationURL(), localLibrary());
    EXPECT_EQ(result.activeLocation, localLibrary());
    EXPECT_FALSE(store->isUsingConfiguredLocation());
    EXPECT_EQ(readFile(synced), syncedBytes);
    EXPECT_FALSE(defaults().contains(locationKey));
    EXPECT_TRUE(store->saveNow().didSave());
}

TEST_F(StoreRelocation, StopSyncingWithoutALocalLibraryWritesOneAndMakesNoCopy)
{
    const QString synced = path("home/Sync/Ortix/Ortix-snippets.json");
    writeLibrary(synced, library({QStringLiteral("Synced")}));
    auto store = makeStore(synced, true);
    const Store::RelocationResult result = store->stopSyncing();
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.backupURL, std::nullopt);
    EXPECT_EQ(groupNamesInFile(localLibrary()), QStringList{QStringLiteral("Synced")});
    EXPECT_EQ(groupAndOther(localLibrary()), QFile::Permissions());
}

// While the sync folder is away the user must still be able to leave it; what the store holds
// then is an empty stand-in, which must not be written over this machine's library.
TEST_F(StoreRelocation, StopSyncingWhileTheSyncFolderIsAwayReturnsToTheLocalLibraryAsItIs)
{
    const QString synced = path("home/Sync/Ortix/Ortix-snippets.json");
    defaults().set(locationKey, synced);
    writeLibrary(localLibrary(), library({QStringLiteral("Old local")}));
    const QByteArray oldLocal = readFile(localLibrary());
    auto missing = makeStore(synced, true);
    ASSERT_TRUE(missing->isLibraryUnavailable());

    const Store::RelocationResult result = missing->stopSyncing();
    ASSERT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
    EXPECT_EQ(readFile(localLibrary()), oldLocal);
    EXPECT_EQ(missing->activeLocationURL(), localLibrary());
    EXPECT_FALSE(missing->isLibraryUnavailable());
    EXPECT_EQ(missing->groups().size(), 1);
    EXPECT_EQ(missing->groups().value(0).name, QStringLiteral("Old local"));
    EXPECT_FALSE(defaults().contains(locationKey));
    // Nothing was made where the sync folder was.
    EXPECT_FALSE(QFileInfo::exists(path("home/Sync/Ortix")));
}

TEST_F(StoreRelocation, StopSyncingKeepsSyncWhenItWouldLoseTheLocalLibrary)
{
    const QString synced = path("home/Sync/Ortix/Ortix-snippets.json");
    defaults().set(locationKey, synced);
    writeLibrary(localLibrary(), library({QStringLiteral("Old local")}));
    const QByteArray oldLocal = readFile(localLibrary());
    Store::RelocationResult result;

    // The synced file is unreadable.
    writeFile(synced, "{ not json");
    auto unreadable = makeStore(synced, true);
    ASSERT_TRUE(unreadable->isReadOnlyUntilRecovered());
    result = unreadable->stopSyncing();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, QStringLiteral("The library could not be read, so sync is kept."));
    EXPECT_EQ(readFile(localLibrary()), oldLocal);

    // The local library cannot be read, so it cannot be copied before being overwritten.
    writeLibrary(synced, library({QStringLiteral("Synced")}));
    auto store = makeStore(synced, true);
    QFile::remove(localLibrary());
    QDir().mkpath(localLibrary());
    result = store->stopSyncing();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, QStringLiteral("Could not back up the local library, so sync is kept."));
    EXPECT_EQ(store->activeLocationURL(), synced);
    EXPECT_EQ(defaults().stringValue(locationKey), synced);
}

} // namespace
