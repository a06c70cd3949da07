#include "Desktop/DesktopFileChooser.h"

#include "UI/DialogLook.h"
#include "UI/WindowFit.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

namespace {

// Room for the name, size, type and date columns of a dated backup's row, with the places list.
constexpr QSize dialogSize(860, 520);

// Once the dialog has made its list: the name takes what the other columns leave, and those are
// as wide as their longest entry, so neither "JSON File" nor a date is cut.
void fitColumns(QFileDialog &dialog)
{
    for (QTreeView *list : dialog.findChildren<QTreeView *>()) {
        QHeaderView *header = list->header();
        if (header->count() < 2)
            continue;
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace

DesktopFileChooser::DesktopFileChooser(const QDBusConnection &bus)
    : m_portal(bus)
{
}

std::optional<QString> DesktopFileChooser::choose(QWidget *parent, const FileRequest &request)
{
    const PortalFileChooser::Answer answer = m_portal.choose(parent, request);
    switch (answer.outcome) {
    case PortalFileChooser::Outcome::chosen:
        return answer.path;
    case PortalFileChooser::Outcome::cancelled:
        return std::nullopt;
    case PortalFileChooser::Outcome::unavailable:
        break;
    }
    return chooseInDialog(parent, request);
}

std::optional<QString> DesktopFileChooser::chooseInDialog(QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setObjectName(QStringLiteral("fileChooser"));
    // Qt's own dialog: the desktop's is the portal's, asked first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.pattern.isEmpty())
        dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(request.filterName, request.pattern));
    dialog.setViewMode(QFileDialog::Detail);
    if (request.mode == FileRequest::Mode::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const qsizetype dot = request.pattern.lastIndexOf(u'.');
        if (dot >= 0)
            dialog.setDefaultSuffix(request.pattern.mid(dot + 1));
        dialog.selectFile(request.proposedName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    DialogLook::dress(&dialog);
    // The list exists once the dialog runs.
    QTimer::singleShot(0, &dialog, [&dialog] { fitColumns(dialog); });
    if (const QScreen *screen = parent ? parent->screen() : dialog.screen()) {
        dialog.resize(WindowFit::fitted(dialogSize, dialog.minimumSizeHint(), screen->availableGeometry(),
                                        WindowFit::decoration(&dialog)));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
