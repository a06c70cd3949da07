#include "StoreTestSupport.h"

using namespace StoreTesting;

namespace {

using StoreBadInput = StoreTest;

QByteArray validLibrary()
{
    return document({namedGroup(QStringLiteral("Work"), {QStringLiteral("sig"), QStringLiteral("addr")})})
        .encode();
}

// Every unreadable file: a clear one-line message, the file itself untouched, a byte-for-byte copy
// beside it, an empty library on screen and no save until the user decides.
TEST_F(StoreBadInput, AnUnreadableLibraryIsCopiedAsideAndNeverWritten)
{
    const QByteArray valid = validLibrary();
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"truncated JSON", valid.left(valid.size() / 2)},
        {"empty file", QByteArray()},
        {"not JSON at all", "Kind regards,\nAnna"},
        {"a list at the top", "[]"},
        {"groups of the wrong type", R"({"groups": "Work"})"},
        {"a setting of the wrong type", R"({"settings": {"prefix": 5}})"},
        {"a snippet without its label", QByteArray(valid).replace("\"label\"", "\"labl\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(libraryFolder).removeRecursively();
        writeLibraryBytes(c.bytes);
        const auto store = open(true);
        ASSERT_TRUE(store->loadFailure().has_value());
        const Store::LoadFailure failure = *store->loadFailure();
        EXPECT_FALSE(failure.message.isEmpty());
        EXPECT_FALSE(failure.message.contains(QLatin1Char('\n')));
        EXPECT_EQ(failure.originalURL, libraryFile);
        ASSERT_TRUE(failure.backupURL.has_value());
        EXPECT_TRUE(QFileInfo(*failure.backupURL).fileName().startsWith(QStringLiteral("store-unreadable-")));
        EXPECT_EQ(QFileInfo(*failure.backupURL).path(), libraryFolder);
        EXPECT_EQ(readBytes(*failure.backupURL), c.bytes);
        EXPECT_EQ(permissionsOf(*failure.backupURL), 0600u);
        EXPECT_TRUE(store->isReadOnlyUntilRecovered());
        EXPECT_TRUE(store->groups().isEmpty());

        store->addGroup(QStringLiteral("typed anyway"));
        EXPECT_EQ(store->saveNow(), blockedByLoadFailure);
        QTest::qWait(600);
        EXPECT_EQ(readBytes(libraryFile), c.bytes);
    }
}

TEST_F(StoreBadInput, ANewerSchemaIsShownButNeverWritten)
{
    StoreData newer = document({namedGroup(QStringLiteral("From the future"), {QStringLiteral("x")})}, 4);
    writeLibrary(newer);
    const QByteArray bytes = readBytes(libraryFile);
    const auto store = open(true);
    EXPECT_FALSE(store->loadFailure());
    EXPECT_TRUE(store->isBlockedByNewerSchema());
    EXPECT_EQ(namesOf(store->groups()), QStringList{QStringLiteral("From the future")});
    store->addGroup(QStringLiteral("mine"));
    EXPECT_EQ(store->saveNow(), blockedByNewerSchema);
    EXPECT_EQ(readBytes(libraryFile), bytes);

    // The versions this program writes save normally.
    for (int version : {1, 2, 3}) {
        writeLibrary(document({}, version));
        EXPECT_EQ(open()->saveNow(), saved) << version;
    }
}

TEST_F(StoreBadInput, AFolderWhereTheFileShouldBeIsAFailureThatTouchesNothing)
{
    ASSERT_TRUE(QDir().mkpath(libraryFile));
    writeBytes(libraryFile + QStringLiteral("/keep.txt"), "precious");
    const auto store = open(true);
    ASSERT_TRUE(store->loadFailure().has_value());
    EXPECT_TRUE(store->loadFailure()->message.contains(libraryFile)) << store->loadFailure()->message.toStdString();
    EXPECT_FALSE(store->loadFailure()->message.contains(QLatin1Char('\n')));
    EXPECT_FALSE(store->loadFailure()->backupURL.has_value());
    store->addGroup(QStringLiteral("typed anyway"));
    EXPECT_EQ(store->saveNow(), blockedByLoadFailure);
    EXPECT_TRUE(QFileInfo(libraryFile).isDir());
    EXPECT_EQ(readBytes(libraryFile + QStringLiteral("/keep.txt")), "precious");
}

// A folder the program may not write to (for root, the helper gives up root's right to write
// anywhere first).
class StoreInReadOnlyFolder : public StoreTest {
public:
    QString helperConfig = root.filePath(QStringLiteral("helper-config"));

    void SetUp() override
    {
        StoreTest::SetUp();
        QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                               | QFile::ExeGroup);
        ASSERT_TRUE(QDir().mkpath(helperConfig));
        QFile::setPermissions(helperConfig, QFile::Permissions(0x7777));
    }

    void makeLibraryReadOnly()
    {
        QFile::setPermissions(libraryFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(libraryFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                 | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    void TearDown() override
    {
        QFile::setPermissions(libraryFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(StoreInReadOnlyFolder, ASaveFailsWithOneClearLineAndTheFileStays)
{
    const QByteArray library = validLibrary();
    writeLibraryBytes(library);
    makeLibraryReadOnly();
    const HelperRun run = runHelper({QStringLiteral("save-unprivileged"), libraryFile, helperConfig});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("failed: "))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(libraryFile)) << run.out.toStdString();
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), 0);
    EXPECT_EQ(run.err.count(QStringLiteral("Ortix: failed to save store: ")), 1) << run.err.toStdString();
    EXPECT_EQ(readBytes(libraryFile), library);
    EXPECT_EQ(QDir(libraryFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("store.json")});
}

TEST_F(StoreInReadOnlyFolder, AnUnreadableLibraryThatCannotBeCopiedIsStillKept)
{
    writeLibraryBytes("{\"groups\": [");
    makeLibraryReadOnly();
    const HelperRun run = runHelper({QStringLiteral("save-unprivileged"), libraryFile, helperConfig});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("load failure: "))) << run.out.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("blockedByLoadFailure"));
    EXPECT_EQ(readBytes(libraryFile), "{\"groups\": [");
}

} // namespace
