#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The installed applications as the desktop lists them: the XDG desktop entries under
// "applications/" of $XDG_DATA_HOME and $XDG_DATA_DIRS. An application's identifier is what the
// expansion engine compares with the front window's WM_CLASS class: the entry's StartupWMClass,
// else its desktop id (the file's path under "applications/" with "/" as "-", without ".desktop").
namespace DesktopEntries {

struct Entry {
    QString desktopID;
    QString name;
    QString icon;
    QString identifier;

    bool operator==(const Entry &) const = default;
};

// $XDG_DATA_HOME (or ~/.local/share) first, then $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
QStringList dataDirectories();

// The shown applications (Type=Application, neither NoDisplay nor Hidden, not run in a terminal),
// one per desktop id, the earlier folder winning, sorted by name without case.
QList<Entry> installed(const QStringList &dataDirectories = DesktopEntries::dataDirectories());

// Reads one desktop entry file; none when it is no shown application.
std::optional<Entry> read(const QString &path, const QString &desktopID);

// The name of the installed application with this identifier (its StartupWMClass or desktop id,
// compared without case), else the identifier itself.
QString displayName(const QString &identifier,
                    const QStringList &dataDirectories = DesktopEntries::dataDirectories());

// The same over entries already read.
QString displayName(const QString &identifier, const QList<Entry> &entries);

} // namespace DesktopEntries
