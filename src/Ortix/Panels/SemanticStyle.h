#pragma once

#include "UI/TextStyle.h"

#include <QColor>
#include <QFont>

class QWidget;

// The desktop's own colours and faces for the quick panels (search palette, status menu): label
// colours at the standard levels of emphasis, derived from the widget palette in use, the accent
// of the window's palette, and the monospaced face for triggers and keys.
namespace SemanticStyle {

QColor primaryLabel(const QWidget *widget);
// Opaque: subdued levels of the text colour that still read on the widget's window.
QColor secondaryLabel(const QWidget *widget);
QColor tertiaryLabel(const QWidget *widget);
// Key-cap fills, outlines and other faint surfaces.
QColor quaternaryFill(const QWidget *widget);
// The accent of the widget's window (see PaletteEnvironment::accent) and the colour drawn on it.
QColor accent(const QWidget *widget);
QColor onAccent(const QWidget *widget);

// The text style's size in the shipped monospaced face, at the given weight.
QFont monospaced(TextStyle style, QFont::Weight weight = QFont::Normal);

// The colour as a style-sheet value, alpha included.
QString css(const QColor &color);

} // namespace SemanticStyle
