#include "Library/LibraryAlert.h"

#include "UI/DialogLook.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace LibraryAlert {

bool ask(QWidget *parent, const QString &message, const QString &informative, const QString &confirm,
         const QString &cancel, QLineEdit *accessory, Stakes stakes)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("libraryAlert"));
    box.setWindowModality(Qt::ApplicationModal);
    if (stakes == Stakes::irreversible)
        DialogLook::markIrreversible(&box);
    box.setText(message);
    box.setTextFormat(Qt::PlainText);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    QPushButton *first = box.addButton(confirm, QMessageBox::AcceptRole);
    first->setObjectName(QStringLiteral("confirm"));
    QPushButton *second = box.addButton(cancel, QMessageBox::RejectRole);
    second->setObjectName(QStringLiteral("cancel"));
    // Return must not delete for good: a question that cannot be undone starts on Cancel, as GNOME
    // and KDE do; the order of the buttons stays.
    box.setDefaultButton(stakes == Stakes::irreversible ? second : first);
    box.setEscapeButton(second);
    if (accessory) {
        // The field goes between the texts and the buttons.
        auto *grid = qobject_cast<QGridLayout *>(box.layout());
        auto *buttons = box.findChild<QDialogButtonBox *>();
        if (grid && buttons) {
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
            grid->removeWidget(buttons);
            grid->addWidget(accessory, row, 1, 1, grid->columnCount() - 1, Qt::AlignLeft);
            grid->addWidget(buttons, row + 1, column, rowSpan, columnSpan);
        }
        // The message box gives its default button the focus as it shows; the field takes it
        // right after, so typing goes straight into it.
        QTimer::singleShot(0, accessory, [accessory] { accessory->setFocus(Qt::OtherFocusReason); });
    }
    DialogLook::dress(&box);
    box.exec();
    const bool confirmed = box.clickedButton() == first;
    if (accessory)
        accessory->setParent(nullptr);
    return confirmed;
}

} // namespace LibraryAlert
