#include "Store/FileCoordinator.h"

#include "Store/StoreMessages.h"
#include "Support/LargeBuffer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

QString tooLarge(const QString &shownPath)
{
    return StoreMessages::text(QStringLiteral("store.file.tooLarge"),
                               {shownPath, FileCoordinator::maximumFileSize / (1024 * 1024)});
}

QString cannot(const char *key, const QString &shownPath, const QString &reason)
{
    return StoreMessages::text(QString::fromLatin1(key), {shownPath, reason});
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
                m_error = cannot("store.file.cannotRead", QDir::toNativeSeparators(filePath),
                                 systemError(openError));
            return;
        }
    }
    if (m_descriptor < 0) {
        // Where the folder refuses the lock file it refuses the library too: say so plainly.
        const int openError = errno;
        m_error = openError == EACCES || openError == EROFS || openError == EPERM
            ? cannot("store.file.cannotWrite", QDir::toNativeSeparators(filePath), systemError(openError))
            : StoreMessages::text(QStringLiteral("store.file.lockFileUnavailable"),
                                  {QDir::toNativeSeparators(filePath),
                                   QDir::toNativeSeparators(lockPath), systemError(openError)});
        return;
    }
    const int operation = (access == Access::reading ? LOCK_SH : LOCK_EX) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    while (::flock(m_descriptor, operation) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waited.elapsed() > lockWaitMilliseconds) {
            const bool reading = access == Access::reading;
            const QString shown = QDir::toNativeSeparators(filePath);
            m_error = errno == EWOULDBLOCK
                ? StoreMessages::text(reading ? QStringLiteral("store.file.lockedForReading")
                                              : QStringLiteral("store.file.lockedForWriting"),
                                      {shown})
                : cannot(reading ? "store.file.cannotRead" : "store.file.cannotWrite", shown,
                         systemError(errno));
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

namespace {

// Whether the lock is held; `error` says why when it is not.
bool heldOrSaid(const FileCoordinator &coordinator, QString *error)
{
    if (!coordinator.isHeld() && error)
        *error = coordinator.errorString();
    return coordinator.isHeld();
}

} // namespace

std::optional<QByteArray> FileCoordinator::read(const QString &filePath, QString *error)
{
    const FileCoordinator coordinator(filePath, Access::reading);
    if (!heldOrSaid(coordinator, error))
        return std::nullopt;
    return readWithoutLock(filePath, error);
}

namespace {

// The library file opened for reading, once it proved a regular file of at most the largest
// size; -1 with `error` set otherwise.
int openRegularFile(const QString &filePath, qint64 *size, QString *error)
{
    const QString shown = QDir::toNativeSeparators(filePath);
    const auto failed = [error](const QString &message) {
        if (error)
            *error = message;
        return -1;
    };
    const auto refusal = [&](const struct stat &status) -> std::optional<QString> {
        if (!S_ISREG(status.st_mode))
            return StoreMessages::text(S_ISDIR(status.st_mode) ? QStringLiteral("store.file.isFolder")
                                                               : QStringLiteral("store.file.isSpecial"),
                                       {shown});
        if (status.st_size > FileCoordinator::maximumFileSize)
            return tooLarge(shown);
        return std::nullopt;
    };

    const QByteArray encoded = QFile::encodeName(filePath);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0)
        return failed(cannot("store.file.cannotRead", shown, systemError(errno)));
    if (const std::optional<QString> refused = refusal(status))
        return failed(*refused);
    // Without blocking, in case a pipe took the file's place since the look above; the look is
    // then repeated on what was really opened.
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return failed(cannot("store.file.cannotRead", shown, systemError(errno)));
    std::optional<QString> refused;
    if (::fstat(descriptor, &status) != 0)
        refused = cannot("store.file.cannotRead", shown, systemError(errno));
    else
        refused = refusal(status);
    if (refused) {
        ::close(descriptor);
        return failed(*refused);
    }
    *size = qint64(status.st_size);
    return descriptor;
}

} // namespace

std::optional<FileCoordinator::Contents> FileCoordinator::readMapped(const QString &filePath, QString *error)
{
    const FileCoordinator coordinator(filePath, Access::reading);
    if (!heldOrSaid(coordinator, error))
        return std::nullopt;
    qint64 size = 0;
    const int descriptor = openRegularFile(filePath, &size, error);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<MappedFile> mapped = MappedFile::map(descriptor, qsizetype(size));
    ::close(descriptor);
    if (mapped)
        return Contents{std::move(mapped), QByteArray()};
    // An empty file, or one the system cannot map.
    std::optional<QByteArray> bytes = readWithoutLock(filePath, error);
    if (!bytes)
        return std::nullopt;
    return Contents{std::nullopt, std::move(*bytes)};
}

std::optional<QByteArray> FileCoordinator::readWithoutLock(const QString &filePath, QString *error)
{
    const QString shown = QDir::toNativeSeparators(filePath);
    const auto failed = [error](const QString &message) -> std::optional<QByteArray> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    qint64 size = 0;
    const int descriptor = openRegularFile(filePath, &size, error);
    if (descriptor < 0)
        return std::nullopt;
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });

    constexpr qsizetype chunk = 1 << 16;
    QByteArray bytes;
    // Room for the whole file and the last, empty read: the buffer is never copied to grow.
    LargeBuffer::reserve(bytes, qsizetype(size) + chunk);
    for (;;) {
        // A file that grows while it is read is read up to one byte past the limit, no further.
        if (bytes.size() > maximumFileSize)
            return failed(tooLarge(shown));
        const qsizetype offset = bytes.size();
        bytes.resize(offset + chunk);
        const ssize_t count = ::read(descriptor, bytes.data() + offset, size_t(chunk));
        if (count < 0) {
            if (errno == EINTR) {
                bytes.resize(offset);
                continue;
            }
            return failed(cannot("store.file.cannotRead", shown, systemError(errno)));
        }
        bytes.resize(offset + count);
        if (count == 0)
            return bytes;
    }
}

bool FileCoordinator::readPiecesWithoutLock(const QString &filePath,
                                            const std::function<void(const char *, qsizetype)> &consume,
                                            QString *error)
{
    const QString shown = QDir::toNativeSeparators(filePath);
    const auto failed = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    qint64 size = 0;
    const int descriptor = openRegularFile(filePath, &size, error);
    if (descriptor < 0)
        return false;
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });

    constexpr qsizetype chunk = 1 << 18;
    const std::unique_ptr<char[]> buffer(new char[chunk]);
    qint64 total = 0;
    for (;;) {
        if (total > maximumFileSize)
            return failed(tooLarge(shown));
        const ssize_t count = ::read(descriptor, buffer.get(), size_t(chunk));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failed(cannot("store.file.cannotRead", shown, systemError(errno)));
        }
        if (count == 0)
            return true;
        total += count;
        consume(buffer.get(), qsizetype(count));
    }
}
