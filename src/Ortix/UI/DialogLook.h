#pragma once

class QMessageBox;
class QWidget;

// The program's dialogs (questions, choosers, help, file panels) in the palette of the window
// they come from: its surfaces, its tint and its outlined controls, not the toolkit's grey.
namespace DialogLook {

// Dresses `dialog` in the palette of its parent's window, and again at each change of look while
// it is open; its controls, those made later included, are drawn in the outlined control style
// once it shows. It is framed as below, except a file chooser, which keeps its own title (what
// to choose) and its maximise button.
void dress(QWidget *dialog);

// The window manager's frame of one of the program's dialogs: a close button only (a question
// is neither minimised nor maximised), and the program's name as title, the same on every
// dialog; what the dialog asks is in its body.
void frame(QWidget *dialog);

// A question about something that cannot be undone: the palette's warning symbol beside it,
// in place of the toolkit's yellow triangle, in the colour of the look of the moment.
void markIrreversible(QMessageBox *box);

} // namespace DialogLook
