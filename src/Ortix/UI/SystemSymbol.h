#pragma once

#include "UI/Color.h"

#include <QIcon>
#include <QPixmap>
#include <QStringList>

// The symbol images windows name by their system symbol names ("gearshape", "plus",
// "checkmark.circle.fill", ...), drawn from the outline and filled SVG icons vendored under
// resources/data/icons (Tabler Icons, MIT; its licence ships beside them). Every name a window
// uses is listed here once; windows only look names up.
namespace SystemSymbol {

// Every known symbol name, sorted.
QStringList names();

// The resource file of a symbol, or an empty string for an unknown name.
QString resourcePath(const QString &name);

// The symbol drawn in a palette colour, resolved each time the icon is drawn. A null icon for an
// unknown name.
QIcon icon(const QString &name, const Color &tint);
// The symbol drawn in a fixed colour (alpha included).
QIcon icon(const QString &name, const QColor &tint);

// The symbol as a pixmap of `size` logical pixels for a screen of the given pixel ratio, drawn
// in the colour given; a null pixmap for an unknown name.
QPixmap pixmap(const QString &name, const QSize &size, const QColor &tint,
               qreal devicePixelRatio = 1.0);

} // namespace SystemSymbol
