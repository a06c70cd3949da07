#include "Panels/SemanticStyle.h"

#include "UI/Typography.h"

#include <QWidget>

namespace SemanticStyle {

namespace {

// The shares of the text colour that the desktop's secondary, tertiary and quaternary levels
// keep: enough contrast for hints, less than for content.
constexpr qreal secondaryAlpha = 0.55;
constexpr qreal tertiaryAlpha = 0.3;
constexpr qreal quaternaryAlpha = 0.12;

QColor textColor(const QWidget *widget, qreal alpha)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(alpha);
    return color;
}

} // namespace

QColor primaryLabel(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor secondaryLabel(const QWidget *widget)
{
    return textColor(widget, secondaryAlpha);
}

QColor tertiaryLabel(const QWidget *widget)
{
    return textColor(widget, tertiaryAlpha);
}

QColor quaternaryFill(const QWidget *widget)
{
    return textColor(widget, quaternaryAlpha);
}

QColor accent(const QWidget *widget)
{
    return widget->palette().color(QPalette::Highlight);
}

QFont monospaced(TextStyle style, QFont::Weight weight)
{
    QFont font = Typography::sized(style);
    font.setFamilies(Typography::fixedFamilies());
    font.setStyleHint(QFont::Monospace);
    font.setWeight(weight);
    return font;
}

QString css(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

} // namespace SemanticStyle
