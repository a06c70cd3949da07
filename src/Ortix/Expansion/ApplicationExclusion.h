#pragma once

#include "Model/AppSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// Whether the front window's application is one the user excluded. The chooser lists an
// application by its desktop entry's StartupWMClass, else its desktop id ("firefox-esr",
// "org.gnome.Nautilus"), while the window names itself by its WM_CLASS class, which often differs
// from those in case only ("Firefox-esr", "Org.gnome.Nautilus"). So a class matches a listed
// identifier whatever the case; the list itself keeps the identifiers as they were chosen.
namespace ApplicationExclusion {

// The entry of `listed` that names `windowClass`, the first one when several do; none when none.
std::optional<QString> listedEntry(const QString &windowClass, const QStringList &listed);

// Whether nothing expands in a window of `windowClass`; false without a class.
bool excludes(const AppSettings &settings, const std::optional<QString> &windowClass);

} // namespace ApplicationExclusion
