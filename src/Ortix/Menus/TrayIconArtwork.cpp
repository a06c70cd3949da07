#include "Menus/TrayIconArtwork.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace TrayIconArtwork {

namespace {

const QString artworkResource = QStringLiteral(":/AppIcon.svg");

// The ink's strength on the tile: paused dims it, as a switched-off state does on a panel.
constexpr qreal pausedStrength = 0.45;
// The ring of the other shade around the tile, in logical pixels.
constexpr qreal ringWidth = 1.0;
// The picture is cut out where the artwork is light: its white marks and its cursor, not the
// tile's blue (the artwork's own shades fall well apart on this scale of luma).
constexpr qreal tileLuma = 0.42;
constexpr qreal markLuma = 0.75;
// The badge's diameter as a share of the icon.
constexpr qreal badgeShare = 0.56;

qreal luma(QRgb pixel)
{
    return (0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)) / 255.0;
}

// The artwork at `pixels` square, unpremultiplied; empty when the resource cannot be read.
QImage artwork(int pixels)
{
    static const QByteArray svg = [] {
        QFile file(artworkResource);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(image.rect()));
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The tile's coverage grown by `radius` pixels: where the ring of the other shade goes.
QImage grown(const QImage &coverage, int radius)
{
    QImage result(coverage.size(), QImage::Format_Alpha8);
    for (int y = 0; y < coverage.height(); ++y) {
        uchar *line = result.scanLine(y);
        for (int x = 0; x < coverage.width(); ++x) {
            int most = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (dx * dx + dy * dy > radius * radius + radius)
                        continue;
                    const QPoint at(x + dx, y + dy);
                    if (coverage.rect().contains(at))
                        most = std::max(most, qAlpha(coverage.pixel(at)));
                }
            }
            line[x] = uchar(most);
        }
    }
    return result;
}

void paintBadge(QPainter &painter, qreal size, bool warning, const QColor &ink, const QColor &plate)
{
    const qreal diameter = size * badgeShare;
    const QRectF badge(size - diameter, size - diameter, diameter, diameter);
    painter.setPen(QPen(plate, ringWidth));
    painter.setBrush(ink);
    painter.drawEllipse(badge.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    const QPointF centre = badge.center();
    const qreal unit = diameter / 8;
    if (warning) {
        painter.drawRoundedRect(QRectF(centre.x() - unit * 0.75, centre.y() - unit * 2.8, unit * 1.5, unit * 3.6), unit / 2, unit / 2);
        painter.drawEllipse(QPointF(centre.x(), centre.y() + unit * 2.2), unit * 0.85, unit * 0.85);
    } else {
        painter.drawRect(QRectF(centre.x() - unit * 2, centre.y() - unit * 2.2, unit * 1.4, unit * 4.4));
        painter.drawRect(QRectF(centre.x() + unit * 0.6, centre.y() - unit * 2.2, unit * 1.4, unit * 4.4));
    }
}

} // namespace

QImage image(int size, bool paused, bool warning, bool dark, qreal devicePixelRatio)
{
    const int pixels = qRound(size * devicePixelRatio);
    const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor plate = dark ? QColor(Qt::black) : QColor(Qt::white);
    const qreal strength = paused ? pausedStrength : 1.0;

    const QImage source = artwork(pixels);
    const QImage ring = grown(source, std::max(1, qRound(ringWidth * devicePixelRatio)));
    QImage result(pixels, pixels, QImage::Format_ARGB32);
    for (int y = 0; y < pixels; ++y) {
        const uchar *ringLine = ring.constScanLine(y);
        for (int x = 0; x < pixels; ++x) {
            const QRgb pixel = source.pixel(x, y);
            const qreal cut = std::clamp((luma(pixel) - tileLuma) / (markLuma - tileLuma), 0.0, 1.0);
            const qreal inkAlpha = qAlpha(pixel) / 255.0 * (1 - cut) * strength;
            // The plate under the ink, opaque wherever the ring reaches: ink over plate.
            const qreal plateAlpha = ringLine[x] / 255.0 * (paused ? 0.8 * strength + 0.2 : 1.0);
            const qreal alpha = inkAlpha + plateAlpha * (1 - inkAlpha);
            if (alpha <= 0) {
                result.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            const auto mix = [&](int inkChannel, int plateChannel) {
                return qRound((inkChannel * inkAlpha + plateChannel * plateAlpha * (1 - inkAlpha)) / alpha);
            };
            result.setPixel(x, y, qRgba(mix(ink.red(), plate.red()), mix(ink.green(), plate.green()),
                                        mix(ink.blue(), plate.blue()), qRound(alpha * 255)));
        }
    }
    result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(devicePixelRatio);
    if (paused || warning) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBadge(painter, size, warning, ink, plate);
    }
    return result;
}

} // namespace TrayIconArtwork
