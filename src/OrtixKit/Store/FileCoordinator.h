#pragma once

#include "Store/MappedFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Coordinates the processes that read and write one library file. Several copies of the program
// (on one machine, or a test harness next to the program) may open the same library; every read
// holds a shared advisory lock and every check-then-replace holds an exclusive one, so no writer
// can come between a save's digest check and its atomic replacement of the file, and no reader
// sees a replacement half-way. The lock lives on a hidden sibling file, never on the library
// itself: an atomic replacement swaps the library's inode, and a lock on the old inode would
// guard nothing. A lock held by a process that dies is released by the kernel.
class FileCoordinator {
public:
    enum class Access { reading, writing };

    // Takes the lock for `filePath`, waiting a few seconds at most for another holder.
    FileCoordinator(const QString &filePath, Access access);
    ~FileCoordinator();
    FileCoordinator(const FileCoordinator &) = delete;
    FileCoordinator &operator=(const FileCoordinator &) = delete;

    // False when the lock could not be taken; `errorString()` then says why in one line.
    bool isHeld() const { return m_held; }
    QString errorString() const { return m_error; }

    // ".store.json.lock" beside "store.json".
    static QString lockFilePath(const QString &filePath);

    // The largest library file that is read: a library of a hundred thousand snippets is a few
    // tens of megabytes, and a file far beyond that is not one to load into memory.
    static constexpr qint64 maximumFileSize = qint64(256) * 1024 * 1024;

    // The whole file, read under a shared lock. Nothing when it cannot be read; `error` says why.
    static std::optional<QByteArray> read(const QString &filePath, QString *error = nullptr);

    // A file's bytes as a load reads them: mapped where it can be (see MappedFile), else read.
    struct Contents {
        std::optional<MappedFile> mapped;
        QByteArray read;
        const QByteArray &bytes() const { return mapped ? mapped->bytes() : read; }
        // Cut short by another program while mapped: bytes() are not the file's.
        bool wasCut() const { return mapped && mapped->wasCut(); }
    };
    // The whole file under a shared lock, as read() gives it and with its refusals, but mapped
    // rather than copied where the system allows: a large library loads without a copy of it in
    // fresh memory.
    static std::optional<Contents> readMapped(const QString &filePath, QString *error = nullptr);

    // The whole file, read without a lock. Only a regular file of at most maximumFileSize bytes
    // is read: a named pipe, a device, a socket or a folder at the path is refused without
    // waiting for it (it is opened without blocking) and without reading from it.
    static std::optional<QByteArray> readWithoutLock(const QString &filePath, QString *error = nullptr);

    // The same file as readWithoutLock, under the same refusals, handed to `consume` a piece at a
    // time rather than held whole: for taking a digest of a large library without a copy of it.
    // False when it cannot be read; `error` says why.
    static bool readPiecesWithoutLock(const QString &filePath,
                                      const std::function<void(const char *data, qsizetype size)> &consume,
                                      QString *error = nullptr);

private:
    int m_descriptor = -1;
    bool m_held = false;
    QString m_error;
};
