#include "Settings/SettingsPrompts.h"

#include "Localization/LocalizationManager.h"
#include "Settings/ApplicationChooser.h"
#include "UI/DialogLook.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace SettingsPrompts {

namespace {

const char *const jsonFilter = "JSON (*.json)";

} // namespace

void reveal(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    const QFileInfo info(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.isDir() ? path : info.absolutePath()));
}

SettingsView::Prompts real(const LocalizationManager &loc, const Platform::FrontApplicationService *windows)
{
    SettingsView::Prompts prompts;
    prompts.openJson = [](QWidget *parent, const QString &message, const QString &folder) -> std::optional<QString> {
        QFileDialog dialog(parent, message, folder, QString::fromLatin1(jsonFilter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        DialogLook::dress(&dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    prompts.saveJson = [](QWidget *parent, const QString &proposedName) -> std::optional<QString> {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QString::fromLatin1(jsonFilter));
        dialog.setDefaultSuffix(QStringLiteral("json"));
        dialog.selectFile(proposedName);
        DialogLook::dress(&dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    prompts.confirm = [](QWidget *parent, const QString &title, const QString &body, const QString &confirm,
                         const QString &cancel) {
        // Every question asked here replaces or removes something for good.
        QMessageBox box(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, parent);
        DialogLook::markIrreversible(&box);
        box.setWindowModality(Qt::ApplicationModal);
        box.setInformativeText(body);
        QPushButton *yes = box.addButton(confirm, QMessageBox::AcceptRole);
        box.addButton(cancel, QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        DialogLook::dress(&box);
        box.exec();
        return box.clickedButton() == yes;
    };
    prompts.chooseApplications = [&loc, windows](QWidget *parent) { return ApplicationChooser::choose(parent, loc, windows); };
    prompts.reveal = &reveal;
    prompts.open = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    prompts.beep = [] { QApplication::beep(); };
    return prompts;
}

} // namespace SettingsPrompts
