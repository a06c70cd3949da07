#include "SmallDisk.h"
#include "Store/StoreMessages.h"
#include "Store/DirectoryWatcher.h"
#include "StoreTestSupport.h"

#include <QSignalSpy>
#include <QThread>

#include <functional>

#include <cstdio>

using namespace StoreTesting;

namespace {

using StoreWatchingOutsideChanges = StoreTest;

TEST(DirectoryWatcherReports, EntriesOfTheFolderAndInPlaceWritesOfTheFile)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("comes/later"));
    DirectoryWatcher watcher(folder, QStringLiteral("store.json"));
    QSignalSpy reports(&watcher, &StoreWatching::changed);
    QSignalSpy watching(&watcher, &StoreWatching::watching);
    watcher.start();
    // The watch is set up on the watcher's own thread.
    ASSERT_TRUE(watching.wait(2000));
    // A missing folder (a sync folder removed, a volume not mounted) is not made by watching it;
    // its coming back, one level after the other, is reported.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("comes"))));
    // Each step down moves the watch, and says so: what was written into the folder before its
    // watch was in place is looked for by whoever listens.
    watching.clear();
    ASSERT_TRUE(QDir().mkdir(root.filePath(QStringLiteral("comes"))));
    EXPECT_TRUE(reports.wait(2000)) << "the folder above it made";
    EXPECT_TRUE(watching.count() > 0 || watching.wait(2000)) << "the watch moved down";
    QTest::qWait(100);
    reports.clear();
    watching.clear();
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_TRUE(reports.wait(2000)) << "the folder made";
    EXPECT_TRUE(watching.count() > 0 || watching.wait(2000)) << "the watch moved to the folder";
    QTest::qWait(100);
    reports.clear();
    watching.clear();

    const QString file = folder + QStringLiteral("/store.json");
    writeBytes(file, "{}");
    EXPECT_TRUE(reports.wait(2000)) << "a new file";

    // An editor that rewrites the file in place changes no entry of the folder.
    QTest::qWait(100);
    reports.clear();
    writeBytes(file, "{\"version\": 2}");
    EXPECT_TRUE(reports.wait(2000)) << "an in-place write";

    // An atomic replacement, then an in-place write of the replacement.
    QTest::qWait(100);
    reports.clear();
    writeBytes(folder + QStringLiteral("/next.json"), "{}");
    ASSERT_EQ(::rename(QFile::encodeName(folder + QStringLiteral("/next.json")).constData(),
                       QFile::encodeName(file).constData()),
              0);
    EXPECT_TRUE(reports.wait(2000)) << "a replacement";
    QTest::qWait(200);
    reports.clear();
    writeBytes(file, "{\"version\": 3}");
    EXPECT_TRUE(reports.wait(2000)) << "an in-place write of the replacement";

    watcher.stop();
    QTest::qWait(100);
    reports.clear();
    writeBytes(file, "{}");
    QTest::qWait(300);
    EXPECT_EQ(reports.count(), 0) << "a stopped watcher is silent";

    watcher.start();
    ASSERT_TRUE(watching.wait(2000));
    writeBytes(file, "{\"version\": 1}");
    EXPECT_TRUE(reports.wait(2000)) << "started again";
}

// A folder removed while its watch is being set up (a sync client clearing it as the program
// starts) is still followed: the watch falls back to the folder above, and its return is seen.
TEST(DirectoryWatcherReports, AFolderThatGoesAsTheWatchComesUpIsFollowedBack)
{
    // The removal lands a little later each time, to meet the watch being set up somewhere.
    for (int attempt = 0; attempt < 40; ++attempt) {
        SCOPED_TRACE(attempt);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("library"));
        ASSERT_TRUE(QDir().mkdir(folder));
        DirectoryWatcher watcher(folder, QStringLiteral("store.json"));
        QSignalSpy reports(&watcher, &StoreWatching::changed);
        QSignalSpy watching(&watcher, &StoreWatching::watching);
        watcher.start();
        QThread::usleep(static_cast<unsigned long>(attempt) * 10);
        ASSERT_TRUE(QDir().rmdir(folder));
        ASSERT_TRUE(watching.wait(2000));
        QTest::qWait(50);
        reports.clear();
        ASSERT_TRUE(QDir().mkdir(folder));
        writeBytes(folder + QStringLiteral("/store.json"), "{}");
        ASSERT_TRUE(reports.wait(2000)) << "the folder's return";
    }
}

TEST_F(StoreWatchingOutsideChanges, TheStoresOwnSavesAreIgnored)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(true);
    QSignalSpy groupsSpy(store.get(), &Store::groupsChanged);
    QSignalSpy remoteSpy(store.get(), &Store::remoteChangeChanged);
    store->addGroup(QStringLiteral("B"));
    ASSERT_EQ(store->saveNow(), saved);
    store->addGroup(QStringLiteral("C"));
    const ino_t before = inodeOf(libraryFile);
    ASSERT_TRUE(waitFor([&] { return inodeOf(libraryFile) != before; }));
    QTest::qWait(800);   // past the moment the file must be still before a check reads it
    EXPECT_EQ(groupsSpy.count(), 2) << "a save was taken for an outside change and reloaded";
    EXPECT_EQ(remoteSpy.count(), 0);
    EXPECT_EQ(store->saveNow(), saved);
}

TEST_F(StoreWatchingOutsideChanges, AnotherDevicesWriteIsReloadedWhenNothingIsUnsaved)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(true);
    // Switching expansion off and expanding a snippet are no unsaved edits.
    AppSettings off = store->settings();
    off.expansionEnabled = false;
    store->setSettings(off);
    store->recordExpansion();

    StoreData theirs = document({namedGroup(QStringLiteral("theirs"), {QStringLiteral("tx")})});
    theirs.settings.prefix = QStringLiteral(";");
    theirs.settings.expansionEnabled = true;
    writeLibrary(theirs);
    const QByteArray theirBytes = readBytes(libraryFile);
    ASSERT_TRUE(waitFor([&] { return namesOf(store->groups()) == QStringList{QStringLiteral("theirs")}; }));
    EXPECT_EQ(store->settings().prefix, QStringLiteral(";"));
    EXPECT_FALSE(store->settings().expansionEnabled) << "the switch is this device's";
    EXPECT_FALSE(store->remoteChange());
    EXPECT_TRUE(store->matcher().match(QStringLiteral(";tx")).has_value());
    QTest::qWait(700);
    EXPECT_EQ(readBytes(libraryFile), theirBytes) << "a reload is never written back";
    EXPECT_EQ(store->saveNow(), saved);
}

TEST_F(StoreWatchingOutsideChanges, AnotherDevicesWriteOverUnsavedEditsIsARemoteChange)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(true);
    store->addGroup(QStringLiteral("mine, not saved yet"));
    writeLibrary(document({namedGroup(QStringLiteral("theirs"))}));
    const QByteArray theirBytes = readBytes(libraryFile);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(waitFor([&] { return store->remoteChange().has_value(); }));
    EXPECT_GE(store->remoteChange()->detectedAt, before);
    EXPECT_EQ(namesOf(store->groups()),
              (QStringList{QStringLiteral("A"), QStringLiteral("mine, not saved yet")}));
    QTest::qWait(700);
    EXPECT_EQ(readBytes(libraryFile), theirBytes);
    EXPECT_EQ(store->saveNow(), blockedByRemoteChange);
}

TEST_F(StoreWatchingOutsideChanges, ACorruptOutsideWriteChangesNothingInMemory)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(true);
    QSignalSpy groupsSpy(store.get(), &Store::groupsChanged);
    writeLibraryBytes("{\"groups\": [");
    ASSERT_TRUE(waitFor([&] {
        return !filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-")).isEmpty();
    }));
    QTest::qWait(200);
    EXPECT_EQ(groupsSpy.count(), 0);
    EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("A")});
    EXPECT_FALSE(store->loadFailure());
    // The next save finds the file changed, and the corrupt file stays for the user to see.
    store->addGroup(QStringLiteral("B"));
    EXPECT_EQ(store->saveNow(), blockedByRemoteChange);
    EXPECT_EQ(readBytes(libraryFile), "{\"groups\": [");
}

// An editor that writes the file in two chunks, a moment apart: the half-written file is never
// read, so it is neither taken for a corrupt library nor copied aside.
TEST_F(StoreWatchingOutsideChanges, AFileWrittenInTwoChunksIsReadOnlyOnceItIsStill)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(true);
    const QByteArray theirs = document({namedGroup(QStringLiteral("theirs"), {QStringLiteral("tx")})}).encode();
    {
        QFile file(libraryFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(theirs.left(theirs.size() / 2)), theirs.size() / 2);
        ASSERT_TRUE(file.flush());
        QTest::qWait(150);   // the report of the first chunk reaches the store meanwhile
        ASSERT_EQ(file.write(theirs.mid(theirs.size() / 2)), theirs.size() - theirs.size() / 2);
    }
    ASSERT_TRUE(waitFor([&] { return namesOf(store->groups()) == QStringList{QStringLiteral("theirs")}; }));
    EXPECT_TRUE(filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-")).isEmpty());
    EXPECT_FALSE(store->remoteChange());
}

TEST_F(StoreWatchingOutsideChanges, ANewerSchemaArrivingBlocksSavesAndKeepsTheLibrary)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(true);
    writeLibrary(document({namedGroup(QStringLiteral("future"))}, 4));
    ASSERT_TRUE(waitFor([&] { return store->isBlockedByNewerSchema(); }));
    EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("A")});
    EXPECT_EQ(store->saveNow(), blockedByNewerSchema);
}

TEST_F(StoreWatchingOutsideChanges, ARemovedFileEmptiesTheLibraryOrMakesAChosenOneUnavailable)
{
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen file" : "default file");
        writeLibrary(document({namedGroup(QStringLiteral("A"))}));
        const auto store = open(true, chosen);
        ASSERT_TRUE(QFile::remove(libraryFile));
        if (chosen) {
            // The library on screen may be the only copy left: it stays, and so do the triggers.
            ASSERT_TRUE(waitFor([&] { return store->isLibraryUnavailable(); }));
            EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("A")});
        } else {
            ASSERT_TRUE(waitFor([&] { return store->groups().isEmpty(); }));
            EXPECT_FALSE(store->isLibraryUnavailable());
        }
        EXPECT_EQ(store->saveNow(), chosen ? blockedByUnavailableLibrary : saved);
        EXPECT_EQ(QFileInfo::exists(libraryFile), !chosen);
    }
}

// A sync folder removed or unmounted while the program runs: nothing is emptied, no edit raises
// a false "changed elsewhere" or makes the folder again, and its return is noticed.
TEST_F(StoreWatchingOutsideChanges, AVanishedFolderKeepsTheLibraryAndItsReturnIsNoticed)
{
    for (const bool backAsItWas : {true, false}) {
        SCOPED_TRACE(backAsItWas ? "back as it was" : "back with another version");
        QDir(libraryFolder).removeRecursively();
        writeLibrary(document({namedGroup(QStringLiteral("A"))}));
        const QByteArray before = readBytes(libraryFile);
        const auto store = open(true, true);
        QSignalSpy remote(store.get(), &Store::remoteChangeChanged);

        ASSERT_TRUE(QDir(libraryFolder).removeRecursively());
        store->addGroup(QStringLiteral("typed meanwhile"));
        ASSERT_TRUE(waitFor([&] { return store->isLibraryUnavailable(); }));
        QTest::qWait(700);   // past the debounced save of the edit
        EXPECT_FALSE(QFileInfo::exists(libraryFolder));
        EXPECT_EQ(remote.count(), 0);
        EXPECT_EQ(namesOf(store->groups()), (QStringList{QStringLiteral("A"), QStringLiteral("typed meanwhile")}));
        // A copy on this machine, in case the folder never comes back.
        const QStringList copies =
            QDir(supportFolder).entryList({QStringLiteral("*library-unavailable*")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(namesOf(StoreData::decode(readBytes(QDir(supportFolder).filePath(copies.first()))).groups)
                        .contains(QStringLiteral("A")));
        QDir(supportFolder).removeRecursively();

        ASSERT_TRUE(QDir().mkpath(libraryFolder));
        if (backAsItWas) {
            writeBytes(libraryFile, before);
            // The edit made meanwhile is saved to the returned file.
            ASSERT_TRUE(waitFor([&] { return !store->isLibraryUnavailable(); }));
            ASSERT_TRUE(waitFor([&] { return readBytes(libraryFile) != before; }));
            EXPECT_EQ(namesOf(StoreData::decode(readBytes(libraryFile)).groups),
                      (QStringList{QStringLiteral("A"), QStringLiteral("typed meanwhile")}));
        } else {
            writeLibrary(document({namedGroup(QStringLiteral("theirs"))}));
            // Another version against edits on screen: the user chooses, nothing is dropped.
            ASSERT_TRUE(waitFor([&] { return store->remoteChange().has_value(); }));
            EXPECT_FALSE(store->isLibraryUnavailable());
            EXPECT_EQ(namesOf(store->groups()), (QStringList{QStringLiteral("A"), QStringLiteral("typed meanwhile")}));
        }
    }
}

// A sync folder that is a volume of its own, taken off (umount, plain or lazy) while the program
// runs: the bare folder left at its path is not the library's folder. The library stays, a copy
// is made, no edit raises a false "changed elsewhere", nothing is written into the bare folder
// (where it would hide once the volume is back), and the volume's return is noticed.
TEST_F(StoreWatchingOutsideChanges, AnUnmountedLibraryFolderIsGoneAndNothingIsWrittenBeneathIt)
{
    const struct {
        const char *name;
        bool watch;
        bool lazy;
        // Another program (a sync client) has a file of the volume open: a lazy unmount then
        // leaves the volume alive, detached, and the folder's own watch hears nothing.
        bool inUse;
    } cases[] = {
        {"watched, umount", true, false, false},
        {"watched, umount -l", true, true, false},
        {"watched, umount -l while in use", true, true, true},
        {"noticed by the save itself", false, true, true},
    };
    const auto bareFolderEntries = [&] {
        return QDir(libraryFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QDir(supportFolder).removeRecursively();
        auto volume = std::make_unique<SmallDisk>(libraryFolder, 1024 * 1024);
        if (!volume->isMounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << volume->whyNotMounted().toStdString();
        }
        writeLibrary(document({namedGroup(QStringLiteral("A"))}));
        const QByteArray before = readBytes(libraryFile);
        QFile inUse(QDir(libraryFolder).filePath(QStringLiteral(".sync-state")));
        if (each.inUse) {
            ASSERT_TRUE(inUse.open(QIODevice::ReadWrite));
        }
        auto store = open(each.watch, true);
        QSignalSpy remote(store.get(), &Store::remoteChangeChanged);
        QTest::qWait(800);   // the watch is set up, and its first look at the file is over

        ASSERT_TRUE(volume->unmount(each.lazy));
        ASSERT_EQ(bareFolderEntries(), QStringList());
        if (each.watch) {
            EXPECT_TRUE(waitFor([&] { return store->isLibraryUnavailable(); })) << "the unmount went unnoticed";
        }
        store->addGroup(QStringLiteral("typed meanwhile"));
        EXPECT_EQ(store->saveNow(), blockedByUnavailableLibrary);
        EXPECT_TRUE(waitFor([&] { return store->isLibraryUnavailable(); }));
        EXPECT_EQ(remote.count(), 0);
        EXPECT_EQ(namesOf(store->groups()), (QStringList{QStringLiteral("A"), QStringLiteral("typed meanwhile")}));
        const QStringList copies =
            QDir(supportFolder).entryList({QStringLiteral("*library-unavailable*")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(namesOf(readLibrary(QDir(supportFolder).filePath(copies.first())).groups)
                        .contains(QStringLiteral("A")));
        // Keeping this machine's version has nowhere to go either.
        EXPECT_FALSE(store->resolveByKeepingLocal().outcome.didSave());
        QTest::qWait(700);   // past the debounced save of the edit
        EXPECT_EQ(bareFolderEntries(), QStringList());
        EXPECT_EQ(remote.count(), 0);

        if (each.watch) {
            // The volume is back with the library as it was: the edit made meanwhile lands in it.
            volume = std::make_unique<SmallDisk>(libraryFolder, 1024 * 1024);
            ASSERT_TRUE(volume->isMounted());
            writeBytes(libraryFile, before);
            EXPECT_TRUE(waitFor([&] { return !store->isLibraryUnavailable(); }));
            EXPECT_TRUE(waitFor([&] {
                return namesOf(readLibrary(libraryFile).groups).contains(QStringLiteral("typed meanwhile"));
            }));
            EXPECT_EQ(remote.count(), 0);
        }
        store.reset();
        volume.reset();
        inUse.close();
        EXPECT_EQ(bareFolderEntries(), QStringList());
        QDir(libraryFolder).removeRecursively();
    }
}

// Every write of the store into the library's folder asks whether the folder is still the one the
// library was read from. With the library's volume taken off (umount, plain or lazy) before
// anything noticed, each choice on a change made elsewhere, a dated backup beside the library and
// an export into its folder write nothing into the bare folder beneath (where it would hide once
// the volume is back), and each says why in one line.
TEST_F(StoreWatchingOutsideChanges, NoWriteOfTheStoreLandsInTheBareFolderOfAnUnmountedLibrary)
{
    const QString away = StoreMessages::text(QStringLiteral("store.folder.away"),
                                             {QDir::toNativeSeparators(libraryFolder)});
    for (const bool lazy : {false, true}) {
        SCOPED_TRACE(lazy ? "umount -l" : "umount");
        auto volume = std::make_unique<SmallDisk>(libraryFolder, 1024 * 1024);
        if (!volume->isMounted())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << volume->whyNotMounted().toStdString();
        writeLibrary(document({namedGroup(QStringLiteral("A"))}));
        auto store = open(false, true);
        store->addGroup(QStringLiteral("mine"));
        writeLibrary(document({namedGroup(QStringLiteral("theirs"))}));
        ASSERT_EQ(store->saveNow(), blockedByRemoteChange);
        ASSERT_TRUE(volume->unmount(lazy));

        const auto failure = [](const Store::ConflictResolution &resolution) {
            const auto *failed = resolution.outcome.as<Store::SaveOutcome::Failed>();
            return failed ? failed->message : QStringLiteral("(not a failure)");
        };
        const struct {
            const char *name;
            std::function<QString()> write;
            QString says;
        } writes[] = {
            {"keep both", [&] { return failure(store->resolveByKeepingBoth()); }, away},
            {"keep mine", [&] { return failure(store->resolveByKeepingLocal()); }, away},
            {"take theirs", [&] { return failure(store->resolveByTakingRemote()); },
             StoreMessages::text(QStringLiteral("store.unavailable.otherVersion"))},
            {"a dated backup",
             [&] {
                 QString refusal;
                 store->writeDatedBackup(QDir(libraryFolder).filePath(QStringLiteral("Backup")), 30,
                                         QDateTime::currentDateTime(), &refusal);
                 return refusal;
             },
             away},
            {"an export",
             [&] {
                 QString message;
                 store->exportLibrary(QDir(libraryFolder).filePath(QStringLiteral("export.json")), &message);
                 return message;
             },
             away},
        };
        for (const auto &write : writes) {
            EXPECT_EQ(write.write(), write.says) << write.name;
            EXPECT_EQ(QDir(libraryFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList())
                << write.name;
        }
        EXPECT_TRUE(store->remoteChange().has_value());
        EXPECT_EQ(namesOf(store->groups()), (QStringList{QStringLiteral("A"), QStringLiteral("mine")}));
        store.reset();
        volume.reset();
        QDir(libraryFolder).removeRecursively();
        QDir(supportFolder).removeRecursively();
    }
}

// Taking "theirs" while the other version's folder is away loads nothing: an empty stand-in is
// not the other version.
TEST_F(StoreWatchingOutsideChanges, TakingTheOtherVersionOfAVanishedLibraryLoadsNothing)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(false, true);
    store->addGroup(QStringLiteral("mine"));
    ASSERT_TRUE(QDir(libraryFolder).removeRecursively());
    const Store::ConflictResolution taken = store->resolveByTakingRemote();
    EXPECT_FALSE(taken.outcome.didSave());
    EXPECT_TRUE(taken.outcome.is<Store::SaveOutcome::Failed>());
    EXPECT_EQ(namesOf(store->groups()), (QStringList{QStringLiteral("A"), QStringLiteral("mine")}));
    EXPECT_FALSE(QFileInfo::exists(libraryFolder));
}

} // namespace
