#include "Store/PrivateFiles.h"

#include "Store/FileSwap.h"
#include "Store/StoreMessages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

// The error of the last failed call, in the system's words ("No space left on device"): Qt's own
// error string of a failed flush can be "Unknown error".
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Sends what `file` buffered to the disk and waits until it is there. QSaveFile::commit() alone
// is not enough: in Qt 6.4 it reports success after a flush that failed for want of space, and
// renames the short file over the target.
bool flushAndSync(QFileDevice &file, QString *error)
{
    if (!file.flush()) {
        if (error)
            *error = errno != 0 ? systemError() : file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        if (error)
            *error = systemError();
        return false;
    }
    return true;
}

} // namespace

bool makeFolder(const QString &path, QString *error)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString folder = absolute; !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && !QFileInfo(folder).isDir()) {
            if (error)
                *error = StoreMessages::text(QStringLiteral("store.folder.cannotCreate"), {folder});
            return false;
        }
    }
    if (!QFileInfo(absolute).isDir()) {
        if (error)
            *error = StoreMessages::text(QStringLiteral("store.folder.notAFolder"), {absolute});
        return false;
    }
    return true;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!existed)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = errno != 0 ? systemError() : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!flushAndSync(file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // QSaveFile renames into the folder of the file a link points to.
    if (!syncFolder(QFileInfo(FileSwap::resolvedPath(path)).absolutePath(), error))
        return false;
    return holdsExactly(path, bytes, error);
}

bool writeNewFile(const QString &to, const QByteArray &bytes, QString *error)
{
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        if (error)
            *error = target.errorString();
        return false;
    }
    // QFile::remove() keeps a file whose buffered bytes cannot be flushed on closing.
    const auto discard = [&target, &to] {
        target.close();
        QFile::remove(to);
    };
    errno = 0;
    if (target.write(bytes) != bytes.size()) {
        if (error)
            *error = errno != 0 ? systemError() : target.errorString();
        discard();
        return false;
    }
    if (!flushAndSync(target, error)) {
        discard();
        return false;
    }
    target.close();
    if (!syncFolder(QFileInfo(to).absolutePath(), error) || !holdsExactly(to, bytes, error)) {
        QFile::remove(to);
        return false;
    }
    return true;
}

bool syncFolder(const QString &folder, QString *error)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        if (error)
            *error = systemError();
        return false;
    }
    // Some file systems (a few network and FUSE ones) refuse to sync a folder at all: there is
    // nothing more this program can do for its entries.
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
    if (!synced && error)
        *error = systemError();
    ::close(descriptor);
    return synced;
}

bool holdsExactly(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (file.size() != bytes.size() || !digest.addData(&file) || file.error() != QFileDevice::NoError
        || digest.result() != expected) {
        if (error)
            *error = StoreMessages::text(QStringLiteral("store.copy.notWhole"), {path});
        return false;
    }
    return true;
}

} // namespace PrivateFiles

#include <QStandardPaths>

namespace PrivateFiles {

bool moveToTrash(const QString &path)
{
    // Qt 6.4 cannot make the home trash when the data home folder is missing, and then "moves"
    // the file into a "files" folder under the working directory and reports success. Making
    // sure the data home exists avoids that; a relative answer is still undone.
    makeFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString trashed;
    if (!QFile::moveToTrash(path, &trashed))
        return false;
    if (QDir::isRelativePath(trashed)) {
        QFile::rename(trashed, path);
        return false;
    }
    return true;
}

} // namespace PrivateFiles
