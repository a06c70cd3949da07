#include "UI/SvgIconEngine.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// Disabled controls show their icon faded, as the platform's own symbols do.
constexpr qreal disabledOpacity = 0.35;

} // namespace

SvgIconEngine::SvgIconEngine(const QByteArray &svg)
    : m_svg(svg)
{
}

SvgIconEngine::SvgIconEngine(const QByteArray &svg, const Color &tint)
    : m_svg(svg)
    , m_paletteTint(tint)
{
}

SvgIconEngine::SvgIconEngine(const QByteArray &svg, const QColor &tint)
    : m_svg(svg)
    , m_fixedTint(tint)
{
}

QImage SvgIconEngine::render(const QByteArray &svg, const QSize &size, const QColor &tint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || size.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred at its own aspect ratio, so a wide symbol is not squeezed into a square.
    QSizeF drawn = renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
    drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((size.width() - drawn.width()) / 2,
                                             (size.height() - drawn.height()) / 2),
                                     drawn));
    if (tint.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    return image;
}

QColor SvgIconEngine::tintFor(QIcon::Mode mode) const
{
    QColor tint = m_paletteTint ? m_paletteTint->resolved() : m_fixedTint;
    if (tint.isValid() && mode == QIcon::Disabled)
        tint.setAlphaF(tint.alphaF() * disabledOpacity);
    return tint;
}

void SvgIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                                QIcon::State)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage image = render(m_svg, rect.size() * scale, tintFor(mode));
    painter->drawImage(rect, image);
}

QPixmap SvgIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap SvgIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State,
                                          qreal scale)
{
    QPixmap pixmap = QPixmap::fromImage(render(m_svg, size * scale, tintFor(mode)));
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QIconEngine *SvgIconEngine::clone() const
{
    return new SvgIconEngine(*this);
}

QString SvgIconEngine::key() const
{
    return QStringLiteral("ortix-svg");
}

bool SvgIconEngine::isNull()
{
    return m_svg.isEmpty();
}
