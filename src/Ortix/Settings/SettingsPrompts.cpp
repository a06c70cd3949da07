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

void reveal(const QString &path, const QDBusConnection &bus, const DefaultHandler &openWithDefault,
            const PathNotice &notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    const QFileInfo info(path);
    open(info.isDir() ? path : info.absolutePath(), openWithDefault, notice);
}

void open(const QString &path, const DefaultHandler &openWithDefault, const PathNotice &notice)
{
    if (!openWithDefault(QUrl::fromLocalFile(path)))
        notice(path);
}

void showPath(QWidget *parent, const LocalizationManager &loc, const QString &path)
{
    // One plain-text label: a path is never markup, and only the main text can be selected.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Ortix"),
                    loc.localized(QStringLiteral("settings.files.openFailed")) + QStringLiteral("\n\n") + path,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("settings.files.openFailed"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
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
    const PathNotice notice = [&loc](const QString &path) { showPath(QApplication::activeWindow(), loc, path); };
    prompts.reveal = [notice](const QString &path) {
        reveal(path, QDBusConnection::sessionBus(), &QDesktopServices::openUrl, notice);
    };
    prompts.open = [notice](const QString &path) { open(path, &QDesktopServices::openUrl, notice); };
    prompts.beep = [] { QApplication::beep(); };
    return prompts;
}

} // namespace SettingsPrompts
