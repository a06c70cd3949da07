#include "Store/StoreMessages.h"

#include "Text/StringFormat.h"

#include <mutex>

namespace StoreMessages {

namespace {

struct Entry {
    const char *key;
    const char *english;
};

// The English texts; the string table "en" holds the same.
const Entry entries[] = {
    {"store.loadFailure.empty", "The library file %@ is empty"},
    {"store.loadFailure.invalid", "The library file %1$@ is not a valid library: %2$@"},
    {"store.file.cannotRead", "Could not read %1$@: %2$@"},
    {"store.file.cannotWrite", "Could not write %1$@: %2$@"},
    {"store.file.lockFileUnavailable", "Could not write %1$@: its lock file %2$@ cannot be opened (%3$@)"},
    {"store.file.lockedForReading", "Could not read %@: another program keeps the library locked"},
    {"store.file.lockedForWriting", "Could not write %@: another program keeps the library locked"},
    {"store.file.isFolder", "Could not read %@: it is a folder, not a library file"},
    {"store.file.isSpecial", "Could not read %@: it is a special file (a pipe, socket or device), not a library file"},
    {"store.file.tooLarge", "Could not read %1$@: it is larger than %2$d MB, too large for a library file"},
    {"store.file.notAFile", "Could not write %@: it is not a file"},
    {"store.file.linkNotFollowed", "Could not write %1$@: it is a link to %2$@, and no file can be written there, so the link was left as it is"},
    {"store.file.tooSlow", "Could not write %@ in time: its folder answers too slowly"},
    {"store.copy.notWhole", "The copy %@ did not reach the disk whole."},
    {"store.folder.cannotCreate", "Could not create the folder %@."},
    {"store.folder.notAFolder", "%@ is not a folder."},
    {"store.folder.away", "The library's folder %@ is not there (its volume or sync folder is away), so nothing was written into it."},
    {"store.save.cannotEncode", "The library could not be encoded: %@"},
    {"store.encodeFailed", "Could not encode the library."},
    {"store.resolution.editsNotCopied", "Your edits could not be copied to a safety copy, so they were kept and the library on disk was not taken."},
    {"store.resolution.remoteNotCopied", "The library on disk could not be copied to a safety copy, so it was not overwritten."},
    {"store.resolution.mineNotCopied", "Your library could not be copied beside the library file, so it was kept and the library on disk was not taken."},
    {"store.conflictVersion.unreadable", "The conflict version could not be read."},
    {"store.unreadable.saveElsewhere", "The library could not be read, so it was not saved elsewhere."},
    {"store.unreadable.stopSync", "The library could not be read, so sync is kept."},
    {"store.unreadable.backUp", "The library could not be read, so there is nothing to back up."},
    {"store.unreadable.export", "The library could not be read, so there is nothing to export."},
    {"store.unavailable.saveElsewhere", "The library is not available yet, so it was not saved elsewhere."},
    {"store.unavailable.backUp", "The library is not available yet, so there is nothing to back up."},
    {"store.unavailable.export", "The library is not available yet, so there is nothing to export."},
    {"store.unavailable.otherVersion", "The other version is not available (its folder cannot be reached), so nothing was loaded."},
    {"store.saveAs.targetUnreadable", "Could not read the target file, so it cannot be backed up. Aborting without overwriting the existing library."},
    {"store.saveAs.targetNotBackedUp", "Could not back up the target library, so the overwrite was aborted."},
    {"store.saveAs.notReadBack", "Could not read the saved library back, so the location was not switched."},
    {"store.link.notBackedUp", "Could not back up the current library, so the other library was not connected."},
    {"store.link.newer", "This library was created by a newer version of Ortix, so connecting it would be a downgrade."},
    {"store.link.unreadable", "The library you are trying to connect cannot be read."},
    {"store.link.unavailable", "The library you are trying to connect is not available yet (not synced to this computer yet, or the volume is missing)."},
    {"store.link.done", "Backed up the previous local snippets to %@."},
    {"store.stopSync.notBackedUp", "Could not back up the local library, so sync is kept."},
    {"store.stopSync.notReadBack", "Could not read the local copy back, so sync is kept."},
    {"store.stopSync.notAdopted", "Could not adopt the local copy, so sync is kept."},
    {"store.restore.unreadable", "The backup file could not be read."},
    {"store.restore.newer", "This backup was created by a newer version of Ortix, so it cannot be restored."},
    {"store.restore.notBackedUp", "Could not back up the current library, so the backup was not restored."},
    {"store.sync.noClientFolder", "No sync folder was found. Install a sync client (Nextcloud, Dropbox, Syncthing or OneDrive) and let it create its folder first."},
    // What the library reader says about a value it cannot take, placed inside the load failure.
    {"store.json.dateOutsideYears", "date outside the years %1$d to %2$d"},
    {"store.json.expected", "expected %1$@, found %2$@"},
    {"store.json.expectedWholeNumber", "expected a whole number, found %@"},
    {"store.json.kind.array", "an array"},
    {"store.json.kind.boolean", "a boolean"},
    {"store.json.kind.dateString", "a date string"},
    {"store.json.kind.nothing", "nothing"},
    {"store.json.kind.null", "null"},
    {"store.json.kind.number", "a number"},
    {"store.json.kind.object", "an object"},
    {"store.json.kind.string", "a string"},
    {"store.json.kind.uuidString", "a UUID string"},
    {"store.json.kind.wholeNumber", "a whole number"},
    {"store.json.missing", "missing"},
    {"store.json.notDate", "not an ISO 8601 date and time such as 2026-03-14T08:26:53Z"},
    {"store.json.notJson", "not valid JSON at byte %1$d (line %2$d, column %3$d): %4$@"},
    {"store.json.notUuid", "not a UUID of the form 8-4-4-4-12 hexadecimal digits"},
    {"store.json.nulByte", "not valid JSON at byte %1$d (line %2$d, column %3$d): a NUL byte (0x00), which JSON does not allow"},
    {"store.json.nullRequired", "null where a value is required"},
    {"store.json.outOfRange", "%1$@ is out of range (%2$@)"},
    {"store.json.range.between", "%1$@ to %2$@"},
    {"store.json.range.int64", "a signed 64-bit whole number"},
    {"store.json.topLevel", "top level"},
};

std::mutex textsLock;
QHash<QString, QString> translated;

} // namespace

QStringList keys()
{
    QStringList all;
    for (const Entry &entry : entries)
        all.append(QString::fromLatin1(entry.key));
    return all;
}

QString english(const QString &key)
{
    for (const Entry &entry : entries) {
        if (key == QLatin1StringView(entry.key))
            return QString::fromUtf8(entry.english);
    }
    return QString();
}

void setTexts(const QHash<QString, QString> &texts)
{
    std::lock_guard lock(textsLock);
    translated = texts;
}

QString text(const QString &key, const QVariantList &arguments)
{
    QString format;
    {
        std::lock_guard lock(textsLock);
        format = translated.value(key);
    }
    if (format.isEmpty())
        format = english(key);
    return arguments.isEmpty() ? format : StringFormat::format(format, arguments);
}

} // namespace StoreMessages
