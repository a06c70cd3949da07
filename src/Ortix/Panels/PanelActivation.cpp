#include "Panels/PanelActivation.h"

#include "Platform/FrontApplicationService.h"

#include <QWidget>

void PanelActivation::bringToFront(QWidget *window) const
{
    window->show();
    window->raise();
    window->activateWindow();
    if (windowManager) {
        Platform::FrontApplication panel;
        panel.windowId = static_cast<quint32>(window->winId());
        windowManager->activate(panel, serverTime);
    }
}
