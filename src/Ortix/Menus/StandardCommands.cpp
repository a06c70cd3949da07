#include "Menus/StandardCommands.h"

#include "Desktop/AppUpdater.h"
#include "Desktop/ApplicationActivation.h"
#include "UI/DialogLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace StandardCommands {

using MainMenu::Command;

namespace {

constexpr int aboutIconSize = 64;

bool isEditCommand(Command command)
{
    switch (command) {
    case Command::undo:
    case Command::redo:
    case Command::cut:
    case Command::copy:
    case Command::paste:
    case Command::deleteSelection:
    case Command::selectAll:
        return true;
    default:
        return false;
    }
}

QLineEdit *focusedLineEdit(QWidget *focus)
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(focus))
        return lineEdit;
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->lineEdit();
    return nullptr;
}

bool clipboardHasText()
{
    return !QGuiApplication::clipboard()->text().isEmpty();
}

bool canEdit(QLineEdit *field, Command command)
{
    // A password field's text never leaves it.
    const bool revealsText = field->echoMode() == QLineEdit::Normal;
    switch (command) {
    case Command::undo: return !field->isReadOnly() && field->isUndoAvailable();
    case Command::redo: return !field->isReadOnly() && field->isRedoAvailable();
    case Command::cut: return !field->isReadOnly() && revealsText && field->hasSelectedText();
    case Command::copy: return revealsText && field->hasSelectedText();
    case Command::paste: return !field->isReadOnly() && clipboardHasText();
    case Command::deleteSelection: return !field->isReadOnly() && field->hasSelectedText();
    case Command::selectAll: return !field->text().isEmpty();
    default: return false;
    }
}

void edit(QLineEdit *field, Command command)
{
    switch (command) {
    case Command::undo: field->undo(); break;
    case Command::redo: field->redo(); break;
    case Command::cut: field->cut(); break;
    case Command::copy: field->copy(); break;
    case Command::paste: field->paste(); break;
    case Command::deleteSelection: field->del(); break;
    case Command::selectAll: field->selectAll(); break;
    default: break;
    }
}

// QTextEdit and QPlainTextEdit share these members without sharing a base class that has them.
template <typename TextArea>
bool canEdit(TextArea *area, Command command)
{
    const bool writable = !area->isReadOnly();
    const bool hasSelection = area->textCursor().hasSelection();
    switch (command) {
    case Command::undo: return writable && area->document()->isUndoAvailable();
    case Command::redo: return writable && area->document()->isRedoAvailable();
    case Command::cut: return writable && hasSelection;
    case Command::copy: return hasSelection;
    case Command::paste: return writable && area->canPaste();
    case Command::deleteSelection: return writable && hasSelection;
    case Command::selectAll: return !area->document()->isEmpty();
    default: return false;
    }
}

template <typename TextArea>
void edit(TextArea *area, Command command)
{
    switch (command) {
    case Command::undo: area->undo(); break;
    case Command::redo: area->redo(); break;
    case Command::cut: area->cut(); break;
    case Command::copy: area->copy(); break;
    case Command::paste: area->paste(); break;
    case Command::deleteSelection: {
        QTextCursor cursor = area->textCursor();
        cursor.removeSelectedText();
        area->setTextCursor(cursor);
        break;
    }
    case Command::selectAll: area->selectAll(); break;
    default: break;
    }
}

bool canEditFocus(Command command)
{
    QWidget *focus = QApplication::focusWidget();
    if (QLineEdit *field = focusedLineEdit(focus))
        return canEdit(field, command);
    if (auto *richArea = qobject_cast<QTextEdit *>(focus))
        return canEdit(richArea, command);
    if (auto *plainArea = qobject_cast<QPlainTextEdit *>(focus))
        return canEdit(plainArea, command);
    if (auto *view = qobject_cast<QAbstractItemView *>(focus))
        return command == Command::selectAll && view->selectionMode() >= QAbstractItemView::MultiSelection;
    return false;
}

void editFocus(Command command)
{
    QWidget *focus = QApplication::focusWidget();
    if (QLineEdit *field = focusedLineEdit(focus))
        edit(field, command);
    else if (auto *richArea = qobject_cast<QTextEdit *>(focus))
        edit(richArea, command);
    else if (auto *plainArea = qobject_cast<QPlainTextEdit *>(focus))
        edit(plainArea, command);
    else if (auto *view = qobject_cast<QAbstractItemView *>(focus))
        view->selectAll();
}

void showAboutPanel()
{
    const QString name = QGuiApplication::applicationDisplayName();
    QMessageBox box(QMessageBox::NoIcon, QString(),
                    QStringLiteral("<b>%1</b><br>%2").arg(name.toHtmlEscaped(),
                                                          QCoreApplication::applicationVersion().toHtmlEscaped()),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setIconPixmap(QApplication::windowIcon().pixmap(aboutIconSize, aboutIconSize));
    DialogLook::dress(&box);
    box.exec();
}

} // namespace

bool canPerform(Command command)
{
    if (isEditCommand(command))
        return canEditFocus(command);
    switch (command) {
    case Command::closeWindow:
    case Command::minimize:
    case Command::zoom:
        return QApplication::activeWindow() != nullptr;
    case Command::about:
    case Command::checkForUpdates:
    case Command::quit:
        return true;
    default:
        return false;
    }
}

void perform(Command command)
{
    if (isEditCommand(command)) {
        editFocus(command);
        return;
    }
    QWidget *window = QApplication::activeWindow();
    switch (command) {
    case Command::about:
        showAboutPanel();
        break;
    case Command::checkForUpdates:
        AppUpdater::shared().checkNow();
        break;
    case Command::quit:
        QCoreApplication::quit();
        break;
    case Command::closeWindow:
        if (window)
            window->close();
        break;
    case Command::minimize:
        if (window)
            window->showMinimized();
        break;
    case Command::zoom:
        if (window && window->isMaximized())
            window->showNormal();
        else if (window)
            window->showMaximized();
        break;
    default:
        break;
    }
}

} // namespace StandardCommands
