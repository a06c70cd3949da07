#include "Library/BarButton.h"

#include "UI/AppearanceSettings.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/ReturnKey.h"

#include <QPainter>
#include <QPainterPath>

BarButton::BarButton(const AppearanceSettings &appearance, QWidget *parent)
    : QAbstractButton(parent)
    , m_appearance(appearance)
{
    setFixedSize(frameSize);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    ReturnKey::pressesButton(this);
}

void BarButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void BarButton::setHelp(const QString &help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void BarButton::setShownPressed(bool pressed)
{
    m_shownPressed = pressed;
    update();
}

void BarButton::paintEvent(QPaintEvent *)
{
    const Palette palette = Palette::named(m_appearance.palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_shownPressed || isDown()) {
        QPainterPath shape;
        const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        shape.addRoundedRect(inner, palette.smallRadius, palette.smallRadius);
        painter.fillPath(shape, palette.field.resolved());
        painter.setPen(QPen(palette.line.resolved(), 1));
        painter.drawPath(shape);
    }
    const QColor tint = QWidget::palette().color(QPalette::WindowText);
    const QPixmap symbol = SystemSymbol::pixmap(m_symbol, QSize(symbolSize, symbolSize), tint, devicePixelRatioF());
    const QPoint origin((width() - symbolSize) / 2, (height() - symbolSize) / 2);
    painter.drawPixmap(origin, symbol);
}
