#include "Panels/PanelTitleStrip.h"

#include <QMouseEvent>
#include <QWindow>

void PanelTitleStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
