#pragma once

#include <QImage>
#include <QList>

// The program's icon as a tray icon: the artwork's tile in one ink, its picture (the typed
// abbreviation turning into text) cut out of it, the way freedesktop panels show symbolic icons.
// The ink is the shade that stands out from the panels the desktop prefers (black on light, white
// on dark); a plate of the other shade fills the tile behind the ink and rings it, so the icon also
// reads on a panel of the other shade.
namespace TrayIconArtwork {

// The sizes panels ask for, in logical pixels: 16 on small panels, 22 and 24 on most.
inline const QList<int> sizes = {16, 22, 24};

// The icon `size` logical pixels square at `devicePixelRatio`. Paused dims the tile and badges it
// with two bars; a keyboard out of reach badges it with an exclamation mark, which wins over the
// bars. The badge sits at the bottom-right corner, in full ink whatever the tile's strength.
QImage image(int size, bool paused, bool warning, bool dark, qreal devicePixelRatio = 1.0);

} // namespace TrayIconArtwork
