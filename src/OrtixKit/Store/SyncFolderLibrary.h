#pragma once

#include "Store/Store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The synced side of the library. Sync between machines is a folder that an existing sync client
// keeps in step (Nextcloud, Dropbox, Syncthing's "Sync", OneDrive): the library lives there as
// "Ortix/Ortix-snippets.json", and every machine that turns sync on points its store at that
// file. The client carries the file; the store's watcher sees it replaced.
namespace SyncFolderLibrary {

// The sync clients' folders in the home folder, in the order they are preferred.
QStringList syncClientFolders();

// True when one of the sync clients' folders exists.
bool isAvailable();

// "Ortix" in the first sync client folder that exists (in the first candidate when none does).
QString syncFolder();

// The synced library file, "Ortix-snippets.json" in the sync folder.
QString libraryFile();

// Where dated backups of `store` go: "Backup" beside the synced library while the store syncs, else
// "Backup" in the store's local support folder, so a library the user keeps local never has
// copies placed in a folder that leaves the machine.
QString backupFolder(const Store &store);

// The store uses a synced library file: its configured path is "Ortix/Ortix-snippets.json" in one
// of the sync clients' folders, whether that folder is there now or not (paths compared after
// removing "." and "..").
bool isSyncing(const Store &store);

// Turns sync on: adopts the synced library when one exists (this machine's library going to a
// "local-before-link" safety copy), else makes this machine's library the synced one. Refused
// when no sync client folder exists, rather than making a folder that nothing syncs.
Store::RelocationResult enableSync(Store &store);

// Today's dated backup into backupFolder(store), unless daily backups are off, the library is
// unreadable or unavailable, or today's backup exists already. The new backup's path, or none.
std::optional<QString> backUpIfDue(Store &store, const QDateTime &now);
// backUpIfDue with the backup written on the store's save queue, for the main thread: true when
// one was due and is on its way.
bool backUpInBackgroundIfDue(Store &store, const QDateTime &now);

} // namespace SyncFolderLibrary
