#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moves a frameless panel by a drag on a part of it that does nothing else (a title strip, the
// background). The window manager moves it when it offers to; otherwise, or where there is no
// window manager, the panel follows the pointer itself.
//
// The move starts only once the pointer has really moved with the button down: a window manager
// asked to move a window on a mere click stays in its move mode and keeps the keyboard, so the
// keys typed next into the panel would go to the window manager instead.
class PanelDrag
{
public:
    // Each returns true when it took the event.
    bool press(QWidget *surface, QMouseEvent *event);
    bool move(QWidget *surface, QMouseEvent *event);
    bool release(QMouseEvent *event);

private:
    enum class State { idle, pressed, following };
    State m_state = State::idle;
    QPoint m_pressedAt;
    QPoint m_grabOffset;
};
