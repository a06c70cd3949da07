#pragma once

#include <QList>
#include <QString>

class QWidget;

// What assistive technology reads of the tray icon: its name (the product) and its value (the
// state the icon shows). A panel that draws the icon itself (a status-notifier host) reads the
// tooltip; a panel that embeds it shows a small window Qt makes for the icon, and that window
// is described here.
namespace TrayIconAccessibility {

// The windows Qt made to show tray icons in an embedding panel; none while the icon is hidden or
// drawn by the panel itself.
QList<QWidget *> hosts();

// Gives `host` the accessible name and value: a button named `name` whose value is `value`.
void describe(QWidget *host, const QString &name, const QString &value);

// Describes every host there is, and those Qt makes later (when a panel that embeds icons starts
// after the program) by the same name and value until the next call.
void describeHosts(const QString &name, const QString &value);

} // namespace TrayIconAccessibility
