#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// Whole-library backups named by their calendar day, "Ortix-2026-10-31.json": at most one per
// day in a folder, and only the newest few kept. Safety copies ("ortix-backup-..."), exports and
// the library file itself may share the folder; only names of exactly the dated shape are ever
// listed, dated or pruned.
namespace DatedBackups {

// How many dated backups a folder keeps after each backup into it.
inline constexpr int keepCount = 30;

// "Ortix-%04d-%02d-%02d.json" of the day `date` falls on in `zone`, on the gregorian calendar
// and with ASCII digits whatever the user's locale, so a name always sorts and parses the same.
QString backupFileName(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone());

// True for "Ortix-" + 4 digits + "-" + 2 digits + "-" + 2 digits + ".json" (ASCII digits).
bool isBackupFileName(const QString &name);

// The dated backups in `folder`, newest day first (descending by name); empty when the folder
// cannot be listed.
QList<QString> datedBackups(const QString &folder);

// Moves every dated backup after the newest `keep` to the trash, one by one; one that cannot be
// moved stays, and the others are still tried. Empty files are neither counted nor moved.
void pruneDatedBackups(const QString &folder, int keep);

// The modification time of the newest dated backup by name (the file's time, not the day in its
// name); nothing when there is none or its time cannot be read.
std::optional<QDateTime> lastBackupDate(const QString &folder);

} // namespace DatedBackups
