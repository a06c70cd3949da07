#pragma once

#include "Menus/MainMenu.h"

// The main menu's commands that act on what has the focus rather than on the library: editing in
// the focused text field, closing, minimizing and zooming the active window, and the application's
// own about, update, hide and quit. This is where the other platform's responder chain would
// deliver them.
namespace StandardCommands {

// Whether something can carry out `command` now (an edit command needs a focused text field that
// can, a window command an active window). The delegate's commands are not handled here.
bool canPerform(MainMenu::Command command);

// Carries out `command` on its target; nothing when there is none.
void perform(MainMenu::Command command);

} // namespace StandardCommands
