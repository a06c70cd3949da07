#pragma once

#include "Color.h"

#include <QByteArray>
#include <QIconEngine>

#include <optional>

// Draws a one-colour SVG in a tint chosen when it is drawn: the SVG's own colours are kept only
// as coverage, so an icon set drawn in black takes any palette colour. A palette colour given as
// the tint is resolved at each drawing and so follows the light or dark look.
class TintedSvgIconEngine final : public QIconEngine
{
public:
    TintedSvgIconEngine(const QByteArray &svg, const Color &tint);
    TintedSvgIconEngine(const QByteArray &svg, const QColor &tint);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

    // The SVG at `size` device pixels, tinted; transparent where the SVG draws nothing.
    static QImage render(const QByteArray &svg, const QSize &size, const QColor &tint);

private:
    QColor tintFor(QIcon::Mode mode) const;

    QByteArray m_svg;
    std::optional<Color> m_paletteTint;
    QColor m_fixedTint;
};
