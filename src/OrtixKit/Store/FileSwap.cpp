#include "Store/FileSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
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

// What the names of the temporary files of a save of the file named `fileName` begin with; six
// random letters or digits follow.
QString temporaryPrefix(const QString &fileName)
{
    return QLatin1Char('.') + fileName + QStringLiteral(".ortix-save-");
}

constexpr qsizetype temporaryRandomLength = 6;

bool isTemporaryName(const QString &name, const QString &prefix)
{
    if (name.size() != prefix.size() + temporaryRandomLength || !name.startsWith(prefix))
        return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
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
    QTemporaryFile file(target.dir().filePath(temporaryPrefix(target.fileName())
                                              + QString(temporaryRandomLength, u'X')));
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

QStringList temporariesOf(const QString &path)
{
    const QFileInfo target(path);
    const QString prefix = temporaryPrefix(target.fileName());
    const QDir folder = target.dir();
    QStringList found;
    const QStringList names = folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isTemporaryName(name, prefix))
            continue;
        const QString candidate = folder.filePath(name);
        const QByteArray native = QFile::encodeName(candidate);
        struct stat status {};
        if (::lstat(native.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
            && ::access(native.constData(), R_OK) == 0)
            found.append(candidate);
    }
    return found;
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
