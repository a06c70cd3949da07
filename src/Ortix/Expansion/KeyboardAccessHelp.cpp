#include "Expansion/KeyboardAccessHelp.h"

#include "Localization/LocalizationManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace KeyboardAccessHelp {

namespace {

using Availability = Platform::InputAccessService::Availability;

QString nowText(const LocalizationManager &loc, Availability now)
{
    switch (now) {
    case Availability::available:
        return loc.localized(QStringLiteral("help.keyboardAccess.now.available"));
    case Availability::waylandSession:
        return loc.localized(QStringLiteral("help.keyboardAccess.now.waylandSession"));
    case Availability::noDisplay:
        return loc.localized(QStringLiteral("help.keyboardAccess.now.noDisplay"));
    case Availability::missingExtension:
        return loc.localized(QStringLiteral("help.keyboardAccess.now.missingExtension"));
    }
    return {};
}

QString paragraph(const QString &text)
{
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>\n");
}

QString item(const QString &text)
{
    return QStringLiteral("<li>") + text.toHtmlEscaped() + QStringLiteral("</li>\n");
}

} // namespace

QString pageHtml(const LocalizationManager &loc, Availability now)
{
    const QString title = loc.localized(QStringLiteral("help.keyboardAccess.title")).toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + title
        + QStringLiteral("</title>\n</head>\n<body>\n<h1>") + title + QStringLiteral("</h1>\n")
        + paragraph(loc.localized(QStringLiteral("help.keyboardAccess.intro")))
        + QStringLiteral("<p><strong>") + nowText(loc, now).toHtmlEscaped() + QStringLiteral("</strong></p>\n")
        + paragraph(loc.localized(QStringLiteral("help.keyboardAccess.requirements")))
        + QStringLiteral("<ul>\n") + item(loc.localized(QStringLiteral("help.keyboardAccess.x11")))
        + item(loc.localized(QStringLiteral("help.keyboardAccess.extensions")))
        + QStringLiteral("</ul>\n</body>\n</html>\n");
}

QString pagePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Ortix/keyboard-access.html");
}

bool open(const LocalizationManager &loc, Availability now)
{
    const QString path = pagePath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(pageHtml(loc, now).toUtf8());
    if (!file.commit())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace KeyboardAccessHelp
