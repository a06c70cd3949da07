#pragma once

#include "UI/TextStyle.h"

#include <QFont>
#include <QStringList>

// The program's fonts and the sizes of its text styles, in one place.
//
// Text is drawn in the desktop's own faces: the interface and fixed-width families its Qt platform
// theme names, as fontconfig resolves them. The rounded design puts the shipped Comfortaa before
// them. Faces compiled into the program are the fallback: DejaVu Sans (with DejaVu Sans Mono for
// the escape-key glyph DejaVu Sans lacks) when the desktop names no face, and for key and arrow
// glyphs the desktop's face lacks. Sizes are those of the text styles, in logical pixels, the unit
// every other measure of the windows is given in, whatever size the desktop gives its font.
namespace Typography {

// The families the desktop names for its texts; empty where it names none.
struct DesktopFonts {
    QString interface;
    QString fixed;

    // What Qt's platform theme gives for general and fixed-width text, each resolved to the
    // installed family fontconfig draws it with. Needs the GUI application.
    static DesktopFonts fromPlatform();

    bool operator==(const DesktopFonts &) const = default;
};

// Loads the shipped faces into the application's font database (once), draws with `desktop`'s
// families from now on and makes the body style in the default design the application font.
// False when a shipped face could not be loaded.
bool installApplicationFont(const DesktopFonts &desktop = DesktopFonts::fromPlatform());

// The families a text of the given design is drawn with, the preferred first.
QStringList families(bool rounded);
// The families of fixed-width text (the trigger prefix, the key column), the preferred first.
QStringList fixedFamilies();

int pixelSize(TextStyle style);
QFont::Weight weight(TextStyle style);

// A complete font: design, size and weight.
QFont font(TextStyle style, bool rounded);

// Size and weight only: set on a widget, the family stays the one it inherits from its window,
// so the palette's design reaches texts that pick a style.
QFont sized(TextStyle style);

} // namespace Typography
