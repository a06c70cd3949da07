#pragma once

#include <functional>

class QAbstractButton;
class QPushButton;
class QWidget;

// Return and Enter as Linux desktops read them: the push button that has the keyboard takes them,
// and a window's main action runs only while no button has it. A window-wide key that ran the main
// action whatever the focus would make Return on "Cancel" or on "Add Examples" do something else
// than the button the focus ring sits on.
namespace ReturnKey {

// Return and Enter anywhere in `window` press the push button that has the focus there, or run
// `mainAction` when none has. A control that wants Return for itself (a multi-line box, a list
// that inserts the chosen row) still takes it first.
void route(QWidget *window, std::function<void()> mainAction);

// Return and Enter press `button` while it has the keyboard, as Space does. Qt gives a push button
// outside a dialog, a tool button or a painted button Space alone.
void pressesButton(QAbstractButton *button);

// The visible, enabled push button inside `window` that has the keyboard focus, or null.
QPushButton *focusedButton(const QWidget *window);

} // namespace ReturnKey
