#include "Settings/QuickAddBindingHelp.h"

#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "Panels/ServiceProvider.h"
#include "Settings/SettingsFrame.h"
#include "UI/DialogLook.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace QuickAddBindingHelp {

QString command()
{
    const QString interfaceName = ServiceProvider::serviceName;
    return QStringLiteral("sh -c 'dbus-send --session --type=method_call --dest=%1 %2 %3.AddToOrtix "
                          "string:\"$(xsel -o)\"'")
        .arg(ServiceProvider::serviceName, ServiceProvider::objectPath, interfaceName);
}

void show(QWidget *parent, const LocalizationManager &loc, const QString &hotKey)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("quickAddBindingHelp"));
    dialog.setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(&dialog);
    column->setSpacing(10);
    // What the dialog is about is said in the body: the title bar names the program.
    QLabel *title = SettingsFrame::text(loc.localized(QStringLiteral("settings.quickAdd.bindTitle")),
                                        TextStyle::headline, &dialog, true);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    QLabel *body = SettingsFrame::text(loc.localized(QStringLiteral("settings.quickAdd.bindBody"), {hotKey}),
                                       TextStyle::body, &dialog, true);
    body->setMinimumWidth(420);
    column->addWidget(body);
    auto *field = new QLineEdit(command(), &dialog);
    field->setObjectName(QStringLiteral("command"));
    field->setReadOnly(true);
    field->setFont(SemanticStyle::monospaced(TextStyle::callout));
    field->setCursorPosition(0);
    column->addWidget(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *copy = buttons->addButton(loc.localized(QStringLiteral("settings.quickAdd.copyCommand")),
                                           QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copy"));
    QObject::connect(copy, &QPushButton::clicked, field, [field] {
        QGuiApplication::clipboard()->setText(field->text());
        field->selectAll();
    });
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(loc.localized(QStringLiteral("settings.quickAdd.close")));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    DialogLook::dress(&dialog);
    dialog.exec();
}

} // namespace QuickAddBindingHelp
