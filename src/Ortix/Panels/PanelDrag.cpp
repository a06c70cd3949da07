#include "Panels/PanelDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool PanelDrag::press(QWidget *surface, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_state = State::pressed;
    m_pressedAt = event->globalPosition().toPoint();
    m_grabOffset = m_pressedAt - surface->window()->pos();
    return true;
}

bool PanelDrag::move(QWidget *surface, QMouseEvent *event)
{
    if (m_state == State::idle || !(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint pointer = event->globalPosition().toPoint();
    QWidget *window = surface->window();
    if (m_state == State::pressed) {
        if ((pointer - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        // The window manager takes the pointer from here on and ends the move on release; the
        // release never reaches the panel, so the next press starts afresh.
        if (window->windowHandle() && window->windowHandle()->startSystemMove()) {
            m_state = State::idle;
            return true;
        }
        m_state = State::following;
    }
    window->move(pointer - m_grabOffset);
    return true;
}

bool PanelDrag::release(QMouseEvent *event)
{
    if (m_state == State::idle || event->button() != Qt::LeftButton)
        return false;
    m_state = State::idle;
    return true;
}
