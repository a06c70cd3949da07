#include "Store/Store.h"

#include "Model/JsonDecodeError.h"
#include "Model/JsonEncodeError.h"
#include "Store/DatedBackups.h"
#include "Store/PrivateFiles.h"
#include "Store/StoreMessages.h"
#include "Support/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

// Dated backups, restore and export. A backup or an export is only ever of a library that was
// really read: the empty library standing in for an unreadable or missing file is never written
// out, where it could later be mistaken for the user's library.

QString Store::backupFileName(const QDateTime &date, const QTimeZone &zone)
{
    return DatedBackups::backupFileName(date, zone);
}

QList<QString> Store::datedBackups(const QString &folder)
{
    return DatedBackups::datedBackups(folder);
}

void Store::pruneDatedBackups(const QString &folder, int keep)
{
    DatedBackups::pruneDatedBackups(folder, keep);
}

std::optional<QDateTime> Store::lastBackupDate(const QString &folder)
{
    return DatedBackups::lastBackupDate(folder);
}

std::optional<QString> Store::writeDatedBackup(const QString &folder, int keep, const QDateTime &now,
                                               QString *refusal)
{
    std::optional<QString> reason = standInRefusal(QStringLiteral("backUp"));
    if (!reason)
        reason = libraryFolderRefusal(folder);
    if (reason) {
        if (refusal)
            *refusal = *reason;
        return std::nullopt;
    }
    return writeBackupOf(snapshotFromAnyThread(), folder, keep, now);
}

bool Store::writeDatedBackupInBackground(const QString &folder, int keep, const QDateTime &now,
                                         QString *refusal, TodaysBackup todays)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Only the stand-in is refused here: whether the library's folder is still there is a look at
    // a folder that may answer slowly, made on the queue when the backup is written.
    if (const auto reason = standInRefusal(QStringLiteral("backUp"))) {
        if (refusal)
            *refusal = *reason;
        return false;
    }
    // The snapshot shares the library's records, so taking it here costs next to nothing; the
    // queue runs after any save already waiting, and the store waits for it when it goes.
    m_saveQueue->async([this, document = snapshot(), folder, keep, now, todays] {
        if (todays == TodaysBackup::kept && QFileInfo::exists(QDir(folder).filePath(backupFileName(now))))
            return;
        if (writeBackupOf(document, folder, keep, now)) {
            m_owedBackup.reset();
            return;
        }
        SystemLog::write(QStringLiteral("Ortix: failed to write the daily backup into %1").arg(folder));
        // The daily check comes again only hours later; the saves come with every edit, and the
        // first that lands says the disk has room again.
        if (todays == TodaysBackup::kept)
            m_owedBackup = OwedBackup{folder, keep};
    });
    return true;
}

void Store::writeOwedBackup(const StoreData &document)
{
    Q_ASSERT(m_saveQueue->isCurrent());
    // Quitting waits for nothing it does not need; the backup is due again at the next start.
    if (!m_owedBackup || m_quitting)
        return;
    if (!document.settings.dailyBackup) {
        m_owedBackup.reset();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    if (QFileInfo::exists(QDir(m_owedBackup->folder).filePath(backupFileName(now)))
        || writeBackupOf(document, m_owedBackup->folder, m_owedBackup->keep, now))
        m_owedBackup.reset();
}


std::optional<QString> Store::writeBackupOf(const StoreData &document, const QString &folder, int keep,
                                            const QDateTime &now) const
{
    // Backups of a synced library live beside it: not in the bare folder its volume left.
    if (const std::optional<QString> refusal = libraryFolderRefusal(folder)) {
        SystemLog::write(QStringLiteral("Ortix: no backup was written: ") + *refusal);
        return std::nullopt;
    }
    QByteArray data;
    try {
        data = document.encode();
    } catch (const JsonEncodeError &) {
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(backupFileName(now));
    if (!PrivateFiles::makeFolder(folder))
        return std::nullopt;
    // The atomic replacement alone keeps a reader (a sync client uploading yesterday's run of the
    // same day) from seeing half a file; a lock file per day would pile up beside the backups.
    if (!PrivateFiles::writeAtomically(path, data))
        return std::nullopt;
    pruneDatedBackups(folder, keep);
    return path;
}

Store::SaveOutcome Store::restoreLibrary(const QString &fileURL)
{
    if (isReadOnlyUntilRecovered())
        return SaveOutcome::BlockedByLoadFailure{};
    // Restoring into a library that cannot be saved would change the screen and nothing else.
    if (const std::optional<SaveOutcome> blocked = savesBlocked())
        return *blocked;

    QString reason;
    const std::optional<StoreData> document = readLibraryDocument(fileURL, &reason);
    if (!document) {
        return SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.restore.unreadable"))
                                   + QLatin1Char(' ') + reason};
    }
    if (document->version > StoreData::currentVersion)
        return SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.restore.newer"))};
    QString error;
    if (!exportCurrentLibrary(QStringLiteral("pre-restore"), QString(), &error)) {
        // Why the copy failed (a full disk, a folder without write access) follows the refusal.
        return SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.restore.notBackedUp"))
                                   + QLatin1Char(' ') + error};
    }
    setGroups(document->groups);
    return saveNow();
}

bool Store::exportLibrary(const QString &fileURL, QString *message)
{
    if (const auto refusal = standInRefusal(QStringLiteral("export"))) {
        if (message)
            *message = *refusal;
        return false;
    }
    if (const std::optional<QString> refusal = libraryFolderRefusal(fileURL)) {
        if (message)
            *message = *refusal;
        return false;
    }
    QByteArray data;
    try {
        data = snapshotFromAnyThread().encode();
    } catch (const JsonEncodeError &) {
        if (message)
            *message = StoreMessages::text(QStringLiteral("store.encodeFailed"));
        return false;
    }
    return PrivateFiles::writeAtomically(fileURL, data, message);
}
