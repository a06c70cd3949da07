#pragma once

#include <QtGlobal>

class QWidget;

// Where a floating panel opens: on the screen the user is working on, which the pointer tells
// best, and never across two screens.
namespace PanelPlacement {

// Moves `window` onto the usable area of the screen under the pointer (the primary screen when no
// screen is under it), centred across, with its centre `heightShare` of the height below the top:
// a half puts it in the middle.
void centreOnPointerScreen(QWidget *window, qreal heightShare = 0.5);

} // namespace PanelPlacement
