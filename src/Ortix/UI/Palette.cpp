#include "UI/Palette.h"

namespace {

// The palettes' identity: light and dark values of every colour, and their shapes.
Palette calamaio()
{
    Palette p;
    p.id = PaletteID::calamaio;
    p.ink = Color::dynamic(0x1F3F8A, 0x8EABFF);
    p.onInk = Color::dynamic(0xFFFFFF, 0x0F1730);
    p.window = Color::dynamic(0xFFFFFF, 0x1B1E25);
    p.sidebar = Color::dynamic(0xF3F4F6, 0x21252D);
    p.field = Color::dynamic(0xEFF1F4, 0x272B34);
    p.line = Color::dynamic(0xDCDFE4, 0x333845);
    p.muted = Color::dynamic(0x5F6675, 0x9AA1B0);
    p.ok = Color::dynamic(0x1F6F4F, 0x74D0A2);
    p.warn = Color::dynamic(0xA5441B, 0xF0A070);
    p.radius = 10;
    p.smallRadius = 7;
    p.rounded = false;
    p.borderWidth = 1;
    return p;
}

Palette blackAndWhite()
{
    Palette p;
    p.id = PaletteID::blackAndWhite;
    p.ink = Color::dynamic(0x111111, 0xF2F2F2);
    p.onInk = Color::dynamic(0xFFFFFF, 0x111111);
    p.window = Color::dynamic(0xFFFFFF, 0x161616);
    p.sidebar = Color::dynamic(0xF5F5F5, 0x1C1C1C);
    p.field = Color::dynamic(0xF0F0F0, 0x222222);
    p.line = Color::dynamic(0xD9D9D9, 0x303030);
    p.muted = Color::dynamic(0x666666, 0x9A9A9A);
    p.ok = Color::dynamic(0x111111, 0xF2F2F2);
    p.warn = Color::dynamic(0x111111, 0xF2F2F2);
    p.radius = 8;
    p.smallRadius = 6;
    p.rounded = false;
    p.borderWidth = 1;
    return p;
}

Palette watercolour()
{
    Palette p;
    p.id = PaletteID::watercolour;
    p.ink = Color::dynamic(0x9C553D, 0xE9A385);
    p.onInk = Color::dynamic(0xFFFFFF, 0x2A1A12);
    p.window = Color::dynamic(0xFFFAF4, 0x2A221D);
    p.sidebar = Color::dynamic(0xF7EEE3, 0x312822);
    p.field = Color::dynamic(0xF4EADF, 0x382E27);
    p.line = Color::dynamic(0xE7D8C6, 0x46392F);
    p.muted = Color::dynamic(0x756557, 0xB9A796);
    p.ok = Color::dynamic(0x4B7056, 0x9CC8A7);
    p.warn = Color::dynamic(0x955A1B, 0xE8B070);
    p.radius = 12;
    p.smallRadius = 8;
    p.rounded = false;
    p.borderWidth = 1;
    return p;
}

Palette petalo()
{
    Palette p;
    p.id = PaletteID::petalo;
    p.ink = Color::dynamic(0xC2185B, 0xFF6FA8);
    p.onInk = Color::dynamic(0xFFFFFF, 0x2A0716);
    p.window = Color::dynamic(0xFFFFFF, 0x26171F);
    p.sidebar = Color::dynamic(0xFDF2F7, 0x2E1C26);
    p.field = Color::dynamic(0xFBEEF4, 0x34202B);
    p.line = Color::dynamic(0xF0D5E1, 0x4A2F3D);
    p.muted = Color::dynamic(0x876172, 0xC39AAE);
    p.ok = Color::dynamic(0x2E7958, 0x7FD3AC);
    p.warn = Color::dynamic(0xB2471F, 0xFFAB80);
    p.radius = 18;
    p.smallRadius = 12;
    p.rounded = true;
    p.borderWidth = 1;
    return p;
}

Palette brick()
{
    Palette p;
    p.id = PaletteID::brick;
    p.ink = Color::dynamic(0x0055BF, 0xF2CD37);
    p.onInk = Color::dynamic(0xFFFFFF, 0x05131D);
    p.window = Color::dynamic(0xFBF7EE, 0x05131D);
    p.sidebar = Color::dynamic(0xF2E8D2, 0x0A3463);
    p.field = Color::dynamic(0xFFFFFF, 0x143E73);
    p.line = Color::dynamic(0x05131D, 0x6C6E68);
    p.muted = Color::dynamic(0x666762, 0xA7ABAF);
    p.ok = Color::dynamic(0x227640, 0xBBE90B);
    p.warn = Color::dynamic(0xA15100, 0xFE8E20);
    p.radius = 4;
    p.smallRadius = 3;
    p.rounded = false;
    p.borderWidth = 2;
    p.headingColor = Color::dynamic(0x05131D, 0xFFFFFF);
    p.switchColor = Color::dynamic(0xC91A09, 0xEF5340);
    p.switchKnobColor = Color::white();
    const Color white = Color::white();
    const Color ink = Color::fixed(0x05131D);
    p.tiles = {
        {Color::fixed(0xC91A09), white}, {Color::fixed(0xF2CD37), ink},
        {Color::fixed(0x0055BF), white}, {Color::fixed(0x237841), white},
        {Color::fixed(0xFE8A18), ink},   {Color::fixed(0x36AEBF), ink},
        {Color::fixed(0xBBE90B), ink},   {Color::fixed(0x923978), white},
        {Color::fixed(0xFF698F), ink},   {Color::fixed(0x078BC9), ink},
    };
    return p;
}

} // namespace

Palette Palette::named(PaletteID id)
{
    switch (id) {
    case PaletteID::calamaio:
        return calamaio();
    case PaletteID::blackAndWhite:
        return blackAndWhite();
    case PaletteID::watercolour:
        return watercolour();
    case PaletteID::petalo:
        return petalo();
    case PaletteID::brick:
        return brick();
    }
    return calamaio();
}
