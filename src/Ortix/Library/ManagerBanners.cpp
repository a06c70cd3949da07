#include "Library/ManagerBanners.h"

#include "UI/AppearanceSettings.h"
#include "UI/Palette.h"

#include <QPainter>

Hatch::Hatch(const AppearanceSettings &appearance, QWidget *parent)
    : QWidget(parent)
    , m_appearance(appearance)
{
}

void Hatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::named(m_appearance.palette()).field.resolved(), stripeWidth, Qt::SolidLine, Qt::FlatCap));
    const qreal h = height();
    for (qreal x = -h; x < width(); x += stripeStep)
        painter.drawLine(QPointF(x, h), QPointF(x + h, 0));
}

PaletteDivider::PaletteDivider(const AppearanceSettings &appearance, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_appearance(appearance)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void PaletteDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::named(m_appearance.palette()).line.resolved());
}
