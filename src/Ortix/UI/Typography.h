#pragma once

#include "UI/TextStyle.h"

#include <QFont>
#include <QStringList>

// The program's own fonts and the sizes of its text styles, in one place.
//
// Text is drawn in faces compiled into the program: DejaVu Sans for the default design (DejaVu
// Sans Mono supplies the escape-key glyph DejaVu Sans lacks) and Comfortaa for the rounded design,
// falling back to DejaVu for the key and arrow glyphs. Sizes are in logical pixels, the unit
// every other measure of the windows is given in.
namespace Typography {

// Loads the shipped faces into the application's font database (once) and makes the body style
// in the default design the application font. False when a face could not be loaded.
bool installApplicationFont();

// The families a text of the given design is drawn with, the preferred first.
QStringList families(bool rounded);

int pixelSize(TextStyle style);
QFont::Weight weight(TextStyle style);

// A complete font: design, size and weight.
QFont font(TextStyle style, bool rounded);

// Size and weight only: set on a widget, the family stays the one it inherits from its window,
// so the palette's design reaches texts that pick a style.
QFont sized(TextStyle style);

} // namespace Typography
