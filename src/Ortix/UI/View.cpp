#include "View.h"

#include "PaletteEnvironment.h"

namespace View {

void palette(QWidget *root, const Palette &palette)
{
    PaletteEnvironment::of(root)->setPalette(palette);
}

} // namespace View
