#pragma once

#include <QString>

class LocalizationManager;
class QWidget;

// This desktop has no settings page that lists other programs' services, so the quick-add
// service row explains instead how to give quick add a key of the desktop's own: bind the D-Bus
// call that hands the selection to the program, or use the program's quick-add hot key.
namespace QuickAddBindingHelp {

// The command to bind: it sends the primary selection to the program's AddToOrtix call.
QString command();

// A window-modal dialog with the explanation, the command ready to copy, and Copy and Close.
void show(QWidget *parent, const LocalizationManager &loc, const QString &hotKey);

} // namespace QuickAddBindingHelp
