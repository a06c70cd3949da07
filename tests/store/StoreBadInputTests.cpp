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

TEST_F(StoreBadInput, AVersionBeyond32BitsIsNewerNotUnreadable)
{
    for (const char *version : {"4294967296", "9007199254740992"}) {
        SCOPED_TRACE(version);
        const QByteArray bytes = QByteArray("{\"version\": ") + version + ", \"groups\": []}";
        writeLibraryBytes(bytes);
        const auto store = open();
        EXPECT_FALSE(store->loadFailure()) << store->loadFailure()->message.toStdString();
        EXPECT_TRUE(store->isBlockedByNewerSchema());
        EXPECT_EQ(store->saveNow(), blockedByNewerSchema);
        EXPECT_EQ(readBytes(libraryFile), bytes);
    }
}

// A failure is said in the log at once, before any window exists: its message, never the file's
// content. Each version of an unreadable file is copied once, however often it is loaded.
TEST_F(StoreBadInput, ALoadFailureIsLoggedAtOnceAndCopiedOncePerVersion)
{
    const QByteArray secret = "Kind regards, SECRET-MARKER-7f3a";
    writeLibraryBytes("{\"groups\": [{\"name\": \"" + secret + "\", ");
    const HelperRun run = runHelper({QStringLiteral("rewrite"), libraryFile, root.filePath(QStringLiteral("helper"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList logged = run.err.split(QLatin1Char('\n')).filter(QStringLiteral("Ortix: failed to load store: "));
    ASSERT_EQ(logged.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(logged[0].contains(libraryFile)) << logged[0].toStdString();
    EXPECT_FALSE(run.err.contains(QString::fromUtf8(secret))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QString::fromUtf8(secret))) << run.out.toStdString();
    ASSERT_EQ(filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-")).size(), 1);

    // The same bytes again, within the same second or not: the copy made the first time.
    const QString first = libraryFolder + QLatin1Char('/')
        + filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-")).constFirst();
    for (int start = 0; start < 2; ++start) {
        const auto store = open();
        ASSERT_TRUE(store->loadFailure() && store->loadFailure()->backupURL);
        EXPECT_EQ(*store->loadFailure()->backupURL, first);
        EXPECT_TRUE(store->retryLoadingStore() == false);
    }
    EXPECT_EQ(filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-")).size(), 1);

    // Other bytes are another version, with a copy of their own, even within the same second.
    writeLibraryBytes("not a library");
    const auto store = open();
    ASSERT_TRUE(store->loadFailure() && store->loadFailure()->backupURL);
    EXPECT_NE(*store->loadFailure()->backupURL, first);
    EXPECT_EQ(readBytes(*store->loadFailure()->backupURL), "not a library");
    EXPECT_EQ(filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-")).size(), 2);
}

// What is not a regular file, or is far too large for a library, is refused at once with the
// load-failure message: never waited on, never read to the end, never copied, never replaced.
TEST_F(StoreBadInput, APipeADeviceOrAHugeFileInPlaceOfTheLibraryIsRefusedAtOnce)
{
    enum Kind { pipe, device, huge };
    for (const Kind kind : {pipe, device, huge}) {
        SCOPED_TRACE(int(kind));
        QDir(libraryFolder).removeRecursively();
        QDir().mkpath(libraryFolder);
        const QByteArray path = QFile::encodeName(libraryFile);
        switch (kind) {
        case pipe:
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
            break;
        case device:
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), libraryFile));
            break;
        case huge: {
            QFile file(libraryFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(qint64(300) * 1024 * 1024));   // sparse: costs no disk
            break;
        }
        }
        const HelperRun run = runHelper({QStringLiteral("rewrite"), libraryFile, root.filePath(QStringLiteral("helper"))},
                                        10000);
        ASSERT_EQ(run.exitCode, 0) << "the helper hung or failed: " << run.err.toStdString();
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("load failure: "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(libraryFile)) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("blockedByLoadFailure"));
        EXPECT_EQ(run.err.count(QStringLiteral("Ortix: failed to load store: ")), 1) << run.err.toStdString();
        EXPECT_TRUE(filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-")).isEmpty());

        const auto store = open();
        ASSERT_TRUE(store->loadFailure().has_value());
        EXPECT_FALSE(store->loadFailure()->backupURL);
        if (kind == huge) {
            // A regular file may be replaced by starting afresh, but it is kept beside it.
            EXPECT_TRUE(store->startFreshDiscardingUnreadableStore());
            EXPECT_EQ(readLibrary(libraryFile).groups.size(), 0);
            const QStringList kept = filesStartingWith(libraryFolder, QStringLiteral("store-unreadable-"));
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(QFileInfo(libraryFolder + QLatin1Char('/') + kept[0]).size(), qint64(300) * 1024 * 1024);
        } else {
            EXPECT_FALSE(store->startFreshDiscardingUnreadableStore());
            EXPECT_TRUE(store->loadFailure().has_value()) << "the failure stays shown";
            EXPECT_EQ(store->saveNow(), blockedByLoadFailure);
            EXPECT_FALSE(QFileInfo(libraryFile).isFile() && !QFileInfo(libraryFile).isSymLink());
        }
    }
}

TEST_F(StoreBadInput, APipeTakingTheLibrarysPlaceLaterNeverStallsASave)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open(true);
    const QString pipePath = libraryFolder + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    ASSERT_TRUE(QFile::remove(libraryFile));
    ASSERT_TRUE(QFile::rename(pipePath, libraryFile));
    QTest::qWait(500);   // the watcher's check has looked at it
    store->addGroup(QStringLiteral("mine"));
    EXPECT_EQ(store->saveNow(), blockedByRemoteChange);
    EXPECT_TRUE(store->remoteChange().has_value());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(libraryFile).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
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
    // Starting afresh cannot put a file there: it is refused and the failure stays shown.
    EXPECT_FALSE(store->startFreshDiscardingUnreadableStore());
    EXPECT_TRUE(store->loadFailure().has_value());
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
