#include "Panels/PanelTitleStrip.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

PanelTitleStrip::PanelTitleStrip(QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
}

QToolButton *PanelTitleStrip::addCloseButton(const QString &accessibleName)
{
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    close->setToolTip(accessibleName);
    close->setAccessibleName(accessibleName);
    m_row->addWidget(close, 0, Qt::AlignVCenter);
    return close;
}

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
