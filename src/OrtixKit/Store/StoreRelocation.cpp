#include "Store/Store.h"

#include "Model/JsonEncodeError.h"
#include "Store/PrivateFiles.h"
#include "Store/StoreMessages.h"

#include <QDir>
#include <QFileInfo>

// Switching the library file: saving it into another folder, connecting an existing library
// file, and coming back to the local one. Every failure after a switch switches back, so a
// failed operation leaves the store where it was; and none of them writes the empty library that
// stands in for an unreadable or missing one over a real file.

namespace {

const QString localFileName = QStringLiteral("store.json");

Store::RelocationResult failure(const QString &message, const std::optional<QString> &backup,
                                const QString &activeLocation)
{
    return {false, backup, message, activeLocation};
}

} // namespace

std::optional<QString> Store::standInRefusal(const QString &operation) const
{
    if (isReadOnlyUntilRecovered())
        return StoreMessages::text(QStringLiteral("store.unreadable.") + operation);
    if (m_isLibraryUnavailable)
        return StoreMessages::text(QStringLiteral("store.unavailable.") + operation);
    return std::nullopt;
}

Store::RelocationLoad Store::relocate(const Location &location)
{
    cancelPendingSave();
    // A write already running targets the old file; let it finish before the file changes. A
    // backup owed to the old library's folder is not this library's to write: a local library's
    // copies never go into the sync folder it left.
    m_saveQueue->sync([this] { m_owedBackup.reset(); });
    if (m_watcher)
        m_watcher->stop();
    m_fileURL = location.fileURL;
    m_expectsExistingLibrary = location.expectsExistingLibrary;
    setLibraryFolder(std::nullopt);
    const Loaded loaded = loadFrom(location);
    applyLoaded(loaded);
    startWatching();

    if (loaded.loadFailure)
        return RelocationLoad::LoadFailed{loaded.loadFailure->message};
    if (loaded.unavailable)
        return RelocationLoad::Unavailable{};
    if (loaded.blocked)
        return RelocationLoad::Blocked{*loaded.blocked};
    return RelocationLoad::Clean{};
}

Store::RelocationResult Store::saveSnippetsAs(const QString &directory)
{
    if (const auto refusal = standInRefusal(QStringLiteral("saveElsewhere")))
        return failure(*refusal, std::nullopt, m_fileURL);

    const QString target = QDir(directory).filePath(syncedFileName);
    std::optional<QString> backup;
    if (QFileInfo::exists(target)) {
        const std::optional<QByteArray> existing = coordinatedRead(target);
        if (!existing) {
            return failure(StoreMessages::text(QStringLiteral("store.saveAs.targetUnreadable")),
                           std::nullopt, m_fileURL);
        }
        if (!existing->isEmpty()) {
            backup = writeBackup(*existing, m_localSupportDirectory, QStringLiteral("pre-save-as"));
            if (!backup || !QFileInfo::exists(*backup)) {
                return failure(StoreMessages::text(QStringLiteral("store.saveAs.targetNotBackedUp")),
                               std::nullopt, m_fileURL);
            }
        }
    }

    QByteArray data;
    try {
        data = snapshotFromAnyThread().encode();
    } catch (const JsonEncodeError &) {
        return failure(StoreMessages::text(QStringLiteral("store.encodeFailed")), backup, m_fileURL);
    }
    QString error;
    if (!PrivateFiles::makeFolder(directory, &error) || !PrivateFiles::writeAtomically(target, data, &error))
        return failure(error, backup, m_fileURL);

    const Location previous{m_fileURL, m_expectsExistingLibrary};
    if (!relocate(Location{target, true}).is<RelocationLoad::Clean>()) {
        relocate(previous);
        return failure(StoreMessages::text(QStringLiteral("store.saveAs.notReadBack")),
                       backup, m_fileURL);
    }
    m_deviceDefaults.set(DeviceStateKey::storeLocationPath, target);
    m_deviceDefaults.sync();
    return {true, backup, std::nullopt, m_fileURL};
}

Store::RelocationResult Store::linkToSnippets(const QString &fileURL)
{
    const Location previous{m_fileURL, m_expectsExistingLibrary};
    // Once the file's content replaces it, this copy is the only one of the library in memory.
    const std::optional<QString> backup = exportCurrentLibrary(QStringLiteral("local-before-link"));
    if (!backup) {
        return failure(StoreMessages::text(QStringLiteral("store.link.notBackedUp")),
                       std::nullopt, m_fileURL);
    }

    const RelocationLoad load = relocate(Location{fileURL, true});
    std::optional<QString> message;
    if (const auto *failed = load.as<RelocationLoad::LoadFailed>()) {
        message = failed->message;
    } else if (const auto *blocked = load.as<RelocationLoad::Blocked>()) {
        message = blocked->outcome.is<SaveOutcome::BlockedByNewerSchema>()
            ? StoreMessages::text(QStringLiteral("store.link.newer"))
            : StoreMessages::text(QStringLiteral("store.link.unreadable"));
    } else if (load.is<RelocationLoad::Unavailable>()) {
        message = StoreMessages::text(QStringLiteral("store.link.unavailable"));
    }
    if (message) {
        relocate(previous);
        return failure(*message, backup, m_fileURL);
    }
    m_deviceDefaults.set(DeviceStateKey::storeLocationPath, fileURL);
    m_deviceDefaults.sync();
    return {true, backup,
            StoreMessages::text(QStringLiteral("store.link.done"), {QFileInfo(*backup).fileName()}),
            m_fileURL};
}

Store::RelocationResult Store::stopSyncing()
{
    const QString local = QDir(m_localSupportDirectory).filePath(localFileName);
    // Stopping must work while the sync folder is away, or the user could never leave it. When
    // nothing of the synced library was ever read here, what is on screen is the empty stand-in:
    // it is written nowhere, and this machine's own library is taken up as it is. A library read
    // before its folder went is written to this machine below like any other, since it may be
    // the only copy left.
    if (m_isLibraryUnavailable && !isReadOnlyUntilRecovered() && savedDigest().is<FileDigest::Absent>()) {
        cancelPendingSave();
        relocate(Location{local, false});
        m_deviceDefaults.remove(DeviceStateKey::storeLocationPath);
        m_deviceDefaults.sync();
        return {true, std::nullopt, std::nullopt, m_fileURL};
    }
    if (isReadOnlyUntilRecovered())
        return failure(StoreMessages::text(QStringLiteral("store.unreadable.stopSync")), std::nullopt, m_fileURL);
    std::optional<QString> backup;
    if (QFileInfo::exists(local)) {
        // The local library is older than the synced one, but it is still someone's work: it is
        // overwritten only once it has a copy.
        const std::optional<QByteArray> existing = coordinatedRead(local);
        if (existing && !existing->isEmpty())
            backup = writeBackup(*existing, m_localSupportDirectory, QStringLiteral("pre-stop-sync"));
        if (!existing || (!existing->isEmpty() && !backup)) {
            return failure(StoreMessages::text(QStringLiteral("store.stopSync.notBackedUp")), std::nullopt,
                           m_fileURL);
        }
    }

    QByteArray data;
    try {
        data = snapshotFromAnyThread().encode();
    } catch (const JsonEncodeError &) {
        return failure(StoreMessages::text(QStringLiteral("store.encodeFailed")), backup, m_fileURL);
    }
    QString error;
    if (!PrivateFiles::makeFolder(QFileInfo(local).path(), &error) || !PrivateFiles::writeAtomically(local, data, &error))
        return failure(error, backup, m_fileURL);

    const std::optional<QByteArray> readBack = coordinatedRead(local);
    if (!readBack || readBack->isEmpty())
        return failure(StoreMessages::text(QStringLiteral("store.stopSync.notReadBack")), backup, m_fileURL);

    const Location previous{m_fileURL, m_expectsExistingLibrary};
    if (!relocate(Location{local, false}).is<RelocationLoad::Clean>()) {
        relocate(previous);
        return failure(StoreMessages::text(QStringLiteral("store.stopSync.notAdopted")), backup, m_fileURL);
    }
    m_deviceDefaults.remove(DeviceStateKey::storeLocationPath);
    m_deviceDefaults.sync();
    return {true, backup, std::nullopt, m_fileURL};
}
