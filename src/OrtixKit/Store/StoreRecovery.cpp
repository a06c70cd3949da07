#include "Store/Store.h"

#include "Model/JsonDecodeError.h"
#include "Model/JsonEncodeError.h"
#include "Store/ConflictCopies.h"
#include "Store/FileSwap.h"
#include "Store/PrivateFiles.h"
#include "Store/StoreMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The ways out of a remote change (take theirs, keep mine, keep both) and out of a load failure
// (retry, start afresh). Before each destructive step the side that loses goes into a copy, and a
// step whose copy could not be written does not happen.

namespace {

const QString safetyCopyPrefix = QStringLiteral("ortix-backup-");
const QString mineCopyPrefix = QStringLiteral("Ortix-mine-");
const QString copyTimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss-zzz");

QString copyTimeStamp()
{
    return QDateTime::currentDateTime().toString(copyTimeFormat);
}

} // namespace

// ---- Copies ---------------------------------------------------------------------------------

std::optional<QString> Store::writeBackup(const QByteArray &data, const QString &folder,
                                          const QString &tag, QString *error)
{
    const QString path = QDir(folder).filePath(safetyCopyPrefix + tag + QLatin1Char('-')
                                               + copyTimeStamp() + QStringLiteral(".json"));
    QString reason;
    if (!PrivateFiles::makeFolder(folder, &reason)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    if (!PrivateFiles::writeAtomically(path, data, &reason)) {
        if (error)
            *error = StoreMessages::text(QStringLiteral("store.file.cannotWrite"),
                                         {QDir::toNativeSeparators(path), reason});
        return std::nullopt;
    }
    return path;
}

std::optional<QString> Store::exportCurrentLibrary(const QString &tag, const QString &folder, QString *error)
{
    const QString into = folder.isEmpty() ? m_localSupportDirectory : folder;
    if (const std::optional<QString> refusal = libraryFolderRefusal(into)) {
        if (error)
            *error = *refusal;
        return std::nullopt;
    }
    try {
        return writeBackup(snapshotFromAnyThread().encode(), into, tag, error);
    } catch (const JsonEncodeError &encodeError) {
        if (error)
            *error = StoreMessages::text(QStringLiteral("store.save.cannotEncode"), {encodeError.message()});
        return std::nullopt;
    }
}

std::optional<QString> Store::writeCurrentToSibling()
{
    QByteArray data;
    try {
        data = snapshotFromAnyThread().encode();
    } catch (const JsonEncodeError &) {
        return std::nullopt;
    }
    const QString path = QFileInfo(m_fileURL).dir().filePath(mineCopyPrefix + copyTimeStamp()
                                                             + QStringLiteral(".json"));
    if (!PrivateFiles::writeAtomically(path, data))
        return std::nullopt;
    return path;
}

Store::SaveOutcome Store::forceWriteCurrent(const std::optional<FileDigest> &over)
{
    const StoreData document = snapshotFromAnyThread();
    cancelPendingSave();
    SaveOutcome outcome = SaveOutcome::Saved{};
    m_saveQueue->sync([&] { outcome = write(document, true, over); });
    publishSaveBlock();
    // The block is lifted only when the library really is on disk; a failed or refused write
    // leaves the library as protected as it was.
    if (outcome.didSave()) {
        setSavesBlocked(std::nullopt);
        saveAttemptEnded(std::nullopt);
    }
    return outcome;
}

// ---- Remote-change resolutions --------------------------------------------------------------

Store::ConflictResolution Store::resolveByTakingRemote()
{
    const std::optional<QString> backup = exportCurrentLibrary(QStringLiteral("local-edits"));
    if (!backup)
        return {std::nullopt,
                SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.resolution.editsNotCopied"))}};
    // Applying the file lifts the block and clears the remote change; a file that cannot be read
    // leaves both, and the edits on screen, as they were.
    return {backup, reloadFromDisk(true)};
}

Store::ConflictResolution Store::resolveByKeepingLocal()
{
    // Said before anything is copied: the write below would only find the folder gone.
    if (const std::optional<QString> refusal = libraryFolderRefusal(m_fileURL))
        return {std::nullopt, SaveOutcome::Failed{*refusal}};
    std::optional<QString> backup;
    std::optional<FileDigest> copied;
    if (QFileInfo::exists(m_fileURL)) {
        // A missing or unreadable file has nothing to keep; a readable one is overwritten only
        // once its copy exists, and only that version of it: one written after the copy is kept.
        if (const std::optional<QByteArray> remote = coordinatedRead(m_fileURL)) {
            copied = FileDigest::Sha{sha256(*remote)};
            backup = writeBackup(*remote, m_localSupportDirectory, QStringLiteral("remote-version"));
            if (!backup)
                return {std::nullopt,
                        SaveOutcome::Failed{
                            StoreMessages::text(QStringLiteral("store.resolution.remoteNotCopied"))}};
        }
    }
    const SaveOutcome outcome = forceWriteCurrent(copied);
    if (outcome.didSave())
        clearRemoteChange();
    return {backup, outcome};
}

Store::ConflictResolution Store::resolveByKeepingBoth()
{
    // A bare mount point where the library's volume was would hide the copy once it is back.
    if (const std::optional<QString> refusal = libraryFolderRefusal(m_fileURL))
        return {std::nullopt, SaveOutcome::Failed{*refusal}};
    const std::optional<QString> mine = writeCurrentToSibling();
    if (!mine)
        return {std::nullopt,
                SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.resolution.mineNotCopied"))}};
    return {mine, reloadFromDisk(true)};
}

// ---- Conflict versions ----------------------------------------------------------------------

QList<Store::ConflictVersion> Store::unresolvedConflicts() const
{
    QList<ConflictVersion> versions;
    const QStringList copies = ConflictCopies::of(m_fileURL);
    for (const QString &copy : copies) {
        const QDateTime modified = QFileInfo(copy).lastModified();
        versions.append(ConflictVersion(copy, modified.isValid() ? std::optional(modified)
                                                                 : std::nullopt));
    }
    return versions;
}

Store::SaveOutcome Store::importConflictVersion(const QString &url)
{
    QFile file(url);
    std::optional<StoreData> document;
    if (file.open(QIODevice::ReadOnly)) {
        try {
            document = StoreData::decode(file.readAll());
        } catch (const JsonDecodeError &) {
        }
    }
    if (!document)
        return SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.conflictVersion.unreadable"))};
    if (isReadOnlyUntilRecovered())
        return SaveOutcome::BlockedByLoadFailure{};
    // Merging into a library that cannot be saved would change the screen but never the disk.
    if (const std::optional<SaveOutcome> blocked = savesBlocked())
        return *blocked;
    // Merging changes groups of the library for good; like a restore, it goes ahead only once
    // the library as it was is in a safety copy.
    if (!exportCurrentLibrary(QStringLiteral("pre-conflict-import")))
        return SaveOutcome::Failed{QStringLiteral(
            "The library could not be copied to a safety copy, so the conflict version was not "
            "loaded.")};
    mergeImported(document->groups);
    return saveNow();
}

// ---- Recovery from a load failure -----------------------------------------------------------

bool Store::retryLoadingStore()
{
    const std::optional<QByteArray> bytes = coordinatedRead(m_fileURL);
    if (!bytes)
        return false;
    StoreData document;
    try {
        document = StoreData::decode(*bytes);
    } catch (const JsonDecodeError &) {
        return false;
    }
    if (document.version > StoreData::currentVersion)
        return false;
    renewDuplicateIDs(document.groups);

    m_loadFailure.reset();
    Q_EMIT loadFailureChanged(m_loadFailure);
    m_isLibraryUnavailable = false;
    Q_EMIT isLibraryUnavailableChanged(m_isLibraryUnavailable);
    clearRemoteChange();
    setSavedDigest(FileDigest::Sha{sha256(*bytes)});
    setLastKnownContent(contentOf(document.groups, document.settings));
    setSavesBlocked(std::nullopt);
    AppSettings settings = document.settings;
    settings.expansionEnabled = m_settings.expansionEnabled;
    setSettings(settings);
    // Not applied as outside state: the library is written back in this program's encoding.
    setGroups(document.groups);
    return true;
}

bool Store::startFreshDiscardingUnreadableStore()
{
    if (!m_loadFailure)
        return false;
    // A folder, a pipe or a device where the library file should be is not replaced: no file
    // could be saved there, and the empty library would look healthy while every save failed.
    const QString target = FileSwap::resolvedPath(m_fileURL);
    if (QFileInfo::exists(target) && !QFileInfo(target).isFile())
        return false;
    // The unreadable file is what the save below replaces, not a remote change. Its bytes are
    // replaced only once a copy of them exists: the copy at load may have failed (a full disk), and
    // every save until then makes it first or fails.
    const FileDigest unreadable = FileDigest::ofFile(m_fileURL);
    {
        std::lock_guard lock(m_unreadableToReplaceLock);
        m_unreadableToReplace = unreadable;
    }
    m_loadFailure.reset();
    Q_EMIT loadFailureChanged(m_loadFailure);
    setSavedDigest(unreadable);
    setLastKnownContent(contentOf({}, m_settings));
    setSavesBlocked(std::nullopt);
    setGroups({});
    saveNow();
    return true;
}
