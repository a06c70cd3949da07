#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Putting a new version of a file in place so that whatever was there comes out under the new
// version's old name, for a look before it goes. A plain rename over the file would drop, unseen,
// a version that a program not taking our lock (an editor, a sync client) put there after our last
// look; an exchange (`renameat2` with RENAME_EXCHANGE) hands that version back instead, so the
// caller can check it and put it back. Where the file system refuses an exchange, a plain rename
// is the fallback.
namespace FileSwap {

enum class Result {
    exchanged,   // the new version is in place; what was there is now at the temporary path
    placed,      // nothing was there; the new version is in place
    occupied,    // nothing was expected there, but something is: nothing was moved
    renamed,     // the file system cannot exchange: the new version was renamed over the old one
    failed,
};

// The file `path` stands for: the target of a symbolic link (followed through a chain of them,
// and whether or not the file is there yet), so a replacement keeps the link and writes where it
// points; else, and for a chain that never ends, `path` itself.
QString resolvedPath(const QString &path);

// Writes `bytes` to a new hidden file beside `path`, flushed to the disk, with the permissions of
// the file at `path` plus the owner's read and write (0600 when there is none). Its path, or none with `error` saying why.
std::optional<QString> writeTemporary(const QString &path, const QByteArray &bytes,
                                      QString *error = nullptr);

// Moves the regular file `temporary` to `path`. When something is at `path`, the two are
// exchanged; when nothing is, `temporary` is moved there only if nothing appears meanwhile.
Result swap(const QString &temporary, const QString &path, QString *error = nullptr);

// Tests only: called with `path` right before swap() moves anything, the moment an outside
// writer can still slip in between a caller's check of the file and the swap.
void setHookBeforeSwap(std::function<void(const QString &path)> hook);

} // namespace FileSwap
