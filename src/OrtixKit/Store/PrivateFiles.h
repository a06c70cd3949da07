#pragma once

#include <QByteArray>
#include <QString>

// Files that may hold snippets (the library, backups, safety copies, exports) or name the user's
// files (preferences, the log) are private to the user: folders we create are 0700 and files we
// create are 0600. A file that exists already keeps its permissions when it is replaced.
namespace PrivateFiles {

// Creates `path` with its missing parents; every folder this call creates is made 0700. True
// when the folder exists afterwards.
bool makeFolder(const QString &path, QString *error = nullptr);

// Replaces `path` with `bytes` atomically (a temporary file renamed over it after an fsync), so
// readers see the old content or the new, never a part. The folder must exist. True only once the
// bytes were flushed, synced, renamed into a synced folder and read back whole from `path`: a full disk fails here, leaving
// what was at `path` as it was, rather than putting an empty or cut file in its place.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes `bytes` to the new file `to` (0600). Fails, touching nothing, when `to` exists already;
// a file that could not be written, synced (with its folder) and read back whole is removed again.
bool writeNewFile(const QString &to, const QByteArray &bytes, QString *error = nullptr);

// Sends the entries of `folder` to the disk and waits until they are there. A file that was synced
// and then renamed into place (or created) is only sure to be found under its name after a power
// cut once its folder is synced too; until then the previous version can come back. A file system
// that cannot sync a folder counts as done.
bool syncFolder(const QString &folder, QString *error = nullptr);

// True when the file at `path` holds exactly `bytes` (the same size and SHA-256 digest), as read
// from the disk now; otherwise `error` says what is wrong with the copy.
bool holdsExactly(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace PrivateFiles

namespace PrivateFiles {

// Moves `path` to the user's trash (the freedesktop trash of its volume). False when it could
// not be moved; the file then stays where it was.
bool moveToTrash(const QString &path);

} // namespace PrivateFiles
