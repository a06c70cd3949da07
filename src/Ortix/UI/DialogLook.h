#pragma once

class QMessageBox;
class QWidget;

// The program's dialogs (questions, choosers, help, file panels) in the palette of the window
// they come from: its surfaces, its tint and its outlined controls, not the toolkit's grey.
namespace DialogLook {

// Dresses `dialog` in the palette of its parent's window; its controls, those made later
// included, are drawn in the outlined control style once it shows.
void dress(QWidget *dialog);

// A question about something that cannot be undone: the palette's warning symbol beside it,
// in place of the toolkit's yellow triangle.
void markIrreversible(QMessageBox *box);

} // namespace DialogLook
