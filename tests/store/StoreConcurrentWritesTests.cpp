#include "StoreTestSupport.h"

using namespace StoreTesting;

namespace {

// Another process (the helper, a store of its own on the same file, as on another device or in
// a second copy of the program) rewrites the library while this store has edits it has not saved.
class StoreConcurrentWrites : public StoreTest {
public:
    QString helperConfig = root.filePath(QStringLiteral("helper-config"));

    HelperRun rewrite(const QString &groupName)
    {
        return runHelper({QStringLiteral("rewrite"), libraryFile, helperConfig, groupName});
    }
};

TEST_F(StoreConcurrentWrites, AnotherProcessesWriteIsNeverOverwrittenAndEachResolutionDoesWhatItSays)
{
    enum Resolution { takeTheirs, keepMine, keepBoth };
    for (const Resolution resolution : {takeTheirs, keepMine, keepBoth}) {
        SCOPED_TRACE(int(resolution));
        QDir(libraryFolder).removeRecursively();
        QDir(supportFolder).removeRecursively();
        writeLibrary(document({namedGroup(QStringLiteral("A"))}));
        const auto store = open(true);

        // The other process saves; this store has not noticed yet (its events wait) when it is
        // edited, so its edits and the other's save cross, whatever the machine's speed.
        const HelperRun other = rewrite(QStringLiteral("theirs"));
        ASSERT_EQ(other.out, QStringLiteral("saved")) << other.err.toStdString();
        const QByteArray theirs = readBytes(libraryFile);
        store->addGroup(QStringLiteral("mine"));
        ASSERT_TRUE(waitFor([&] { return store->remoteChange().has_value(); }));
        QTest::qWait(700);   // long enough for the debounced save to have run
        EXPECT_EQ(readBytes(libraryFile), theirs);
        EXPECT_EQ(store->saveNow(), blockedByRemoteChange);
        EXPECT_EQ(readBytes(libraryFile), theirs);
        const QStringList mine = {QStringLiteral("A"), QStringLiteral("mine")};
        EXPECT_EQ(namesOf(store->groups()), mine);

        Store::ConflictResolution result;
        switch (resolution) {
        case takeTheirs:
            result = store->resolveByTakingRemote();
            EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("theirs")});
            EXPECT_EQ(readBytes(libraryFile), theirs);
            ASSERT_TRUE(result.backupURL);
            EXPECT_EQ(namesOf(readLibrary(*result.backupURL).groups), mine);
            break;
        case keepMine:
            result = store->resolveByKeepingLocal();
            EXPECT_EQ(namesOf(readLibrary(libraryFile).groups), mine);
            ASSERT_TRUE(result.backupURL);
            EXPECT_EQ(readBytes(*result.backupURL), theirs);
            break;
        case keepBoth:
            result = store->resolveByKeepingBoth();
            EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("theirs")});
            EXPECT_EQ(readBytes(libraryFile), theirs);
            ASSERT_TRUE(result.backupURL);
            EXPECT_EQ(namesOf(readLibrary(*result.backupURL).groups), mine);
            break;
        }
        EXPECT_EQ(result.outcome, saved);
        EXPECT_FALSE(store->remoteChange());
        // Saving works again, and what the other process loads next is this store's save.
        store->addGroup(QStringLiteral("after"));
        ASSERT_EQ(store->saveNow(), saved);
        QTest::qWait(100);
        EXPECT_FALSE(store->remoteChange()) << "the store's own save was taken for an outside one";
        EXPECT_EQ(rewrite(QStringLiteral("theirs again")).out, QStringLiteral("saved"));
        EXPECT_TRUE(waitFor([&] { return namesOf(store->groups()) == QStringList{QStringLiteral("theirs again")}; }))
            << "with nothing unsaved the next outside write is simply reloaded";
    }
}

// The two processes save as fast as they can. Whoever saves second without having seen the
// other's save must be refused: the file always holds the last save of a writer that had seen
// everything before it, never a version written over an unseen one.
TEST_F(StoreConcurrentWrites, RacingWritersNeverOverwriteAnUnseenSave)
{
    writeLibrary(document({namedGroup(QStringLiteral("start"))}));
    // Without a watcher this store never reloads the other's save, so once that save is on disk
    // every later save here must be refused.
    const auto store = open();
    int othersSaved = 0;
    int othersRefused = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Each round starts from a library both sides agree on.
        if (store->remoteChange() || !store->saveNow().didSave()) {
            ASSERT_EQ(store->resolveByTakingRemote().outcome, saved);
        }
        ASSERT_EQ(store->saveNow(), saved);

        const QString theirs = QStringLiteral("theirs %1").arg(round);
        std::unique_ptr<QProcess> other(
            startHelper({QStringLiteral("rewrite"), libraryFile, helperConfig, theirs}));
        QString lastSavedHere;
        bool refusedHere = false;
        for (int edit = 0; other->state() != QProcess::NotRunning; ++edit) {
            const QString mine = QStringLiteral("mine %1.%2").arg(round).arg(edit);
            store->setGroups({namedGroup(mine)});
            const Store::SaveOutcome outcome = store->saveNow();
            if (outcome.didSave()) {
                EXPECT_FALSE(refusedHere) << "a refusal is latched";
                lastSavedHere = mine;
            } else {
                EXPECT_EQ(outcome, blockedByRemoteChange);
                refusedHere = true;
            }
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(other->exitStatus(), QProcess::NormalExit);
        const QString otherOutcome = QString::fromUtf8(other->readAllStandardOutput()).trimmed();
        const QStringList onDisk = namesOf(readLibrary(libraryFile).groups);
        if (otherOutcome == QStringLiteral("saved")) {
            ++othersSaved;
            // Every save of this store after the other's was refused.
            EXPECT_EQ(onDisk, QStringList{theirs});
            EXPECT_FALSE(store->saveNow().didSave());
        } else {
            ++othersRefused;
            EXPECT_EQ(otherOutcome, QStringLiteral("blockedByRemoteChange"));
            EXPECT_FALSE(refusedHere);
            if (!lastSavedHere.isEmpty()) {
                EXPECT_EQ(onDisk, QStringList{lastSavedHere});
            }
        }
    }
    RecordProperty("othersSaved", othersSaved);
    RecordProperty("othersRefused", othersRefused);
}

} // namespace
