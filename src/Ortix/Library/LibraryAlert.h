#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The library page's questions: an application-modal message box with the message, an optional
// informative text and accessory field, the confirming button first and the cancel button second.
// Only the first button's answer acts.
namespace LibraryAlert {

// Whether the confirming button does something that cannot be undone; only such a question
// carries a warning symbol, and its default button (the one Return presses) is the cancel button.
enum class Stakes { none, irreversible };

// True when the confirming button was chosen. The accessory, when given, is placed under the
// texts and takes the keyboard focus. The box is drawn in the palette of the parent's window.
bool ask(QWidget *parent, const QString &message, const QString &informative, const QString &confirm,
         const QString &cancel, QLineEdit *accessory = nullptr, Stakes stakes = Stakes::none);

} // namespace LibraryAlert
