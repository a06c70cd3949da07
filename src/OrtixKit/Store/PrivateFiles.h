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
// readers see the old content or the new, never a part. The folder must exist.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes `bytes` to the new file `to` (0600). Fails, touching nothing, when `to` exists already.
bool writeNewFile(const QString &to, const QByteArray &bytes, QString *error = nullptr);

} // namespace PrivateFiles

namespace PrivateFiles {

// Moves `path` to the user's trash (the freedesktop trash of its volume). False when it could
// not be moved; the file then stays where it was.
bool moveToTrash(const QString &path);

} // namespace PrivateFiles
