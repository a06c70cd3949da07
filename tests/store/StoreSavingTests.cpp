#include "Store/StoreMessages.h"
#include "StoreTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace StoreTesting;

namespace {

using StoreSaving = StoreTest;

TEST_F(StoreSaving, ABurstOfEditsIsOneWriteHalfASecondAfterTheLast)
{
    writeLibrary(document({}));
    const auto store = open();
    const ino_t original = inodeOf(libraryFile);
    QElapsedTimer sinceLastEdit;
    for (int index = 0; index < 10; ++index) {
        store->addGroup(QStringLiteral("group %1").arg(index));
        sinceLastEdit.start();
        QTest::qWait(30);
    }
    // Nothing is written while edits keep coming, nor until half a second after the last.
    ASSERT_TRUE(waitFor([&] { return inodeOf(libraryFile) != original; }));
    EXPECT_GE(sinceLastEdit.elapsed(), 450);
    const ino_t written = inodeOf(libraryFile);
    EXPECT_EQ(readLibrary(libraryFile).groups.size(), 10);
    EXPECT_EQ(readLibrary(libraryFile).groups.last().name, QStringLiteral("group 9"));
    QTest::qWait(700);
    EXPECT_EQ(inodeOf(libraryFile), written) << "a second write followed";
}

TEST_F(StoreSaving, SaveNowReplacesThePendingSave)
{
    writeLibrary(document({}));
    const auto store = open();
    store->addGroup(QStringLiteral("now"));
    EXPECT_EQ(store->saveNow(), saved);
    const ino_t written = inodeOf(libraryFile);
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), QStringList{QStringLiteral("now")});
    QTest::qWait(800);
    EXPECT_EQ(inodeOf(libraryFile), written) << "the debounced save ran after all";
    // Nothing changed outside, so saving again is fine.
    EXPECT_EQ(store->saveNow(), saved);
}

TEST_F(StoreSaving, TheFirstSaveMakesPrivateFolderAndFileWithTheVersionTheGroupsNeed)
{
    libraryFolder = root.filePath(QStringLiteral("new/nested/library"));
    libraryFile = libraryFolder + QStringLiteral("/store.json");
    const auto store = open();
    const SnippetGroup group = store->addGroup(QStringLiteral("A"));
    ASSERT_EQ(store->saveNow(), saved);
    EXPECT_EQ(readLibrary(libraryFile).version, 2);
    for (const QString &folder : {root.filePath(QStringLiteral("new")), libraryFolder})
        EXPECT_EQ(permissionsOf(folder), 0700u) << folder.toStdString();
    EXPECT_EQ(permissionsOf(libraryFile), 0600u);

    // Any group prefix, the empty one included, needs the newer schema; none brings it back.
    QList<SnippetGroup> groups = store->groups();
    groups[0].prefix = QString();
    store->setGroups(groups);
    ASSERT_EQ(store->saveNow(), saved);
    EXPECT_EQ(readLibrary(libraryFile).version, 3);
    store->setPrefix(QStringLiteral(";"), group.id);
    store->setPrefix(std::nullopt, group.id);
    ASSERT_EQ(store->saveNow(), saved);
    EXPECT_EQ(readLibrary(libraryFile).version, 2);
}

TEST_F(StoreSaving, TheFileCarriesThisDevicesSwitchAndCount)
{
    defaults.set(Store::DeviceStateKey::expansionCount, 7);
    const auto store = open();
    AppSettings off = store->settings();
    off.expansionEnabled = false;
    store->setSettings(off);
    store->recordExpansion();
    QTest::qWait(10);
    store->addGroup(QStringLiteral("A"));
    ASSERT_EQ(store->saveNow(), saved);
    const StoreData written = readLibrary(libraryFile);
    EXPECT_FALSE(written.settings.expansionEnabled);
    EXPECT_EQ(written.expansionCount, 8);
}

TEST_F(StoreSaving, AFileChangedBehindTheStoreIsNeverOverwritten)
{
    struct Case {
        const char *name;
        std::function<void(StoreTest &)> change;
    } cases[] = {
        {"rewritten by another program",
         [](StoreTest &t) { t.writeLibrary(document({namedGroup(QStringLiteral("theirs"))})); }},
        {"deleted", [](StoreTest &t) { QFile::remove(t.libraryFile); }},
        {"replaced by an unreadable file", [](StoreTest &t) { t.writeLibraryBytes("{\"groups\": ["); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeLibrary(document({namedGroup(QStringLiteral("start"))}));
        const auto store = open();
        store->addGroup(QStringLiteral("mine"));
        ASSERT_EQ(store->saveNow(), saved);
        c.change(*this);
        const QByteArray theirs = readBytes(libraryFile);
        const bool existed = QFileInfo::exists(libraryFile);

        store->addGroup(QStringLiteral("more of mine"));
        EXPECT_EQ(store->saveNow(), blockedByRemoteChange);
        EXPECT_EQ(QFileInfo::exists(libraryFile), existed);
        EXPECT_EQ(readBytes(libraryFile), theirs);
        EXPECT_TRUE(waitFor([&] { return store->remoteChange().has_value(); }));
        // Latched until a resolution: nothing is even scheduled.
        store->addGroup(QStringLiteral("still mine"));
        EXPECT_EQ(store->groups().size(), 4);
        EXPECT_EQ(store->saveNow(), blockedByRemoteChange);
        QTest::qWait(600);
        EXPECT_EQ(readBytes(libraryFile), theirs);
    }
}

TEST_F(StoreSaving, AFileCreatedByAnotherBeforeTheFirstSaveIsNotOverwritten)
{
    const auto store = open();
    store->addGroup(QStringLiteral("mine"));
    writeLibrary(document({namedGroup(QStringLiteral("theirs"))}));
    EXPECT_EQ(store->saveNow(), blockedByRemoteChange);
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), QStringList{QStringLiteral("theirs")});
}

TEST_F(StoreSaving, ABlockedLibraryStillEditsAndIndexesInMemory)
{
    writeLibrary(document({}, 4));
    const QByteArray newer = readBytes(libraryFile);
    const auto store = open();
    EXPECT_TRUE(store->isBlockedByNewerSchema());
    SnippetGroup group = namedGroup(QStringLiteral("A"), {QStringLiteral("sig")});
    store->setGroups({group});
    EXPECT_TRUE(store->matcher().match(QStringLiteral("\\sig")).has_value());
    QTest::qWait(700);
    EXPECT_EQ(readBytes(libraryFile), newer);
    EXPECT_EQ(store->saveNow(), blockedByNewerSchema);
}

TEST_F(StoreSaving, AWriteThatFailsIsReportedLoggedAndNotLatched)
{
    writeLibrary(document({}));
    const auto store = open();
    // The lock file cannot be made, so nothing can be written (this also holds for root, who may
    // write into any folder).
    const QString lockFile = libraryFolder + QStringLiteral("/.store.json.lock");
    ASSERT_TRUE(QFile::remove(lockFile));
    ASSERT_TRUE(QDir().mkpath(lockFile));
    store->addGroup(QStringLiteral("A"));
    const Store::SaveOutcome outcome = store->saveNow();
    ASSERT_TRUE(outcome.is<Store::SaveOutcome::Failed>()) << ::testing::PrintToString(outcome);
    EXPECT_TRUE(outcome.as<Store::SaveOutcome::Failed>()->message.contains(libraryFile))
        << ::testing::PrintToString(outcome);
    EXPECT_FALSE(outcome.as<Store::SaveOutcome::Failed>()->message.contains(QLatin1Char('\n')));
    EXPECT_FALSE(store->remoteChange());

    QDir(lockFile).removeRecursively();
    EXPECT_EQ(store->saveNow(), saved) << "a failure must not latch";
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), QStringList{QStringLiteral("A")});
}

TEST_F(StoreSaving, QuittingWithEditsThatCannotBeSavedKeepsThemInASafetyCopy)
{
    writeLibrary(document({namedGroup(QStringLiteral("start"))}));
    const auto store = open();
    writeLibrary(document({namedGroup(QStringLiteral("theirs"))}));
    store->addGroup(QStringLiteral("typed before quitting"));
    EXPECT_EQ(store->saveAtQuit(), blockedByRemoteChange);
    const QStringList copies = filesStartingWith(supportFolder, QStringLiteral("ortix-backup-unsaved-at-quit-"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(namesOf(readLibrary(QDir(supportFolder).filePath(copies[0])).groups),
              (QStringList{QStringLiteral("start"), QStringLiteral("typed before quitting")}));
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), QStringList{QStringLiteral("theirs")});
}

TEST_F(StoreSaving, QuittingWithNothingUnsavedMakesNoCopy)
{
    writeLibrary(document({}, 4));
    const auto store = open();
    EXPECT_EQ(store->saveAtQuit(), blockedByNewerSchema);
    EXPECT_TRUE(filesStartingWith(supportFolder, QStringLiteral("ortix-backup-")).isEmpty());
}

TEST_F(StoreSaving, QuittingWritesTheLibraryOnlyWhenTheDiskLacksSomething)
{
    writeLibrary(document({namedGroup(QStringLiteral("kept"))}));
    const auto untouched = [&](const QByteArray &bytes, ino_t inode, const QDateTime &modified) {
        return readBytes(libraryFile) == bytes && inodeOf(libraryFile) == inode
            && QFileInfo(libraryFile).lastModified() == modified;
    };
    {
        // Nothing edited; an expansion counted is this device's, not the library's.
        const QByteArray bytes = readBytes(libraryFile);
        const ino_t inode = inodeOf(libraryFile);
        const QDateTime modified = QFileInfo(libraryFile).lastModified();
        const auto store = open();
        store->recordExpansion();
        EXPECT_EQ(store->saveAtQuit(), saved);
        EXPECT_TRUE(untouched(bytes, inode, modified)) << "a quit with nothing unsaved rewrote the library";
    }
    {
        // An edit the debounced save has already written is not written again.
        const auto store = open();
        const ino_t before = inodeOf(libraryFile);
        store->addGroup(QStringLiteral("saved before quitting"));
        ASSERT_TRUE(waitFor([&] { return inodeOf(libraryFile) != before; }));
        const QByteArray bytes = readBytes(libraryFile);
        const ino_t inode = inodeOf(libraryFile);
        const QDateTime modified = QFileInfo(libraryFile).lastModified();
        EXPECT_EQ(store->saveAtQuit(), saved);
        EXPECT_TRUE(untouched(bytes, inode, modified)) << "a quit rewrote a library already on disk";
    }
    {
        // An edit still waiting for its debounce is written by the quit.
        const auto store = open();
        store->addGroup(QStringLiteral("typed just before quitting"));
        EXPECT_EQ(store->saveAtQuit(), saved);
        EXPECT_EQ(namesOf(readLibrary(libraryFile).groups),
                  (QStringList{QStringLiteral("kept"), QStringLiteral("saved before quitting"),
                               QStringLiteral("typed just before quitting")}));
    }
}

TEST_F(StoreSaving, SaveNowFromAnotherThreadTakesItsSnapshotOnTheMainThread)
{
    const auto store = open();
    store->addGroup(QStringLiteral("pending"));
    std::optional<Store::SaveOutcome> outcome;
    std::thread worker([&] { outcome = store->saveNow(); });
    // The worker waits for the main thread to hand over the library.
    EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }));
    worker.join();
    EXPECT_EQ(outcome, saved);
    const ino_t written = inodeOf(libraryFile);
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), QStringList{QStringLiteral("pending")});
    QTest::qWait(700);
    EXPECT_EQ(inodeOf(libraryFile), written) << "the debounced save was not cancelled";
}

// A link at the library's path is the user's set-up: a save goes where it points (the file there
// replaced in its own folder, the link kept), a link to a file not made yet makes it there, and a
// link whose target cannot take a file (its folder missing, a loop) is left as it is: the save
// fails with the reason the banner shows, and nothing is written beside the link.
TEST_F(StoreSaving, ALinkAtTheLibrarysPathIsFollowedOrLeftAsItIs)
{
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    const struct {
        const char *name;
        QString target;
        bool targetExists;
        bool saves;
    } cases[] = {
        {"a library in another folder", root.filePath(QStringLiteral("elsewhere/lib.json")), true, true},
        {"a file not made yet, in a folder that is there", root.filePath(QStringLiteral("elsewhere/new.json")), false,
         true},
        {"a file in a folder that is missing", root.filePath(QStringLiteral("missing/lib.json")), false, false},
        {"a link to itself", libraryFile, false, false},
    };
    const auto entries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(libraryFolder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(libraryFolder));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        if (c.targetExists)
            writeLibraryTo(c.target, document({namedGroup(QStringLiteral("A"))}));
        ASSERT_TRUE(QFile::link(c.target, libraryFile));
        auto store = open();
        store->addGroup(QStringLiteral("typed"));
        const Store::SaveOutcome outcome = store->saveNow();

        EXPECT_TRUE(QFileInfo(libraryFile).isSymLink());
        EXPECT_EQ(QFileInfo(libraryFile).symLinkTarget(), c.target);
        EXPECT_EQ(entries(libraryFolder), (QStringList{QStringLiteral(".store.json.lock"), QStringLiteral("store.json")}));
        if (c.saves) {
            EXPECT_EQ(outcome, saved);
            EXPECT_TRUE(namesOf(readLibrary(c.target).groups).contains(QStringLiteral("typed")));
            EXPECT_EQ(entries(elsewhere), QStringList{QFileInfo(c.target).fileName()});
        } else {
            EXPECT_EQ(outcome, Store::SaveOutcome(Store::SaveOutcome::Failed{StoreMessages::text(
                                   QStringLiteral("store.file.linkNotFollowed"), {libraryFile, c.target})}));
            EXPECT_TRUE(waitFor([&] { return store->saveProblem().has_value(); }));
            EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("missing"))));
            EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("typed")});
        }
    }
}

} // namespace
