#pragma once

#include <QList>

class QWidget;

// Bringing the program to the front, which the other platform does for the whole application and
// this desktop does per window.
namespace ApplicationActivation {

// Raises and activates the program's active window, else one of its visible windows;
// nothing when no window of the program is visible.
void activate();

// The program's visible windows a user can bring forward (not menus, tooltips, tool panels or
// windows the window manager does not manage, such as the tray icon's), sorted by title.
QList<QWidget *> openWindows();

// Shows, raises and activates `window`, restoring it first when it is minimized.
void present(QWidget *window);

} // namespace ApplicationActivation
