#include "Panels/PanelTitleStrip.h"

#include <QMouseEvent>

void PanelTitleStrip::mousePressEvent(QMouseEvent *event)
{
    if (m_drag.press(this, event)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PanelTitleStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag.move(this, event)) {
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PanelTitleStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag.release(event)) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
