#include "UI/View.h"

#include "UI/PaletteEnvironment.h"

namespace View {

void palette(QWidget *root, const Palette &palette)
{
    PaletteEnvironment::of(root)->setPalette(palette);
}

} // namespace View
