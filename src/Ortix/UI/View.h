#pragma once

#include "UI/Palette.h"

class QWidget;

namespace View {

// Applies a palette to a window's root widget, once per window and again whenever the palette
// changes: the tint of every control inside becomes `ink`, every InkToggle inside draws in the
// palette's colours, and every text takes the palette's font design (rounded when `rounded`)
// unless a widget inside sets its own family. The tint follows light/dark changes by itself.
void palette(QWidget *root, const Palette &palette);

} // namespace View
