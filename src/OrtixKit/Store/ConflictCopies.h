#pragma once

#include <QString>
#include <QStringList>

// The conflict copies that file-sync clients leave beside a file both sides changed: the other
// side's version of the library, kept under a marked name until the user resolves it.
//   Syncthing:           "store.sync-conflict-20260314-082653-ABCDEF1.json"
//   Nextcloud, ownCloud: "store (conflicted copy 2026-03-14 082653).json"
//   Dropbox:             "store (Anna's conflicted copy 2026-03-14).json"
namespace ConflictCopies {

// True when `candidateName` is a sync client's conflict copy of the file named `libraryName`.
bool isConflictCopy(const QString &libraryName, const QString &candidateName);

// The paths of the conflict copies of `libraryPath` in its folder, sorted by name.
QStringList of(const QString &libraryPath);

} // namespace ConflictCopies
