#include "Store/DatedBackups.h"

#include "Store/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace DatedBackups {

namespace {

const QLatin1String namePrefix("Ortix-");
const QLatin1String nameSuffix(".json");

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString backupFileName(const QDateTime &date, const QTimeZone &zone)
{
    // QDate counts in the proleptic gregorian calendar unless asked otherwise.
    const QDate day = date.toTimeZone(zone).date();
    return QString::asprintf("Ortix-%04d-%02d-%02d.json", day.isValid() ? day.year() : 0,
                             day.isValid() ? day.month() : 0, day.isValid() ? day.day() : 0);
}

bool isBackupFileName(const QString &name)
{
    // "Ortix-YYYY-MM-DD.json"
    static const QString shape = QStringLiteral("Ortix-0000-00-00.json");
    if (name.size() != shape.size() || !name.startsWith(namePrefix) || !name.endsWith(nameSuffix))
        return false;
    for (qsizetype i = namePrefix.size(); i < shape.size() - nameSuffix.size(); ++i) {
        const bool digitExpected = shape.at(i) == QLatin1Char('0');
        if (digitExpected ? !isAsciiDigit(name.at(i)) : name.at(i) != shape.at(i))
            return false;
    }
    return true;
}

QList<QString> datedBackups(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    names.removeIf([](const QString &name) { return !isBackupFileName(name); });
    std::sort(names.begin(), names.end(), std::greater<QString>());
    QList<QString> paths;
    paths.reserve(names.size());
    for (const QString &name : std::as_const(names))
        paths.append(QDir(folder).filePath(name));
    return paths;
}

void pruneDatedBackups(const QString &folder, int keep)
{
    // Only backups that hold something count toward those kept: an empty file, left by a disk
    // that filled up, never makes a good backup go.
    qsizetype kept = 0;
    for (const QString &backup : datedBackups(folder)) {
        if (QFileInfo(backup).size() == 0)
            continue;
        if (kept < keep)
            ++kept;
        else
            PrivateFiles::moveToTrash(backup);
    }
}

std::optional<QDateTime> lastBackupDate(const QString &folder)
{
    const QList<QString> backups = datedBackups(folder);
    if (backups.isEmpty())
        return std::nullopt;
    const QDateTime modified = QFileInfo(backups.first()).lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}

} // namespace DatedBackups
