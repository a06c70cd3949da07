#include "Store/SaveProblem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool mentions(const QString &message, int code)
{
    return message.contains(QString::fromLocal8Bit(std::strerror(code)), Qt::CaseInsensitive);
}

// The folder the library lives in, or its nearest existing parent when it is missing.
QString nearestFolder(const QString &fileURL)
{
    QString folder = QFileInfo(fileURL).absolutePath();
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace

SaveProblem SaveProblem::of(const QString &fileURL, const QString &message)
{
    if (mentions(message, ENOSPC) || mentions(message, EDQUOT))
        return {Kind::diskFull, message};
    if (mentions(message, EROFS))
        return {Kind::readOnly, message};
    const QByteArray folder = QFile::encodeName(nearestFolder(fileURL));
    struct statvfs volume {};
    if (::statvfs(folder.constData(), &volume) == 0) {
        if (volume.f_flag & ST_RDONLY)
            return {Kind::readOnly, message};
        // Less room than the library takes now: the new version cannot fit either.
        const qint64 room = qint64(volume.f_bavail) * qint64(volume.f_frsize);
        if (room == 0 || room < QFileInfo(fileURL).size())
            return {Kind::diskFull, message};
    }
    if (::access(folder.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return {Kind::readOnly, message};
    if (mentions(message, EACCES) || mentions(message, EPERM))
        return {Kind::readOnly, message};
    return {Kind::other, message};
}
