#include "Panels/SemanticStyle.h"

#include "UI/Contrast.h"
#include "UI/PaletteEnvironment.h"
#include "UI/Typography.h"

#include <QWidget>

namespace SemanticStyle {

namespace {

// The shares of the text colour that the desktop's secondary, tertiary and quaternary levels
// keep: enough contrast for hints, less than for content.
constexpr qreal secondaryAlpha = 0.55;
constexpr qreal tertiaryAlpha = 0.3;
constexpr qreal quaternaryAlpha = 0.12;
// Hints are subdued, never faint: a text level still reads on the window and on the side
// surfaces of a palette, which are a shade off the window.
constexpr qreal readableOnSurfaces = 5.0;

QColor textColor(const QWidget *widget, qreal alpha)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(alpha);
    return color;
}

// What the widget's texts stand on: its window colour, or its parent's where a style sheet made
// its own background transparent.
QColor backdrop(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QColor window = w->palette().color(QPalette::Window);
        if (window.alpha() == 255)
            return window;
    }
    return widget->palette().color(QPalette::Window);
}

// The text colour laid over the window at `share`, taken back toward the text as far as it must
// go to stay readable.
QColor readableLevel(const QWidget *widget, qreal share)
{
    const QColor text = widget->palette().color(QPalette::WindowText);
    const QColor window = backdrop(widget);
    return Contrast::reaching(Contrast::mixed(window, text, share), text, window, readableOnSurfaces);
}

} // namespace

QColor primaryLabel(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor secondaryLabel(const QWidget *widget)
{
    return readableLevel(widget, secondaryAlpha);
}

QColor tertiaryLabel(const QWidget *widget)
{
    return readableLevel(widget, tertiaryAlpha);
}

QColor quaternaryFill(const QWidget *widget)
{
    return textColor(widget, quaternaryAlpha);
}

QColor accent(const QWidget *widget)
{
    return PaletteEnvironment::accent(widget);
}

QColor onAccent(const QWidget *widget)
{
    if (!widget)
        return QColor(Qt::white);
    return PaletteEnvironment::withAccent(widget->palette(), widget).color(QPalette::HighlightedText);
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
