#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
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

// How many pixels of `area` (within the image) have each colour, taken as opaque.
inline QHash<QRgb, int> colourCounts(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    }
    return counts;
}

// The colour most of the counted pixels have: the surface that texts and symbols stand on.
inline QRgb mostCommon(const QHash<QRgb, int> &counts)
{
    QRgb colour = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            colour = it.key();
        }
    }
    return colour;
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
