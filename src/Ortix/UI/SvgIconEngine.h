#pragma once

#include "UI/Color.h"

#include <QByteArray>
#include <QIconEngine>

#include <optional>

// Draws an SVG at whatever size and pixel ratio it is asked for, without the SVG icon plugin.
// With a tint, the SVG's own colours are kept only as coverage and filled with the tint, so an
// icon set drawn in black takes any palette colour; a palette colour as tint is resolved at each
// drawing and so follows the light or dark look. Without one, the SVG keeps its colours.
class SvgIconEngine final : public QIconEngine
{
public:
    explicit SvgIconEngine(const QByteArray &svg);
    SvgIconEngine(const QByteArray &svg, const Color &tint);
    SvgIconEngine(const QByteArray &svg, const QColor &tint);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

    // The SVG at `size` device pixels, tinted when `tint` is valid; transparent where the SVG
    // draws nothing.
    static QImage render(const QByteArray &svg, const QSize &size, const QColor &tint);

private:
    QColor tintFor(QIcon::Mode mode) const;

    QByteArray m_svg;
    std::optional<Color> m_paletteTint;
    QColor m_fixedTint;
};
