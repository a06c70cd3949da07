#include "Store/PrivateFiles.h"

#include "Store/StoreMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace PrivateFiles {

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
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeNewFile(const QString &to, const QByteArray &bytes, QString *error)
{
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        if (error)
            *error = target.errorString();
        return false;
    }
    if (target.write(bytes) != bytes.size() || !target.flush()) {
        if (error)
            *error = target.errorString();
        target.remove();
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
