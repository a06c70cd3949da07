#include "Store/Store.h"

#include "Store/StoreMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

// The library file can change without this process: a sync client delivers another machine's
// save, the user copies an older file over it, a backup tool restores it. The watcher only says
// that something changed; every decision is taken here, on the main thread, by digests. The file
// itself is only ever looked at on the save queue: in a slow sync folder each look can take
// seconds that the main thread (and the keys it handles) must not wait.

void Store::startWatching()
{
    m_watcher = m_watcherFactory ? m_watcherFactory(m_fileURL) : nullptr;
    if (!m_watcher)
        return;
    connect(m_watcher.get(), &StoreWatching::changed, this, &Store::externalChangeReported,
            Qt::QueuedConnection);
    // What changed between the read and the watch being in place is looked for once.
    connect(m_watcher.get(), &StoreWatching::watching, this, &Store::externalChangeReported,
            Qt::QueuedConnection);
    m_watcher->start();
}

namespace {

// What the file at `path` is now, as far as a stat tells: which file, how long, when last written.
QByteArray stampOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QByteArrayLiteral("absent");
    return QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino))
        + ':' + QByteArray::number(qint64(status.st_size)) + ':'
        + QByteArray::number(qint64(status.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(status.st_mtim.tv_nsec));
}

} // namespace

void Store::externalChangeReported()
{
    // An editor can write the file in several steps (two chunks, a truncation then the text), each
    // a report: the file is read only once it has been still for a moment, never half-written.
    // The check then reads the disk as it is, so one check serves every report before it.
    m_saveQueue->async([this, path = m_fileURL] {
        if (m_quitting)
            return;
        settleFrom(path, stampOf(path));
    });
}

void Store::settleFrom(const QString &path, const QByteArray &stamp)
{
    QMetaObject::invokeMethod(
        this,
        [this, path, stamp] {
            // A report about a file this store has left since is of no concern.
            if (path != m_fileURL)
                return;
            m_outsideChangeStamp = stamp;
            m_outsideChangeSettle.start();
        },
        Qt::QueuedConnection);
}

void Store::outsideChangeSettled()
{
    // While the library is unreadable, recovery goes through the load-failure banner.
    if (m_loadFailure)
        return;
    // The file is read only when there is nothing to hold against it: with unsaved edits an
    // outside change is shown, not loaded.
    const bool readsChange = !hasUnsavedChanges();
    // On the save queue, so a save under way finishes, and updates the saved digest, first.
    m_saveQueue->async([this, path = m_fileURL, expects = m_expectsExistingLibrary,
                        previous = m_outsideChangeStamp, readsChange] {
        if (m_quitting)
            return;
        const QByteArray stamp = stampOf(path);
        if (stamp != previous) {
            // Written again without a report reaching us yet: wait for it to be still.
            settleFrom(path, stamp);
            return;
        }
        OutsideCheck check{path, FileDigest::ofFile(path), savedDigest(), std::nullopt};
        if (readsChange && check.onDisk != check.saved)
            check.loaded = loadFrom(Location{path, expects});
        QMetaObject::invokeMethod(
            this, [this, check = std::move(check)] { externalChangeDetected(check); },
            Qt::QueuedConnection);
    });
}

void Store::externalChangeDetected(const OutsideCheck &check)
{
    if (m_loadFailure || check.fileURL != m_fileURL)
        return;
    const FileDigest &onDisk = check.onDisk;
    // A save that ended since the check is the file's version now.
    const FileDigest saved = savedDigest();
    if (saved != check.saved) {
        externalChangeReported();
        return;
    }
    if (m_isLibraryUnavailable) {
        // Still away: the watcher reports the folders above it too, to see it come back.
        if (onDisk.is<FileDigest::Absent>())
            return;
        const auto availableAgain = [this] {
            const std::optional<SaveOutcome> blocked = savesBlocked();
            if (blocked && blocked->is<SaveOutcome::BlockedByUnavailableLibrary>())
                setSavesBlocked(std::nullopt);
            m_isLibraryUnavailable = false;
            Q_EMIT isLibraryUnavailableChanged(m_isLibraryUnavailable);
        };
        // Back as it was: edits made meanwhile are saved now.
        if (onDisk == saved) {
            availableAgain();
            if (hasUnsavedChanges())
                scheduleSave();
            return;
        }
        // Back with another content: like any outside change, with the edits held against it.
        // Without edits the file is simply read below.
        if (hasUnsavedChanges())
            availableAgain();
    }
    if (onDisk == saved)
        return;
    // A chosen or synced file that is gone has not changed elsewhere: it is unavailable, and the
    // edits on screen wait for it.
    if (onDisk.is<FileDigest::Absent>() && m_expectsExistingLibrary) {
        libraryWentAway(false);
        return;
    }
    if (hasUnsavedChanges()) {
        setSavesBlocked(SaveOutcome::BlockedByRemoteChange{});
        publishRemoteChange();
        return;
    }
    // Edited since the check was asked for without the file being read: it is asked again.
    if (!check.loaded) {
        externalChangeReported();
        return;
    }
    reloadFrom(*check.loaded, false);
}

bool Store::hasUnsavedChanges() const
{
    return contentOf(m_groups, m_settings) != lastKnownContent();
}

void Store::publishRemoteChange()
{
    if (QThread::currentThread() == thread()) {
        m_remoteChange = RemoteChange{QDateTime::currentDateTimeUtc()};
        Q_EMIT remoteChangeChanged(m_remoteChange);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A save that found the file changed reports it here later; by then the main thread
            // may have published it already, or resolved it.
            const std::optional<SaveOutcome> blocked = savesBlocked();
            if (!m_remoteChange && blocked && blocked->is<SaveOutcome::BlockedByRemoteChange>())
                publishRemoteChange();
        },
        Qt::QueuedConnection);
}

void Store::clearRemoteChange()
{
    const auto clear = [this] {
        if (!m_remoteChange)
            return;
        m_remoteChange.reset();
        Q_EMIT remoteChangeChanged(m_remoteChange);
    };
    if (QThread::currentThread() == thread())
        clear();
    else
        QMetaObject::invokeMethod(this, clear, Qt::QueuedConnection);
}

Store::SaveOutcome Store::reloadFromDisk(bool force)
{
    if (m_expectsExistingLibrary && !QFileInfo::exists(m_fileURL))
        return libraryWentAway(force);
    if (!force && hasUnsavedChanges())
        return SaveOutcome::BlockedByRemoteChange{};
    return reloadFrom(loadFrom(Location{m_fileURL, m_expectsExistingLibrary}), force);
}

Store::SaveOutcome Store::libraryWentAway(bool force)
{
    // The folder of a chosen or synced library went away (removed, unmounted, a sync client
    // stopped). The library on screen is the last one read or written there and may now be its
    // only copy, so it stays, unsaved until the file is back; the empty stand-in of a missing
    // file never takes its place, nor passes for the other version.
    if (force)
        return SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.unavailable.otherVersion"))};
    cancelPendingSave();
    setSavesBlocked(SaveOutcome::BlockedByUnavailableLibrary{});
    if (!m_isLibraryUnavailable) {
        // On this machine's disk too, in case the folder never comes back: edits not saved yet
        // go to the copy that every edit reaches while the folder is away, else the library as
        // it is goes to a copy of its own.
        // Written on the save queue like every later edit's, in order with them; the main
        // thread does not wait for a queue that may be stuck on the folder that went away.
        if (hasUnsavedChanges())
            keepEditsWhileAway(snapshot());
        else
            exportCurrentLibrary(QStringLiteral("library-unavailable"));
        m_isLibraryUnavailable = true;
        Q_EMIT isLibraryUnavailableChanged(m_isLibraryUnavailable);
    }
    return SaveOutcome::BlockedByUnavailableLibrary{};
}

Store::SaveOutcome Store::reloadFrom(const Loaded &loaded, bool force)
{
    if (!force && loaded.blocked && loaded.blocked->is<SaveOutcome::BlockedByNewerSchema>()) {
        // The library in memory stays; this schema must never write over the newer file.
        setSavedDigest(loaded.digest);
        setSavesBlocked(loaded.blocked);
        return *loaded.blocked;
    }
    // Asked for (taking theirs, keeping both), a newer file is shown like any other: the remote
    // change is over, and its own block, which keeps this schema from writing over it, replaces
    // the remote change's.
    if (loaded.loadFailure)
        return SaveOutcome::Failed{loaded.loadFailure->message};
    applyLoaded(loaded);
    return SaveOutcome::Saved{};
}

void Store::applyLoaded(const Loaded &loaded)
{
    // A debounced save still pending, or handed to the queue and not yet run, holds the library as
    // it was before this one replaced it; once the block is lifted below it would write that old
    // state over the file just read. The one on the queue runs now, while the block still holds.
    cancelPendingSave();
    m_saveQueue->sync([] {});
    m_isApplyingExternalState = true;
    setSavedDigest(loaded.digest);
    // A read that found no file leaves the folder the library last lived in as it was.
    if (loaded.folder)
        setLibraryFolder(loaded.folder);
    setLastKnownContent(loaded.content);
    setSavesBlocked(loaded.blocked);
    if (m_loadFailure != loaded.loadFailure) {
        m_loadFailure = loaded.loadFailure;
        Q_EMIT loadFailureChanged(m_loadFailure);
    }
    if (m_isLibraryUnavailable != loaded.unavailable) {
        m_isLibraryUnavailable = loaded.unavailable;
        Q_EMIT isLibraryUnavailableChanged(m_isLibraryUnavailable);
    }
    clearRemoteChange();
    // The library file's version is the one on screen now: edits kept while it was away are in
    // it, or were set aside by the user's choice.
    if (!loaded.unavailable)
        retireAwayCopy();
    // The expansion switch belongs to this device, not to the file.
    AppSettings settings = loaded.settings;
    settings.expansionEnabled = m_settings.expansionEnabled;
    setSettings(settings);
    setGroups(loaded.groups);
    m_isApplyingExternalState = false;
}
