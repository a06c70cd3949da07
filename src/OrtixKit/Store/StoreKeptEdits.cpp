#include "Store/Store.h"

#include "Model/JsonDecodeError.h"
#include "Store/FileCoordinator.h"
#include "Store/KeepBothMerge.h"
#include "Store/StoreMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

// The edits that a quit could not save went to an "unsaved-at-quit" copy (see saveAtQuit). The
// next run offers them back: brought into the library beside whatever reached the file meanwhile
// (another machine's saves through a sync folder), or left where they are.

namespace {

const QString keptAtQuitPrefix = QStringLiteral("ortix-backup-unsaved-at-quit-");
// A copy whose edits are back in the library keeps its time stamp under this name: it is still
// there should the user want it, and no longer offered.
const QString broughtBackPrefix = QStringLiteral("ortix-backup-brought-back-");
// The copies the user chose not to bring back, by path: this device's, like the other switches.
const QString dismissedKeptEditsKey = QStringLiteral("Ortix.device.dismissedKeptEdits");

} // namespace

QStringList Store::findKeptEdits()
{
    QStringList folders{m_localSupportDirectory};
    const QString state = defaultStateDirectory();
    if (QDir(state).absolutePath() != QDir(m_localSupportDirectory).absolutePath())
        folders.append(state);
    QStringList found;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList names = dir.entryList({keptAtQuitPrefix + QStringLiteral("*.json")},
                                                QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &name : names)
            found.append(dir.filePath(name));
    }
    // A dismissed copy that is gone (removed by the user) need not be remembered any longer.
    const QStringList dismissed = m_deviceDefaults.object(dismissedKeptEditsKey).toStringList();
    QStringList stillDismissed;
    for (const QString &path : dismissed) {
        if (found.removeAll(path) > 0)
            stillDismissed.append(path);
    }
    if (stillDismissed != dismissed)
        m_deviceDefaults.set(dismissedKeptEditsKey, stillDismissed);
    return found;
}

void Store::forgetKeptEdits(const QString &url)
{
    if (!m_keptEdits.removeAll(url))
        return;
    Q_EMIT keptEditsFromQuitChanged(m_keptEdits);
}

void Store::dismissKeptEdits(const QString &url)
{
    if (!m_keptEdits.contains(url))
        return;
    QStringList dismissed = m_deviceDefaults.object(dismissedKeptEditsKey).toStringList();
    if (!dismissed.contains(url))
        dismissed.append(url);
    m_deviceDefaults.set(dismissedKeptEditsKey, dismissed);
    // Not asked again even when this run ends without its preferences' own flush.
    m_deviceDefaults.sync();
    forgetKeptEdits(url);
}

std::optional<StoreData> Store::readLibraryDocument(const QString &url, QString *message)
{
    QString error;
    const std::optional<QByteArray> bytes = FileCoordinator::readWithoutLock(url, &error);
    if (!bytes) {
        *message = error;
        return std::nullopt;
    }
    const QString shown = QDir::toNativeSeparators(url);
    try {
        StoreData document = StoreData::decode(*bytes);
        renewDuplicateIDs(document.groups);
        return document;
    } catch (const JsonDecodeError &decodeError) {
        *message = bytes->trimmed().isEmpty()
            ? StoreMessages::text(QStringLiteral("store.loadFailure.empty"), {shown})
            : StoreMessages::text(QStringLiteral("store.loadFailure.invalid"), {shown, decodeError.message()});
        return std::nullopt;
    }
}

Store::SaveOutcome Store::bringBackKeptEdits(const QString &url)
{
    if (isReadOnlyUntilRecovered())
        return SaveOutcome::BlockedByLoadFailure{};
    // Brought into a library that cannot be saved, the edits would be on screen only, and the
    // copy, their one place on disk, would be moved away for nothing.
    if (const std::optional<SaveOutcome> blocked = savesBlocked())
        return *blocked;
    QString message;
    const std::optional<StoreData> document = readLibraryDocument(url, &message);
    if (!document)
        return SaveOutcome::Failed{message};
    if (document->version > StoreData::currentVersion)
        return SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.restore.newer"))};
    setGroups(KeepBothMerge::merged(m_groups, document->groups));
    const SaveOutcome outcome = saveNow();
    // Until the library file holds them, the copy is where the edits are: it stays, and stays
    // offered.
    if (!outcome.didSave())
        return outcome;
    const QFileInfo copy(url);
    const QString kept = copy.dir().filePath(broughtBackPrefix + copy.fileName().mid(keptAtQuitPrefix.size()));
    // A copy that cannot be renamed (a read-only folder) is kept as it is and offered no more.
    if (QFileInfo::exists(kept) || !QFile::rename(url, kept))
        dismissKeptEdits(url);
    else
        forgetKeptEdits(url);
    return outcome;
}
