#include "Onboarding/OnboardingStepDots.h"

#include "UI/AppearanceSettings.h"
#include "UI/Palette.h"

#include <QPainter>

OnboardingStepDots::OnboardingStepDots(const AppearanceSettings &appearance, int count, QWidget *parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_count(qMax(0, count))
{
    setObjectName(QStringLiteral("stepDots"));
    setFixedSize(qMax(0, m_count * dotSize + (m_count - 1) * spacing), dotSize + 2);
    connect(&m_appearance, &AppearanceSettings::paletteChanged, this, qOverload<>(&QWidget::update));
}

void OnboardingStepDots::setCurrent(int current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

QRectF OnboardingStepDots::dotRect(int index) const
{
    return QRectF(index * (dotSize + spacing), 1, dotSize, dotSize);
}

void OnboardingStepDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Palette::named(m_appearance.palette()).ink.resolved();
    constexpr qreal lineWidth = 1.5;
    for (int i = 0; i < m_count; ++i) {
        // Stroked inside the circle, so a filled and an empty dot have the same size.
        const QRectF circle = dotRect(i).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        painter.setPen(QPen(ink, lineWidth));
        painter.setBrush(i == m_current ? QBrush(ink) : QBrush(Qt::NoBrush));
        painter.drawEllipse(circle);
    }
}
