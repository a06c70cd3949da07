#include "Panels/PanelDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool PanelDrag::press(QWidget *surface, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    QWidget *window = surface->window();
    m_following = false;
    if (window->windowHandle() && window->windowHandle()->startSystemMove())
        return true;
    m_following = true;
    m_grabOffset = event->globalPosition().toPoint() - window->pos();
    return true;
}

bool PanelDrag::move(QWidget *surface, QMouseEvent *event)
{
    if (!m_following || !(event->buttons() & Qt::LeftButton))
        return false;
    surface->window()->move(event->globalPosition().toPoint() - m_grabOffset);
    return true;
}

bool PanelDrag::release(QMouseEvent *event)
{
    if (!m_following || event->button() != Qt::LeftButton)
        return false;
    m_following = false;
    return true;
}
