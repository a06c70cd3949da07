#include "Panels/FillInPanel.h"

#include "Panels/FillInPanelWindow.h"

#include <QApplication>

namespace FillInPanel {

QWidget *present(const QString &title, const QList<FillField> &fields, const LocalizationManager &loc,
                 Completion completion, const PanelActivation &activation)
{
    auto *panel = new FillInPanelWindow(title, fields, loc, std::move(completion), activation);
    QObject::connect(panel, &FillInPanelWindow::keyRefused, panel, [] { QApplication::beep(); });
    panel->present();
    return panel;
}

} // namespace FillInPanel
