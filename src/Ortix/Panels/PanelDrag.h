#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moves a frameless panel by a drag on a part of it that does nothing else (a title strip, the
// background). The window manager moves it when it offers to; otherwise, or where there is no
// window manager, the panel follows the pointer itself.
class PanelDrag
{
public:
    // Each returns true when it took the event.
    bool press(QWidget *surface, QMouseEvent *event);
    bool move(QWidget *surface, QMouseEvent *event);
    bool release(QMouseEvent *event);

private:
    bool m_following = false;
    QPoint m_grabOffset;
};
