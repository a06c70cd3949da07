#include "Store/FileSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace FileSwap {

namespace {

std::mutex hookLock;
std::function<void(const QString &)> hookBeforeSwap;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Errors that mean "this file system cannot do that", as opposed to a failure of this move.
bool isUnsupported(int code)
{
    return code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP;
}

} // namespace

QString resolvedPath(const QString &path)
{
    // Link by link rather than to the canonical path, which a link to a file not made yet has
    // none of: such a link still names where the user wants the file. QSaveFile follows links the
    // same way.
    constexpr int deepestChain = 40;
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink() && depth < deepestChain; ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

std::optional<QString> writeTemporary(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto failed = [error](const QString &message) -> std::optional<QString> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QFileInfo target(path);
    QTemporaryFile file(target.dir().filePath(QLatin1Char('.') + target.fileName()
                                              + QStringLiteral(".XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())   // created 0600
        return failed(file.errorString());
    const auto abandon = [&file](const QString &message) {
        const QString reason = message;
        file.remove();
        return reason;
    };
    // The replacement keeps the permissions of the file it replaces, but never fewer than the
    // owner's reading and writing: a library put in place over a file we could not read (mode
    // 000, started afresh) must be one this program can read back.
    if (target.exists()
        && !file.setPermissions(target.permissions() | QFile::ReadOwner | QFile::WriteOwner))
        return failed(abandon(file.errorString()));
    // Qt's own error string of a failed flush can be "Unknown error"; the system's says why.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failed(abandon(errno != 0 ? systemError(errno) : file.errorString()));
    if (::fsync(file.handle()) != 0)
        return failed(abandon(systemError(errno)));
    const QString written = file.fileName();
    file.close();
    return written;
}

Result swap(const QString &temporary, const QString &path, QString *error)
{
    {
        std::lock_guard lock(hookLock);
        if (hookBeforeSwap)
            hookBeforeSwap(path);
    }
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
    const auto failed = [error](int code) {
        if (error)
            *error = systemError(code);
        return Result::failed;
    };
    const auto renamePlainly = [&] {
        return ::rename(from.constData(), to.constData()) == 0 ? Result::renamed : failed(errno);
    };

    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return Result::exchanged;
    if (isUnsupported(errno))
        return renamePlainly();
    if (errno != ENOENT)
        return failed(errno);
    // Nothing to exchange with: the path is free, and must still be free when the file arrives.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Result::placed;
    if (errno == EEXIST)
        return Result::occupied;
    if (isUnsupported(errno))
        return renamePlainly();
    return failed(errno);
}

void setHookBeforeSwap(std::function<void(const QString &path)> hook)
{
    std::lock_guard lock(hookLock);
    hookBeforeSwap = std::move(hook);
}

} // namespace FileSwap
