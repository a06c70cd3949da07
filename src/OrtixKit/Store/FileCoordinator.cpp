#include "Store/FileCoordinator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Saves take milliseconds; a holder that keeps the lock longer than this is stuck, and a clear
// failure beats a program that hangs at start-up or on quit.
constexpr int lockWaitMilliseconds = 5000;
constexpr int lockRetryMilliseconds = 5;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

FileCoordinator::FileCoordinator(const QString &filePath, Access access)
{
    const QString lockPath = lockFilePath(filePath);
    const QByteArray encoded = QFile::encodeName(lockPath);
    m_descriptor = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_descriptor < 0 && access == Access::reading) {
        // A library in a folder we may not write to (a read-only mount, another user's folder)
        // can have no lock file, and no writer of ours can replace a file there either: reading
        // goes ahead unlocked rather than not at all.
        const int openError = errno;
        m_descriptor = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        if (m_descriptor < 0) {
            m_held = openError == EACCES || openError == EROFS || openError == EPERM;
            if (!m_held)
                m_error = QStringLiteral("Could not read %1: %2")
                              .arg(QDir::toNativeSeparators(filePath), systemError(openError));
            return;
        }
    }
    if (m_descriptor < 0) {
        // Where the folder refuses the lock file it refuses the library too: say so plainly.
        const int openError = errno;
        m_error = openError == EACCES || openError == EROFS || openError == EPERM
            ? QStringLiteral("Could not write %1: %2")
                  .arg(QDir::toNativeSeparators(filePath), systemError(openError))
            : QStringLiteral("Could not write %1: its lock file %2 cannot be opened (%3)")
                  .arg(QDir::toNativeSeparators(filePath), QDir::toNativeSeparators(lockPath),
                       systemError(openError));
        return;
    }
    const int operation = (access == Access::reading ? LOCK_SH : LOCK_EX) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    while (::flock(m_descriptor, operation) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waited.elapsed() > lockWaitMilliseconds) {
            m_error = QStringLiteral("Could not %1 %2: %3")
                          .arg(access == Access::reading ? QStringLiteral("read")
                                                         : QStringLiteral("write"),
                               QDir::toNativeSeparators(filePath),
                               errno == EWOULDBLOCK
                                   ? QStringLiteral("another program keeps the library locked")
                                   : systemError(errno));
            return;
        }
        QThread::msleep(lockRetryMilliseconds);
    }
    m_held = true;
}

FileCoordinator::~FileCoordinator()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);   // closing the descriptor releases the lock
}

QString FileCoordinator::lockFilePath(const QString &filePath)
{
    const QFileInfo info(filePath);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

std::optional<QByteArray> FileCoordinator::read(const QString &filePath, QString *error)
{
    const auto failed = [error](const QString &message) -> std::optional<QByteArray> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const FileCoordinator coordinator(filePath, Access::reading);
    if (!coordinator.isHeld())
        return failed(coordinator.errorString());
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Could not read %1: %2")
                          .arg(QDir::toNativeSeparators(filePath), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(QStringLiteral("Could not read %1: %2")
                          .arg(QDir::toNativeSeparators(filePath), file.errorString()));
    return bytes;
}
