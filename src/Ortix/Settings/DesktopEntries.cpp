#include "Settings/DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

namespace DesktopEntries {

QStringList dataDirectories()
{
    QStringList folders;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    folders.append(home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &folder : system.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

std::optional<Entry> read(const QString &path, const QString &desktopID)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QHash<QString, QString> values;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    const auto isTrue = [&values](const QString &key) { return values.value(key) == QStringLiteral("true"); };
    // A program that opens in a terminal runs in the terminal's window, whose class is the
    // terminal's: excluding it by its own name would never match.
    if (values.value(QStringLiteral("Type")) != QStringLiteral("Application") || isTrue(QStringLiteral("NoDisplay"))
        || isTrue(QStringLiteral("Hidden")) || isTrue(QStringLiteral("Terminal"))
        || values.value(QStringLiteral("Name")).isEmpty())
        return std::nullopt;
    Entry entry;
    entry.desktopID = desktopID;
    entry.name = values.value(QStringLiteral("Name"));
    entry.icon = values.value(QStringLiteral("Icon"));
    const QString wmClass = values.value(QStringLiteral("StartupWMClass"));
    entry.identifier = wmClass.isEmpty() ? desktopID : wmClass;
    return entry;
}

QList<Entry> installed(const QStringList &dataDirectories)
{
    QHash<QString, bool> seen;
    QList<Entry> entries;
    for (const QString &folder : dataDirectories) {
        const QDir applications(folder + QStringLiteral("/applications"));
        if (!applications.exists())
            continue;
        QDirIterator files(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QString id = applications.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // An entry of an earlier folder hides every later one of the same id, shown or not.
            if (seen.contains(id))
                continue;
            seen.insert(id, true);
            if (std::optional<Entry> entry = read(path, id))
                entries.append(*entry);
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QString displayName(const QString &identifier, const QStringList &dataDirectories)
{
    return displayName(identifier, installed(dataDirectories));
}

QString displayName(const QString &identifier, const QList<Entry> &entries)
{
    for (const Entry &entry : entries) {
        if (entry.identifier.compare(identifier, Qt::CaseInsensitive) == 0
            || entry.desktopID.compare(identifier, Qt::CaseInsensitive) == 0)
            return entry.name;
    }
    return identifier;
}

} // namespace DesktopEntries
