#include "Store/SyncFolderLibrary.h"

#include "Store/DatedBackups.h"
#include "Store/PrivateFiles.h"
#include "Store/StoreMessages.h"

#include <QDir>
#include <QFileInfo>

namespace SyncFolderLibrary {

namespace {

const QString syncFolderName = QStringLiteral("Ortix");
const QString backupFolderName = QStringLiteral("Backup");

std::optional<QString> firstExistingClientFolder()
{
    for (const QString &folder : syncClientFolders()) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return std::nullopt;
}

// The folder of a backup due now, or none when daily backups are off, the library is unreadable
// or unavailable, or today's backup exists already.
bool backsUpDaily(const Store &store)
{
    return store.settings().dailyBackup && !store.isReadOnlyUntilRecovered() && !store.isLibraryUnavailable();
}

std::optional<QString> dueBackupFolder(const Store &store, const QDateTime &now)
{
    if (!backsUpDaily(store))
        return std::nullopt;
    const QString folder = backupFolder(store);
    if (QFileInfo::exists(QDir(folder).filePath(Store::backupFileName(now))))
        return std::nullopt;
    return folder;
}

} // namespace

QStringList syncClientFolders()
{
    const QDir home = QDir::home();
    return {home.filePath(QStringLiteral("Nextcloud")), home.filePath(QStringLiteral("Dropbox")),
            home.filePath(QStringLiteral("Sync")), home.filePath(QStringLiteral("OneDrive"))};
}

bool isAvailable()
{
    return firstExistingClientFolder().has_value();
}

QString syncFolder()
{
    return QDir(firstExistingClientFolder().value_or(syncClientFolders().constFirst())).filePath(syncFolderName);
}

QString libraryFile()
{
    return QDir(syncFolder()).filePath(Store::syncedFileName);
}

QString backupFolder(const Store &store)
{
    // Beside the library the store uses, not in whichever client folder exists now: the one it
    // syncs through may be gone for a while, and another client's folder is not where this
    // library's copies belong.
    if (isSyncing(store))
        return QFileInfo(store.activeLocationURL()).dir().filePath(backupFolderName);
    return QDir(store.localSupportDirectory()).filePath(backupFolderName);
}

bool isSyncing(const Store &store)
{
    if (!store.isUsingConfiguredLocation())
        return false;
    // Decided by the configured path alone: whether its client folder still exists says whether
    // the library is available, not whether the user syncs. Taking the first folder that exists
    // made a vanished sync folder read as "this computer" and locked the switch that stops it.
    const QString active = QDir::cleanPath(QFileInfo(store.activeLocationURL()).absoluteFilePath());
    for (const QString &client : syncClientFolders()) {
        const QString candidate = QDir(QDir(client).filePath(syncFolderName)).filePath(Store::syncedFileName);
        if (active == QDir::cleanPath(QFileInfo(candidate).absoluteFilePath()))
            return true;
    }
    return false;
}

Store::RelocationResult enableSync(Store &store)
{
    if (!isAvailable()) {
        return {false, std::nullopt,
                StoreMessages::text(QStringLiteral("store.sync.noClientFolder")),
                store.activeLocationURL()};
    }
    PrivateFiles::makeFolder(syncFolder());
    if (QFileInfo::exists(libraryFile()))
        return store.linkToSnippets(libraryFile());
    return store.saveSnippetsAs(syncFolder());
}

std::optional<QString> backUpIfDue(Store &store, const QDateTime &now)
{
    const std::optional<QString> folder = dueBackupFolder(store, now);
    if (!folder)
        return std::nullopt;
    return store.writeDatedBackup(*folder, DatedBackups::keepCount, now);
}

bool backUpInBackgroundIfDue(Store &store, const QDateTime &now)
{
    // Whether today's backup is there is asked on the save queue too: the folder is beside the
    // library, possibly in a slow sync folder.
    return backsUpDaily(store)
        && store.writeDatedBackupInBackground(backupFolder(store), DatedBackups::keepCount, now, nullptr,
                                              Store::TodaysBackup::kept);
}

} // namespace SyncFolderLibrary
