#include "Store/Store.h"

#include "Store/FileCoordinator.h"
#include "Model/JsonEncodeError.h"
#include "Store/PrivateFiles.h"
#include "Support/SystemLog.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace {

const QString saveFailureLogPrefix = QStringLiteral("Ortix: failed to save store: ");

// True when `bytes` is a library document that declares a schema newer than ours. Such a file
// may hold what this program cannot represent, so it is never overwritten, not even on request.
bool declaresNewerSchema(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue version = document.object().value(QStringLiteral("version"));
    return version.isDouble() && version.toDouble() > StoreData::currentVersion;
}

} // namespace

void Store::scheduleSave()
{
    // While the library is blocked no save is even scheduled, and a library just read from disk
    // is never written back.
    if (savesBlocked() || m_isApplyingExternalState)
        return;
    m_pendingSave = snapshot();
    m_saveTimer.start();
}

void Store::cancelPendingSave()
{
    m_saveTimer.stop();
    m_pendingSave.reset();
}

void Store::runDebouncedSave()
{
    if (!m_pendingSave)
        return;
    // The outcome is dropped: a failure has gone to the system log, a remote change is published.
    m_saveQueue->async([this, document = std::move(*m_pendingSave)] { write(document, false); });
    m_pendingSave.reset();
}

StoreData Store::snapshot() const
{
    StoreData document;
    document.version = StoreData::requiredVersion(m_groups);
    document.groups = m_groups;
    document.settings = m_settings;
    document.expansionCount = m_expansionCount;
    return document;
}

StoreData Store::snapshotFromAnyThread() const
{
    if (QThread::currentThread() == thread())
        return snapshot();
    StoreData document;
    QMetaObject::invokeMethod(
        const_cast<Store *>(this), [&] { document = snapshot(); }, Qt::BlockingQueuedConnection);
    return document;
}

Store::SaveOutcome Store::saveNow()
{
    Q_ASSERT(!m_saveQueue->isCurrent());
    if (const std::optional<SaveOutcome> blocked = savesBlocked())
        return *blocked;
    const StoreData document = snapshotFromAnyThread();
    if (QThread::currentThread() == thread())
        cancelPendingSave();
    else
        QMetaObject::invokeMethod(this, [this] { cancelPendingSave(); }, Qt::BlockingQueuedConnection);
    SaveOutcome outcome = SaveOutcome::Saved{};
    m_saveQueue->sync([&] { outcome = write(document, false); });
    if (QThread::currentThread() == thread()) {
        publishSaveBlock();
        if (outcome.is<SaveOutcome::BlockedByRemoteChange>() && !m_remoteChange)
            publishRemoteChange();
    }
    return outcome;
}

Store::SaveOutcome Store::saveAtQuit()
{
    const SaveOutcome outcome = saveNow();
    // Quitting with a block latched (or a failing disk) would otherwise drop every edit the disk
    // does not have: what was typed since the last save goes to a safety copy instead.
    if (!outcome.didSave() && hasUnsavedChanges())
        exportCurrentLibrary(QStringLiteral("unsaved-at-quit"));
    return outcome;
}

Store::SaveOutcome Store::write(const StoreData &document, bool force)
{
    const auto failed = [](const QString &message) -> SaveOutcome {
        SystemLog::write(saveFailureLogPrefix + message);
        return SaveOutcome::Failed{message};
    };

    if (!force) {
        if (const std::optional<SaveOutcome> blocked = savesBlocked())
            return *blocked;
    }
    QString error;
    if (!PrivateFiles::makeFolder(QFileInfo(m_fileURL).path(), &error))
        return failed(error);
    QByteArray bytes;
    try {
        bytes = document.encode();
    } catch (const JsonEncodeError &encodeError) {
        return failed(QStringLiteral("The library could not be encoded: %1").arg(encodeError.message()));
    }

    // The check and the replacement happen under one exclusive lock, so no coordinated writer
    // can come between them.
    const FileCoordinator coordinator(m_fileURL, FileCoordinator::Access::writing);
    if (!coordinator.isHeld())
        return failed(coordinator.errorString());
    if (!force) {
        if (FileDigest::ofFile(m_fileURL) != savedDigest()) {
            setSavesBlocked(SaveOutcome::BlockedByRemoteChange{});
            publishRemoteChange();
            return SaveOutcome::BlockedByRemoteChange{};
        }
    } else if (QFileInfo(m_fileURL).isFile()) {
        QFile current(m_fileURL);
        if (current.open(QIODevice::ReadOnly)) {
            const QByteArray onDisk = current.readAll();
            if (declaresNewerSchema(onDisk)) {
                setSavedDigest(FileDigest::Sha{sha256(onDisk)});
                setSavesBlocked(SaveOutcome::BlockedByNewerSchema{});
                return SaveOutcome::BlockedByNewerSchema{};
            }
        }
    }
    if (!PrivateFiles::writeAtomically(m_fileURL, bytes, &error))
        return failed(QStringLiteral("Could not write %1: %2").arg(m_fileURL, error));
    setSavedDigest(FileDigest::Sha{sha256(bytes)});
    setLastKnownContent(contentOf(document.groups, document.settings));
    return SaveOutcome::Saved{};
}
