#include "Store/FileSwap.h"
#include "StoreTestSupport.h"

#include <QScopeGuard>

#include <cstdio>

using namespace StoreTesting;

namespace {

// An editor or a sync client writes the library without taking the store's lock, so its write can
// land after a save has checked the file and before the save replaces it. The save must notice:
// the outside version stays on disk and the store raises a remote change.
class StoreOutsideWriteDuringSave : public StoreTest {
public:
    // The outside writer's next version of the library: the file's groups and one more.
    QByteArray theirs;

    void TearDown() override { FileSwap::setHookBeforeSwap({}); }

    void prepareTheirs()
    {
        StoreData data = readLibrary(libraryFile);
        data.groups.append(namedGroup(QStringLiteral("theirs"), {QStringLiteral("extra")}));
        theirs = data.encode();
    }

    // The entries of the library folder besides the library and its lock file: no temporary file
    // and no copy may be left behind by a save.
    QStringList leftovers() const
    {
        QStringList names = QDir(libraryFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral("store.json"));
        names.removeAll(QStringLiteral(".store.json.lock"));
        return names;
    }
};

TEST_F(StoreOutsideWriteDuringSave, AWriteBetweenTheCheckAndTheReplacementIsKeptAndRaisesARemoteChange)
{
    enum Writer { renamesOver, rewritesInPlace, createsTheFile };
    for (const Writer writer : {renamesOver, rewritesInPlace, createsTheFile}) {
        SCOPED_TRACE(int(writer));
        QDir(libraryFolder).removeRecursively();
        QDir().mkpath(libraryFolder);
        if (writer != createsTheFile)
            writeLibrary(document({namedGroup(QStringLiteral("A"), {QStringLiteral("sig")})}));
        else
            writeLibrary(document({}));
        prepareTheirs();
        if (writer == createsTheFile)
            QFile::remove(libraryFile);   // a library that has no file yet
        const auto store = open();
        store->addGroup(QStringLiteral("mine"));
        const QList<SnippetGroup> mine = store->groups();

        int swaps = 0;
        FileSwap::setHookBeforeSwap([&](const QString &) {
            if (swaps++ > 0)
                return;   // only in the first save's window
            const QString prepared = libraryFolder + QStringLiteral("/prepared.json");
            switch (writer) {
            case renamesOver:
            case createsTheFile:
                writeBytes(prepared, theirs);
                ASSERT_EQ(::rename(QFile::encodeName(prepared).constData(),
                                   QFile::encodeName(libraryFile).constData()),
                          0);
                break;
            case rewritesInPlace:
                writeBytes(libraryFile, theirs);
                break;
            }
        });
        EXPECT_EQ(store->saveNow(), blockedByRemoteChange);
        FileSwap::setHookBeforeSwap({});
        EXPECT_EQ(readBytes(libraryFile), theirs) << "the outside write was overwritten";
        EXPECT_TRUE(waitFor([&] { return store->remoteChange().has_value(); }));
        EXPECT_EQ(store->groups(), mine) << "the edits stay on screen";
        EXPECT_EQ(leftovers(), QStringList());

        // Taking theirs shows the outside version, and saving works again.
        EXPECT_EQ(store->resolveByTakingRemote().outcome, saved);
        EXPECT_EQ(readLibrary(libraryFile).groups, StoreData::decode(theirs).groups);
        store->addGroup(QStringLiteral("after"));
        EXPECT_EQ(store->saveNow(), saved);
        EXPECT_EQ(leftovers(), QStringList());
    }
}

TEST_F(StoreOutsideWriteDuringSave, KeepingMineDoesNotOverwriteAVersionThatArrivedAfterItsCopy)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open();
    store->addGroup(QStringLiteral("mine"));
    writeLibrary(document({namedGroup(QStringLiteral("first outside version"))}));
    ASSERT_EQ(store->saveNow(), blockedByRemoteChange);

    prepareTheirs();
    bool wrote = false;
    FileSwap::setHookBeforeSwap([&](const QString &) {
        if (!std::exchange(wrote, true))
            writeBytes(libraryFile, theirs);
    });
    const Store::ConflictResolution result = store->resolveByKeepingLocal();
    FileSwap::setHookBeforeSwap({});
    EXPECT_EQ(result.outcome, blockedByRemoteChange);
    EXPECT_EQ(readBytes(libraryFile), theirs);
    EXPECT_TRUE(store->remoteChange().has_value());
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(StoreOutsideWriteDuringSave, ASaveWithoutOutsideWritesLeavesOnlyTheLibrary)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    QFile::setPermissions(libraryFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const auto store = open();
    for (int round = 0; round < 3; ++round) {
        store->addGroup(QStringLiteral("mine %1").arg(round));
        ASSERT_EQ(store->saveNow(), saved);
    }
    EXPECT_EQ(namesOf(readLibrary(libraryFile).groups).size(), 4);
    EXPECT_EQ(permissionsOf(libraryFile), 0640u) << "a replaced file keeps its permissions";
    EXPECT_EQ(leftovers(), QStringList());
}

// The same race with a real second process: the helper waits, through inotify, for the save's
// check to read the library, then renames its prepared version over it at once. However the two
// processes are scheduled, the prepared version's extra snippet is on disk afterwards.
TEST_F(StoreOutsideWriteDuringSave, AnotherProcessRenamingOverTheLibraryDuringASaveLosesNothing)
{
    SnippetGroup big = namedGroup(QStringLiteral("A"));
    for (int index = 0; index < 20000; ++index)
        big.snippets.append(storedSnippet(QStringLiteral("s%1").arg(index),
                                          QStringLiteral("Kind regards, Anna Rossi - via Roma %1, Milano").arg(index)));
    writeLibrary(document({big}));
    const auto store = open();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (store->remoteChange()) {
            ASSERT_EQ(store->resolveByTakingRemote().outcome, saved);
        }
        prepareTheirs();
        const QString prepared = libraryFolder + QStringLiteral("/prepared.json");
        writeBytes(prepared, theirs);

        std::unique_ptr<QProcess> other(startHelper({QStringLiteral("replace-on-read"), libraryFile, prepared}));
        const auto stop = qScopeGuard([&] {
            if (other->state() != QProcess::NotRunning) {
                other->kill();
                other->waitForFinished();
            }
        });
        ASSERT_TRUE(other->waitForReadyRead(10000));
        ASSERT_EQ(QString::fromUtf8(other->readLine()).trimmed(), QStringLiteral("ready"));

        store->addGroup(QStringLiteral("mine %1").arg(round));
        const Store::SaveOutcome outcome = store->saveNow();
        ASSERT_TRUE(other->waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(other->readAllStandardOutput()).trimmed(), QStringLiteral("replaced"));
        RecordProperty(QStringLiteral("round%1").arg(round).toStdString(),
                       ::testing::PrintToString(outcome));

        // Either the rename came in the save's window and was put back (a remote change), or it
        // came after the save: in both cases the file is the other process's version.
        EXPECT_EQ(readBytes(libraryFile), theirs);
        if (!outcome.didSave()) {
            EXPECT_EQ(outcome, blockedByRemoteChange);
        }
        EXPECT_EQ(leftovers(), QStringList());
        // The next round starts from the file as it is now.
        if (outcome.didSave()) {
            EXPECT_EQ(store->saveNow(), blockedByRemoteChange) << "the later rename is seen by the next save";
        }
    }
}

} // namespace
