#pragma once

#include "UI/Color.h"
#include "UI/PaletteID.h"

#include <QList>

#include <optional>

// The colours and shapes one palette draws every window with. Views make one with named() each
// time they draw and keep it no longer; the colours pick their light or dark value themselves.
struct Palette
{
    // One decorative tile: its background and the colour of the symbol drawn on it. Callers pick
    // a tile by an index modulo the number of tiles and draw none when there are none.
    struct Tile
    {
        Color fill;
        Color symbol;

        bool operator==(const Tile &) const = default;
    };

    PaletteID id = PaletteID::calamaio;
    Color ink;     // accent: tint of every control, track of a switched-on toggle
    Color onInk;   // drawn on ink
    Color window;  // window background
    Color sidebar; // section boxes and side panes
    Color field;   // input fields and raised surfaces
    Color line;    // dividers and box borders
    Color muted;   // subdued text; at 35 % the track of a switched-off toggle
    Color ok;
    Color warn;
    qreal radius = 0;      // corner radius of boxes
    qreal smallRadius = 0; // corner radius of small elements
    bool rounded = false;  // text uses the rounded font design
    qreal borderWidth = 0; // stroke width of box borders
    std::optional<Color> headingColor;
    std::optional<Color> switchColor;
    std::optional<Color> switchKnobColor;
    QList<Tile> tiles;

    // A fresh value on every call; never fails.
    static Palette named(PaletteID id);

    bool operator==(const Palette &) const = default;
};
