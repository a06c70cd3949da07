#include "StoreTestSupport.h"

#include <QHash>

#include <functional>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace StoreTesting;

namespace {

// What a folder held at the moment it was synced: its files' names and bytes.
struct FolderSync {
    QString folder;
    QHash<QString, QByteArray> files;
};

std::mutex folderSyncsLock;
QList<FolderSync> *folderSyncs = nullptr;

void recordFolderSync(int descriptor)
{
    const QString folder = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(descriptor)).symLinkTarget();
    FolderSync sync{folder, {}};
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        sync.files.insert(file.fileName(), readBytes(file.filePath()));
    std::lock_guard lock(folderSyncsLock);
    if (folderSyncs)
        folderSyncs->append(sync);
}

} // namespace

// Every fsync of this test program passes through here (the store's code is linked into it), so a
// test sees which folders were synced and what they held by then, as a power cut would find them.
extern "C" int fsync(int descriptor)
{
    using Fsync = int (*)(int);
    static const auto realFsync = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    const int result = realFsync(descriptor);
    struct stat status {};
    if (result == 0 && ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode))
        recordFolderSync(descriptor);
    return result;
}

namespace {

class StoreDurability : public StoreTest {
public:
    QList<FolderSync> syncs;

    void SetUp() override
    {
        StoreTest::SetUp();
        std::lock_guard lock(folderSyncsLock);
        folderSyncs = &syncs;
    }
    void TearDown() override
    {
        std::lock_guard lock(folderSyncsLock);
        folderSyncs = nullptr;
    }

    // True when the folder of `path` was synced while it held `path` with the bytes it has now:
    // the file was in place under its name when its folder reached the disk.
    bool folderSyncedHolding(const QString &path)
    {
        const QString folder = QFileInfo(path).canonicalPath();
        const QByteArray bytes = readBytes(path);
        std::lock_guard lock(folderSyncsLock);
        for (const FolderSync &sync : std::as_const(syncs)) {
            const auto file = sync.files.constFind(QFileInfo(path).fileName());
            if (sync.folder == folder && file != sync.files.constEnd() && *file == bytes)
                return true;
        }
        return false;
    }
};

TEST_F(StoreDurability, EveryFileTheStoreWritesHasItsFolderSyncedOnceItIsInPlace)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const auto store = open();
    const QString backups = root.filePath(QStringLiteral("backups"));
    const QString exported = root.filePath(QStringLiteral("exported/library.json"));
    QDir().mkpath(QFileInfo(exported).path());

    const struct {
        const char *name;
        std::function<std::optional<QString>()> write;
    } cases[] = {
        {"the library", [&]() -> std::optional<QString> {
             store->addGroup(QStringLiteral("B"));
             return store->saveNow().didSave() ? std::optional(libraryFile) : std::nullopt;
         }},
        {"a dated backup", [&] {
             return store->writeDatedBackup(backups, 30, QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
         }},
        {"an export", [&]() -> std::optional<QString> {
             return store->exportLibrary(exported) ? std::optional(exported) : std::nullopt;
         }},
        {"the copy of an unreadable library", [&]() -> std::optional<QString> {
             const QString unreadable = root.filePath(QStringLiteral("other/store.json"));
             QDir().mkpath(QFileInfo(unreadable).path());
             writeBytes(unreadable, "{ not a library");
             const Store other(Store::Location{unreadable, false}, defaults, supportFolder);
             return other.loadFailure() ? other.loadFailure()->backupURL : std::nullopt;
         }},
        {"a copy of kept edits, renamed once brought back", [&]() -> std::optional<QString> {
             const QString stamp = QStringLiteral("2026-05-01-090000-000.json");
             writeLibraryTo(QDir(supportFolder).filePath(QStringLiteral("ortix-backup-unsaved-at-quit-") + stamp),
                            document({namedGroup(QStringLiteral("kept"))}));
             const auto later = open();
             if (later->keptEditsFromQuit().size() != 1 || !later->bringBackKeptEdits(later->keptEditsFromQuit().first()).didSave())
                 return std::nullopt;
             return QDir(supportFolder).filePath(QStringLiteral("ortix-backup-brought-back-") + stamp);
         }},
        {"the settings file, which holds the library's location", [&]() -> std::optional<QString> {
             defaults.set(Store::DeviceStateKey::storeLocationPath, libraryFile);
             defaults.sync();
             return defaults.filePath();
         }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const std::optional<QString> written = each.write();
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(folderSyncedHolding(*written));
    }
}

} // namespace
