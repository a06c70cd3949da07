#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The library page's questions: an application-modal message box with the message, an optional
// informative text and accessory field, the confirming button first and the cancel button second.
// Only the first button's answer acts.
namespace LibraryAlert {

// True when the confirming button was chosen. The accessory, when given, is placed under the
// texts and takes the keyboard focus.
bool ask(QWidget *parent, const QString &message, const QString &informative, const QString &confirm,
         const QString &cancel, QLineEdit *accessory = nullptr);

} // namespace LibraryAlert
