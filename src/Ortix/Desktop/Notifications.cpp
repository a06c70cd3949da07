#include "Desktop/Notifications.h"

const QString Notifications::newSnippetCommand = QStringLiteral("ortix.command.newSnippet");
const QString Notifications::focusSearchCommand = QStringLiteral("ortix.command.focusSearch");
const QString Notifications::openSettingsCommand = QStringLiteral("ortix.command.openSettings");
const QString Notifications::showLibraryCommand = QStringLiteral("ortix.command.showLibrary");
const QString Notifications::languageChangedNotification = QStringLiteral("ortix.language.changed");

Notifications &Notifications::defaultCenter()
{
    static Notifications center;
    return center;
}

Notifications::Notifications(QObject *parent)
    : QObject(parent)
{
}

bool Notifications::post(const QString &name)
{
    if (name == newSnippetCommand)
        Q_EMIT newSnippetRequested();
    else if (name == focusSearchCommand)
        Q_EMIT focusSearchRequested();
    else if (name == openSettingsCommand)
        Q_EMIT openSettingsRequested();
    else if (name == showLibraryCommand)
        Q_EMIT showLibraryRequested();
    else if (name == languageChangedNotification)
        Q_EMIT languageChanged();
    else
        return false;
    return true;
}
