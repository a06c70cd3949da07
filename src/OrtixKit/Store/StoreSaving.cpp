#include "Store/Store.h"

#include "Model/JsonEncodeError.h"
#include "Store/FileCoordinator.h"
#include "Store/FileSwap.h"
#include "Store/PrivateFiles.h"
#include "Store/SaveRetry.h"
#include "Store/StoreMessages.h"
#include "Support/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>

namespace {

const QString saveFailureLogPrefix = QStringLiteral("Ortix: failed to save store: ");
// A version of the library that an outside writer put in place during a save and that could not
// simply be put back: kept beside the library under this name.
const QString outsideWriteCopyPrefix = QStringLiteral("store-outside-write-");
const QString outsideWriteCopyTimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss-zzz");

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
    if (!m_pendingSave)
        m_pendingSince.start();
    m_pendingSave = snapshot();
    // Each edit moves the save to a debounce after it, but never past the longest delay after
    // the oldest edit it holds.
    const std::chrono::milliseconds left =
        saveMaximumDelay - std::chrono::milliseconds(m_pendingSince.elapsed());
    m_saveTimer.start(std::clamp(left, std::chrono::milliseconds(0), saveDebounce));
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
    // A failure has gone to the system log and comes back to be shown and tried again; a remote
    // change is published.
    m_saveQueue->async([this, document = std::move(*m_pendingSave)] {
        // Quitting saves the library as it is then, right after this: this older state need not
        // be written first.
        if (m_quitting)
            return;
        const SaveOutcome outcome = write(document, false);
        QMetaObject::invokeMethod(
            this, [this, problem = problemOf(outcome)] { saveAttemptEnded(problem); },
            Qt::QueuedConnection);
    });
    m_pendingSave.reset();
}

std::optional<SaveProblem> Store::problemOf(const SaveOutcome &outcome) const
{
    if (const auto *failed = outcome.as<SaveOutcome::Failed>())
        return SaveProblem::of(m_fileURL, failed->message);
    return std::nullopt;
}

void Store::saveAttemptEnded(const std::optional<SaveProblem> &problem)
{
    // A block (an outside change, a newer file) has banners and ways out of its own; retrying
    // could not lift it.
    if (problem) {
        // Only a folder that refused the write is watched: on a full disk every attempt changes
        // the folder itself.
        m_saveRetry->failed(problem->kind == SaveProblem::Kind::readOnly
                                ? QFileInfo(m_fileURL).absolutePath()
                                : QString());
    } else {
        m_saveRetry->stop();
    }
    if (m_saveProblem == problem)
        return;
    m_saveProblem = problem;
    Q_EMIT saveProblemChanged(m_saveProblem);
}

void Store::retrySave()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // An edit waiting for its debounce will try by itself.
    if (!m_saveProblem || m_pendingSave)
        return;
    m_pendingSave = snapshot();
    runDebouncedSave();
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
    return saveWithin(std::nullopt);
}

Store::SaveOutcome Store::saveWithin(std::optional<std::chrono::milliseconds> longest)
{
    Q_ASSERT(!m_saveQueue->isCurrent());
    if (const std::optional<SaveOutcome> blocked = savesBlocked())
        return *blocked;
    const StoreData document = snapshotFromAnyThread();
    if (QThread::currentThread() == thread())
        cancelPendingSave();
    else
        QMetaObject::invokeMethod(this, [this] { cancelPendingSave(); }, Qt::BlockingQueuedConnection);
    struct Written {
        SaveOutcome outcome;
        std::optional<SaveProblem> problem;
    };
    // Shared with the task: a wait that gives up leaves it to finish on its own.
    auto written = std::make_shared<std::promise<Written>>();
    std::future<Written> result = written->get_future();
    m_saveQueue->async([this, document, written] {
        const SaveOutcome outcome = write(document, false);
        written->set_value(Written{outcome, problemOf(outcome)});
    });
    if (longest && result.wait_for(*longest) == std::future_status::timeout) {
        const QString message = StoreMessages::text(QStringLiteral("store.file.tooSlow"), {m_fileURL});
        SystemLog::write(saveFailureLogPrefix + message);
        return SaveOutcome::Failed{message};
    }
    const auto [outcome, problem] = result.get();
    if (QThread::currentThread() == thread()) {
        publishSaveBlock();
        if (outcome.is<SaveOutcome::BlockedByRemoteChange>() && !m_remoteChange)
            publishRemoteChange();
        saveAttemptEnded(problem);
    } else {
        // A copy of its own: a lambda cannot capture a structured binding in every compiler we build with.
        QMetaObject::invokeMethod(
            this, [this, problem = problem] { saveAttemptEnded(problem); }, Qt::QueuedConnection);
    }
    return outcome;
}

Store::SaveOutcome Store::saveAtQuit(std::optional<UnsavedAtQuit> *unsaved)
{
    // Checks of outside changes still waiting on the save queue no longer matter.
    m_quitting = true;
    writePendingExpansionCount();
    // A library the disk already has is not written again: for a large one that is seconds of
    // writing, and in a sync folder an upload, at every quit. A debounced save still waiting, or
    // one on the queue that has not landed yet, leaves the content unlike the last written.
    if (!m_pendingSave && !hasUnsavedChanges())
        return savesBlocked().value_or(SaveOutcome::Saved{});
    // A folder that answers slowly (a sync folder on a poor network) must not hold quitting up:
    // after a while the edits go to the safety copy below, and the write goes on meanwhile.
    const SaveOutcome outcome = saveWithin(quitSaveWait);
    // Quitting with a block latched (or a failing disk) would otherwise drop every edit the disk
    // does not have: what was typed since the last save goes to a safety copy instead, in the
    // state folder when the support folder cannot take it (it is often on the same full disk as
    // the library, the state folder may not be).
    if (outcome.didSave() || !hasUnsavedChanges())
        return outcome;
    const QString tag = QStringLiteral("unsaved-at-quit");
    std::optional<QString> copy = exportCurrentLibrary(tag);
    if (!copy)
        copy = exportCurrentLibrary(tag, defaultStateDirectory());
    SystemLog::write(copy ? QStringLiteral("Ortix: the library could not be saved at quit; its unsaved "
                                           "edits were kept in %1").arg(*copy)
                          : QStringLiteral("Ortix: the library could not be saved at quit, and no "
                                           "copy of its unsaved edits could be written"));
    if (unsaved)
        *unsaved = UnsavedAtQuit{copy};
    return outcome;
}

bool Store::finishWritesWithin(std::chrono::milliseconds longest)
{
    Q_ASSERT(!m_saveQueue->isCurrent());
    // The queue runs its tasks in order: this one ends once every task before it has.
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> finished = reached->get_future();
    m_saveQueue->async([reached] { reached->set_value(); });
    return finished.wait_for(longest) == std::future_status::ready;
}

void Store::writePendingExpansionCount()
{
    if (!m_expansionCountWrite.isActive())
        return;
    m_expansionCountWrite.stop();
    m_deviceDefaults.set(DeviceStateKey::expansionCount, m_expansionCount);
    // A program that ends without waiting for a slow folder skips the preferences' own flush.
    m_deviceDefaults.sync();
}

Store::SaveOutcome Store::write(const StoreData &document, bool force,
                               const std::optional<FileDigest> &forcedOver)
{
    const auto failed = [](const QString &message) -> SaveOutcome {
        SystemLog::write(saveFailureLogPrefix + message);
        return SaveOutcome::Failed{message};
    };

    if (!force) {
        if (const std::optional<SaveOutcome> blocked = savesBlocked())
            return *blocked;
    }
    // The folder of a chosen or synced library that went away (a sync folder removed, a volume
    // unmounted) is not made again by a save: an empty folder of ours would pass for its return.
    // Nor is the library written into the bare folder an unmounted volume leaves: it would be
    // hidden there once the volume is back. Either is the library going away, whether or not the
    // watcher has said so yet.
    if (libraryFolderIsGone()) {
        QMetaObject::invokeMethod(
            this,
            [this, path = m_fileURL] {
                if (path == m_fileURL)
                    libraryWentAway(false);
            },
            Qt::QueuedConnection);
        return SaveOutcome::BlockedByUnavailableLibrary{};
    }
    QString error;
    if (!PrivateFiles::makeFolder(QFileInfo(m_fileURL).path(), &error))
        return failed(error);
    QByteArray bytes;
    try {
        bytes = document.encode();
    } catch (const JsonEncodeError &encodeError) {
        return failed(StoreMessages::text(QStringLiteral("store.save.cannotEncode"), {encodeError.message()}));
    }
    // The digest of what is written is taken meanwhile on another thread.
    std::future<QString> writtenDigest = digestAside(bytes);

    // The check and the replacement happen under one exclusive lock, so no coordinated writer
    // can come between them. Writers that take no lock (an editor, a sync client) still can: the
    // replacement is therefore an exchange, and what comes out of it is checked before it goes.
    const FileCoordinator coordinator(m_fileURL, FileCoordinator::Access::writing);
    if (!coordinator.isHeld())
        return failed(coordinator.errorString());
    const QString target = FileSwap::resolvedPath(m_fileURL);
    // A link at the library's path is the user's set-up: the library is written where it points.
    // Where it cannot be (a loop, a target whose folder is missing), the link stays as it is and
    // nothing is written beside it.
    if (const QFileInfo link(m_fileURL); link.isSymLink()
        && (QFileInfo(target).isSymLink() || !QFileInfo(QFileInfo(target).absolutePath()).isDir())) {
        return failed(StoreMessages::text(QStringLiteral("store.file.linkNotFollowed"),
                                          {QDir::toNativeSeparators(m_fileURL),
                                           QDir::toNativeSeparators(link.symLinkTarget())}));
    }
    FileDigest expected = savedDigest();
    if (!force) {
        if (FileDigest::ofFile(m_fileURL) != expected)
            return outsideWriteFound();
    }
    // A folder, a pipe or a device where the file should be is never swapped out of the way.
    if (QFileInfo::exists(target) && !QFileInfo(target).isFile())
        return failed(StoreMessages::text(QStringLiteral("store.file.notAFile"), {m_fileURL}));
    if (force) {
        // Forced over whatever is there now; only a newer schema is never overwritten.
        const std::optional<QByteArray> onDisk = FileCoordinator::readWithoutLock(target);
        if (onDisk && declaresNewerSchema(*onDisk)) {
            setSavedDigest(FileDigest::Sha{sha256(*onDisk)});
            setSavesBlocked(SaveOutcome::BlockedByNewerSchema{});
            return SaveOutcome::BlockedByNewerSchema{};
        }
        expected = onDisk ? FileDigest(FileDigest::Sha{sha256(*onDisk)}) : FileDigest::ofFile(target);
        if (forcedOver && expected != *forcedOver)
            return outsideWriteFound();
    }
    if (!copyUnreadableBeforeReplacing(target, expected, &error))
        return failed(StoreMessages::text(QStringLiteral("store.file.cannotWrite"), {m_fileURL, error}));
    const std::optional<QString> temporary = FileSwap::writeTemporary(target, bytes, &error);
    if (!temporary)
        return failed(StoreMessages::text(QStringLiteral("store.file.cannotWrite"), {m_fileURL, error}));
    const FileDigest written = FileDigest::Sha{writtenDigest.get()};
    switch (FileSwap::swap(*temporary, target, &error)) {
    case FileSwap::Result::exchanged:
        if (FileDigest::ofFile(*temporary) != expected) {
            putBackOutsideWrite(*temporary, target, written);
            return outsideWriteFound();
        }
        if (expected.is<FileDigest::Sha>()) {
            removeIfRegular(*temporary);
        } else {
            // The file being replaced could not be read (starting afresh over it): nobody can
            // tell what it held, so it is kept beside the library rather than deleted.
            const std::optional<QString> kept = freeUnreadableCopyPath(target);
            if (!kept || !QFile::rename(*temporary, *kept))
                SystemLog::write(saveFailureLogPrefix
                                 + QStringLiteral("the unreadable file it replaced was kept as %1")
                                       .arg(*temporary));
        }
        break;
    case FileSwap::Result::occupied:
        removeIfRegular(*temporary);
        return outsideWriteFound();
    case FileSwap::Result::placed:
    case FileSwap::Result::renamed:
        break;
    case FileSwap::Result::failed:
        removeIfRegular(*temporary);
        return failed(StoreMessages::text(QStringLiteral("store.file.cannotWrite"), {m_fileURL, error}));
    }
    // The new version is the file now, whatever comes next; it only counts as saved once the
    // rename reached the disk too, else a power cut can bring the old version back. Until then
    // the edits stay unsaved, and the retry writes them (over this same version) again.
    setSavedDigest(written);
    setLibraryFolder(FolderIdentity::of(QFileInfo(m_fileURL).absolutePath()));
    if (!PrivateFiles::syncFolder(QFileInfo(target).absolutePath(), &error))
        return failed(StoreMessages::text(QStringLiteral("store.file.cannotWrite"), {m_fileURL, error}));
    setLastKnownContent(contentOf(document.groups, document.settings));
    {
        std::lock_guard lock(m_unreadableToReplaceLock);
        m_unreadableToReplace.reset();
    }
    writeOwedBackup(document);
    return SaveOutcome::Saved{};
}

bool Store::copyUnreadableBeforeReplacing(const QString &target, const FileDigest &onDisk, QString *error)
{
    {
        std::lock_guard lock(m_unreadableToReplaceLock);
        if (m_unreadableToReplace != onDisk)
            return true;
    }
    // Bytes nobody may read cannot be copied; the exchange below keeps that file itself instead.
    if (!onDisk.is<FileDigest::Sha>())
        return true;
    const std::optional<QByteArray> bytes = FileCoordinator::readWithoutLock(target);
    if (!bytes) {
        if (error)
            *error = StoreMessages::text(QStringLiteral("store.copy.notWhole"), {target});
        return false;
    }
    const std::optional<QString> copy = backUpUnreadableFile(target, *bytes, error);
    if (copy)
        SystemLog::write(QStringLiteral("Ortix: the unreadable library was kept as %1 before it was replaced").arg(*copy));
    return copy.has_value();
}

Store::SaveOutcome Store::outsideWriteFound()
{
    setSavesBlocked(SaveOutcome::BlockedByRemoteChange{});
    publishRemoteChange();
    return SaveOutcome::BlockedByRemoteChange{};
}

void Store::putBackOutsideWrite(const QString &cameOut, const QString &target,
                                const FileDigest &written)
{
    // The outside version goes back where its writer put it, and this save comes out again.
    QString error;
    const FileSwap::Result back = FileSwap::swap(cameOut, target, &error);
    // Renamed or placed: the outside version is back at the path and nothing is left over.
    if (back == FileSwap::Result::renamed || back == FileSwap::Result::placed)
        return;
    if (back == FileSwap::Result::exchanged && FileDigest::ofFile(cameOut) == written) {
        removeIfRegular(cameOut);
        return;
    }
    // Yet another version came out, or the exchange back failed: whatever is at `cameOut` now is
    // someone's library, and it is kept beside the file rather than deleted.
    const QString kept = QFileInfo(target).dir().filePath(
        outsideWriteCopyPrefix + QDateTime::currentDateTime().toString(outsideWriteCopyTimeFormat)
        + QStringLiteral(".json"));
    SystemLog::write(saveFailureLogPrefix
                     + QStringLiteral("an outside version of %1 was kept as %2")
                           .arg(target, QFile::rename(cameOut, kept) ? kept : cameOut));
}

bool Store::libraryFolderIsGone() const
{
    if (!m_expectsExistingLibrary)
        return false;
    const QString folder = QFileInfo(m_fileURL).absolutePath();
    const std::optional<FolderIdentity> now = FolderIdentity::of(folder);
    if (!now)
        return true;
    if (QFileInfo::exists(m_fileURL))
        return false;
    std::lock_guard lock(m_libraryFolderLock);
    return m_libraryFolder && *m_libraryFolder != *now;
}

std::optional<QString> Store::libraryFolderRefusal(const QString &path) const
{
    const QString folder = QDir::cleanPath(QFileInfo(m_fileURL).absolutePath());
    const QString place = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (place != folder && !place.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    if (!libraryFolderIsGone())
        return std::nullopt;
    return StoreMessages::text(QStringLiteral("store.folder.away"), {QDir::toNativeSeparators(folder)});
}

void Store::removeIfRegular(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        QFile::remove(path);
}
