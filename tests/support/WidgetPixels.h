#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// Draws a widget (and its children) over a known background, one image pixel per logical pixel,
// so tests can compare sampled pixels with the colours they expect.
inline QImage renderOver(QWidget *widget, const QColor &background)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// `over` seen through `color` at `opacity`.
inline QColor blend(const QColor &over, const QColor &color, qreal opacity)
{
    const auto channel = [opacity](int a, int b) { return qRound(a + (b - a) * opacity); };
    return QColor(channel(over.red(), color.red()), channel(over.green(), color.green()),
                  channel(over.blue(), color.blue()));
}

// Equal within `tolerance` on each channel (antialiasing and rounding of blends).
inline bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

inline std::string describe(const QColor &c)
{
    return c.name().toStdString();
}
