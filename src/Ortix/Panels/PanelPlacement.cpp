#include "Panels/PanelPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace PanelPlacement {

void centreOnPointerScreen(QWidget *window, qreal heightShare)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    const int x = visible.x() + (visible.width() - size.width()) / 2;
    const int y = visible.y() + qRound(visible.height() * heightShare) - size.height() / 2;
    window->move(x, y);
}

} // namespace PanelPlacement
