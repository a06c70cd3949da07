#pragma once

#include "Panels/PanelDrag.h"

#include <QWidget>

// The title strip of a frameless floating panel: dragging it moves the panel the way a title bar
// would.
class PanelTitleStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PanelDrag m_drag;
};
