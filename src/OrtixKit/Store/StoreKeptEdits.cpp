#include "Store/Store.h"

#include "Model/JsonDecodeError.h"
#include "Model/JsonEncodeError.h"
#include "Store/FileCoordinator.h"
#include "Store/KeepBothMerge.h"
#include "Store/KeptEditsCopy.h"
#include "Store/KeptEditsMerge.h"
#include "Store/PrivateFiles.h"
#include "Store/StoreMessages.h"
#include "Support/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <utility>

// Edits that could not reach the library file are kept in a copy of their own (see KeptEditsCopy):
// at quit when the file could not take them ("unsaved-at-quit"), and all along while the library's
// folder is away ("library-unavailable-edits", rewritten after every edit as a save would write
// the library). The next run offers them back: brought into the library beside whatever reached
// the file meanwhile (another machine's saves through a sync folder), or left where they are.

namespace {

const QString copyPrefix = QStringLiteral("ortix-backup-");
const QString keptAtQuitTag = QStringLiteral("unsaved-at-quit");
const QString keptWhileAwayTag = QStringLiteral("library-unavailable-edits");
// The copy of the library made when its folder went away with nothing unsaved; a copy of edits
// made while it was away takes this name once they are in the library file.
const QString unavailableTag = QStringLiteral("library-unavailable");
// A copy whose edits are back in the library keeps its time stamp under this name: it is still
// there should the user want it, and no longer offered.
const QString broughtBackPrefix = QStringLiteral("ortix-backup-brought-back-");
// The copies the user chose not to bring back, by path: this device's, like the other switches.
const QString dismissedKeptEditsKey = QStringLiteral("Ortix.device.dismissedKeptEdits");

QString prefixOf(const QString &tag)
{
    return copyPrefix + tag + QLatin1Char('-');
}

// The copy's time stamp and extension: what follows the prefix of its kind.
QString stampOf(const QString &fileName)
{
    for (const QString &tag : {keptAtQuitTag, keptWhileAwayTag}) {
        if (fileName.startsWith(prefixOf(tag)))
            return fileName.mid(prefixOf(tag).size());
    }
    return fileName;
}

// Renames `from` to `to` in the same folder, and only then counts it done: a rename that has not
// reached the disk can be undone by a power cut, and the copy offered again.
bool renameDurably(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) || !QFile::rename(from, to))
        return false;
    PrivateFiles::syncFolder(QFileInfo(to).absolutePath());
    return true;
}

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
        const QStringList names = dir.entryList(
            {prefixOf(keptAtQuitTag) + QStringLiteral("*.json"), prefixOf(keptWhileAwayTag) + QStringLiteral("*.json")},
            QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &name : names)
            found.append(dir.filePath(name));
    }
    // Oldest first, whichever folder and kind: the stamps sort by time.
    std::stable_sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        return stampOf(QFileInfo(a).fileName()) < stampOf(QFileInfo(b).fileName());
    });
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

std::optional<StoreData> Store::readLibraryDocument(const QString &url, QString *message,
                                                    std::optional<StoreData> *base)
{
    QString error;
    const std::optional<QByteArray> bytes = FileCoordinator::readWithoutLock(url, &error);
    if (!bytes) {
        *message = error;
        return std::nullopt;
    }
    const QString shown = QDir::toNativeSeparators(url);
    try {
        KeptEditsCopy::Read read = base ? KeptEditsCopy::decode(*bytes)
                                        : KeptEditsCopy::Read{StoreData::decode(*bytes), std::nullopt};
        renewDuplicateIDs(read.edited.groups);
        if (base)
            *base = std::move(read.base);
        return std::move(read.edited);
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
    std::optional<StoreData> base;
    const std::optional<StoreData> document = readLibraryDocument(url, &message, &base);
    if (!document)
        return SaveOutcome::Failed{message};
    if (document->version > StoreData::currentVersion || (base && base->version > StoreData::currentVersion))
        return SaveOutcome::Failed{StoreMessages::text(QStringLiteral("store.restore.newer"))};
    if (base) {
        // Only what was edited on top of the library as last saved comes back; the expansion
        // switch is this device's, not the copy's.
        const auto side = [](const QList<SnippetGroup> &groups, AppSettings settings) {
            settings.expansionEnabled = true;
            return KeptEditsMerge::Side{groups, settings};
        };
        const KeptEditsMerge::Side merged = KeptEditsMerge::merged(
            side(m_groups, m_settings), side(document->groups, document->settings), side(base->groups, base->settings));
        AppSettings settings = merged.settings;
        settings.expansionEnabled = m_settings.expansionEnabled;
        if (settings != m_settings)
            setSettings(settings);
        setGroups(merged.groups);
    } else {
        // A copy that does not say what it was made from: nothing of either side is dropped.
        setGroups(KeepBothMerge::merged(m_groups, document->groups));
    }
    const SaveOutcome outcome = saveNow();
    // Until the library file holds them, the copy is where the edits are: it stays, and stays
    // offered.
    if (!outcome.didSave())
        return outcome;
    const QFileInfo copy(url);
    // A copy that cannot be renamed (a read-only folder) is kept as it is and offered no more.
    if (!renameDurably(url, copy.dir().filePath(broughtBackPrefix + stampOf(copy.fileName()))))
        dismissKeptEdits(url);
    else
        forgetKeptEdits(url);
    return outcome;
}

// ---- Copies of edits that the library file cannot take ----------------------------------------

StoreData Store::keptEditsBase() const
{
    const Content base = lastKnownContent();
    StoreData document;
    document.version = StoreData::requiredVersion(base.groups);
    document.groups = base.groups;
    document.settings = base.settings;
    return document;
}

std::optional<QString> Store::keepEditsAtQuit(QString *error)
{
    QByteArray bytes;
    try {
        bytes = KeptEditsCopy::encode(snapshotFromAnyThread(), keptEditsBase());
    } catch (const JsonEncodeError &encodeError) {
        if (error)
            *error = StoreMessages::text(QStringLiteral("store.save.cannotEncode"), {encodeError.message()});
        return std::nullopt;
    }
    // The state folder first: the support folder may be the library's own, slow or full, and
    // quitting must not wait for it.
    if (std::optional<QString> copy = writeBackup(bytes, defaultStateDirectory(), keptAtQuitTag, error))
        return copy;
    return writeBackup(bytes, m_localSupportDirectory, keptAtQuitTag, error);
}

bool Store::isAwayFromLibrary() const
{
    const std::optional<SaveOutcome> blocked = savesBlocked();
    return blocked && blocked->is<SaveOutcome::BlockedByUnavailableLibrary>();
}

std::shared_ptr<std::promise<bool>> Store::keepEditsWhileAway(StoreData edited)
{
    if (!m_awayCopy) {
        m_awayCopy = QDir(m_localSupportDirectory)
                         .filePath(prefixOf(keptWhileAwayTag) + copyTimeStamp() + QStringLiteral(".json"));
    }
    auto written = std::make_shared<std::promise<bool>>();
    // On the save queue, after the writes asked for before it, like a save of the library.
    m_saveQueue->async([path = *m_awayCopy, edited = std::move(edited), base = keptEditsBase(), written] {
        QString error;
        bool done = false;
        try {
            done = PrivateFiles::makeFolder(QFileInfo(path).path(), &error)
                && PrivateFiles::writeAtomically(path, KeptEditsCopy::encode(edited, base), &error);
        } catch (const JsonEncodeError &encodeError) {
            error = encodeError.message();
        }
        if (!done)
            SystemLog::write(QStringLiteral("Ortix: the edits made while the library is away could not be "
                                            "kept in %1: %2").arg(path, error));
        written->set_value(done);
    });
    return written;
}

void Store::retireAwayCopy()
{
    const std::optional<QString> copy = std::exchange(m_awayCopy, std::nullopt);
    if (!copy || !QFileInfo::exists(*copy))
        return;
    // Its edits are in the library file now: it stays as the copy made while the library was
    // away, offered no more.
    const QFileInfo file(*copy);
    renameDurably(*copy, file.dir().filePath(prefixOf(unavailableTag) + stampOf(file.fileName())));
}
