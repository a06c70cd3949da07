#pragma once

#include "Settings/SettingsView.h"

#include <QDBusConnection>
#include <QUrl>

#include <functional>

// The real questions, file panels and desktop hand-offs of the settings page: application-modal
// message boxes with the confirming button first, the desktop's file chooser with a JSON filter, the chooser of
// applications, the file manager's ShowItems call and the desktop's default programs, with the
// path itself in a message when no program of the desktop takes it.
namespace SettingsPrompts {

// The file panels are the desktop's file chooser, asked through the portal on `bus`, or Qt's own
// dialog where no portal answers.
SettingsView::Prompts real(const LocalizationManager &loc, const Platform::FrontApplicationService *windows,
                           const QDBusConnection &bus = QDBusConnection::sessionBus());

// Hands a URL to the desktop's default handler; false when none could be started.
using DefaultHandler = std::function<bool(const QUrl &url)>;
// Shows a path the desktop could not open, for the user to go there by hand.
using PathNotice = std::function<void(const QString &path)>;

// Shows `path` selected in the file manager through org.freedesktop.FileManager1.ShowItems on
// `bus`; without a file manager that answers, opens the folder that holds it (or the folder
// itself) with `openWithDefault`; when that fails too, `notice` shows that folder's path.
void reveal(const QString &path, const QDBusConnection &bus, const DefaultHandler &openWithDefault,
            const PathNotice &notice);

// Opens `path` with `openWithDefault`; when that fails, `notice` shows the path.
void open(const QString &path, const DefaultHandler &openWithDefault, const PathNotice &notice);

// A message over `parent` that holds `path` as text the user can select and copy.
void showPath(QWidget *parent, const LocalizationManager &loc, const QString &path);

} // namespace SettingsPrompts
