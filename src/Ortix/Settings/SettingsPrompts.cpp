#include "Settings/SettingsPrompts.h"

#include "Desktop/DesktopFileChooser.h"
#include "Localization/LocalizationManager.h"
#include "Settings/ApplicationChooser.h"
#include "UI/DialogLook.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <memory>

namespace SettingsPrompts {

namespace {

const char *const jsonFilterName = "JSON";
const char *const jsonPattern = "*.json";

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
    QMessageBox box(QMessageBox::Information, QString(),
                    loc.localized(QStringLiteral("settings.files.openFailed")) + QStringLiteral("\n\n") + path,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("settings.files.openFailed"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    DialogLook::dress(&box);
    box.exec();
}

SettingsView::Prompts real(const LocalizationManager &loc, const Platform::FrontApplicationService *windows,
                           const QDBusConnection &bus)
{
    SettingsView::Prompts prompts;
    // One chooser for both, so a second click while the desktop's chooser is open is not a second
    // chooser.
    const auto files = std::make_shared<DesktopFileChooser>(bus);
    prompts.openJson = [files](QWidget *parent, const QString &message, const QString &folder) {
        FileRequest request;
        request.title = message;
        request.folder = folder;
        request.filterName = QString::fromLatin1(jsonFilterName);
        request.pattern = QString::fromLatin1(jsonPattern);
        return files->choose(parent, request);
    };
    prompts.saveJson = [files](QWidget *parent, const QString &message, const QString &proposedName,
                               const QString &folder) {
        FileRequest request;
        request.mode = FileRequest::Mode::save;
        request.title = message;
        request.folder = folder;
        request.proposedName = proposedName;
        request.filterName = QString::fromLatin1(jsonFilterName);
        request.pattern = QString::fromLatin1(jsonPattern);
        return files->choose(parent, request);
    };
    prompts.confirm = [](QWidget *parent, const QString &title, const QString &body, const QString &confirm,
                         const QString &cancel) {
        // Every question asked here replaces or removes something for good: Return presses
        // Cancel until the user picks the other button.
        QMessageBox box(QMessageBox::NoIcon, QString(), title, QMessageBox::NoButton, parent);
        DialogLook::markIrreversible(&box);
        box.setWindowModality(Qt::ApplicationModal);
        box.setInformativeText(body);
        QPushButton *yes = box.addButton(confirm, QMessageBox::AcceptRole);
        QPushButton *no = box.addButton(cancel, QMessageBox::RejectRole);
        box.setDefaultButton(no);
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
