#include "Desktop/LoginItem.h"

#include "Store/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace LoginItem {

namespace {

const QString autostartFolderName = QStringLiteral("autostart");
const QString entryFileName = QStringLiteral("ortix.desktop");
// The icon the install step puts into the hicolor theme.
const QString iconName = QStringLiteral("ortix");

// One argument of an Exec line: always quoted, so a program path with blanks or shell characters
// stays one argument and runs nothing else. Inside the quotes the desktop-entry rules escape
// ", `, $ and \ with a backslash, and a literal % is doubled so it is no field code.
QString quotedExecArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

// The general escapes of a desktop-entry string value, applied on top of the Exec quoting.
QString escapedStringValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString autostartFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
        + autostartFolderName + u'/' + entryFileName;
}

QString autostartEntry(const QString &programPath)
{
    const QString exec = quotedExecArgument(programPath) + u' ' + QString::fromLatin1(launchFlag);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Ortix\n")
        + QStringLiteral("Exec=") + escapedStringValue(exec) + u'\n'
        + QStringLiteral("Icon=") + iconName + u'\n'
        + QStringLiteral("Terminal=false\n"
                         "X-GNOME-Autostart-enabled=true\n");
}

std::optional<QString> enable(const QString &programPath)
{
    const QString file = autostartFile();
    const QString folder = QFileInfo(file).absolutePath();
    // The session runs whatever the entry's Exec line says, so neither the entry nor a folder we
    // make for it may be writable by anyone else, whatever the umask.
    if (!PrivateFiles::makeFolder(folder))
        return QStringLiteral("The folder %1 could not be created.").arg(folder);
    QSaveFile entry(file);
    if (!entry.open(QIODevice::WriteOnly))
        return entry.errorString();
    entry.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = autostartEntry(programPath).toUtf8();
    if (entry.write(bytes) != bytes.size()) {
        const QString reason = entry.errorString();
        entry.cancelWriting();
        return reason;
    }
    if (!entry.commit())
        return entry.errorString();
    return std::nullopt;
}

bool disable()
{
    const QString file = autostartFile();
    return !QFileInfo::exists(file) || QFile::remove(file);
}

bool isEnabled()
{
    return QFileInfo::exists(autostartFile());
}

bool wasLaunchedAsLoginItem(const QStringList &arguments)
{
    return arguments.contains(QString::fromLatin1(launchFlag));
}

} // namespace LoginItem
