#pragma once

#include <QColor>

// Contrast between two colours as the accessibility guidelines measure it (relative luminance in
// sRGB), and colours that reach a given contrast without leaving their palette's family.
namespace Contrast {

// Controls and their parts must stand out from what surrounds them by this much.
inline constexpr qreal controlMinimum = 3.0;
// Text of body size must stand out from what it is drawn on by this much.
inline constexpr qreal textMinimum = 4.5;

// From 1 (the same luminance) to 21 (black on white); opacity is ignored.
qreal ratio(const QColor &a, const QColor &b);

// `from` taken `share` of the way to `to`, channel by channel: a colour laid over another at that
// strength, made opaque.
QColor mixed(const QColor &from, const QColor &to, qreal share);

// `color` moved toward `toward` just far enough to stand out from `background` by `minimum`, so a
// palette's divider colour becomes an outline that can be seen; `toward` when even that falls short.
QColor reaching(const QColor &color, const QColor &toward, const QColor &background, qreal minimum = controlMinimum);

// `color` moved toward black or white, whichever stands out more from `background`, just far
// enough to reach `minimum` on it: a text colour that can be read on a fill of any shade.
QColor legible(const QColor &color, const QColor &background, qreal minimum = textMinimum);

} // namespace Contrast
