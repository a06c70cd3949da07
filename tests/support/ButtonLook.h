#pragma once

#include "WidgetPixels.h"

#include <QImage>
#include <QPalette>
#include <QPushButton>

// How a push button tells the user whether Return presses it: a focus ring (two pixels of the
// accent), a default button's outline (one pixel of it), or neither.
enum class ButtonLook { plain, defaultOutline, focusRing };

inline const char *name(ButtonLook look)
{
    switch (look) {
    case ButtonLook::plain:
        return "plain";
    case ButtonLook::defaultOutline:
        return "default outline";
    case ButtonLook::focusRing:
        return "focus ring";
    }
    return "?";
}

// Read from the middle of the button's left edge: a ring covers its two outer pixels in the
// accent, a default outline the outer one only.
inline ButtonLook lookOf(QPushButton *button)
{
    const QImage image = button->grab().toImage();
    const int middle = image.height() / 2;
    const QColor accent = button->palette().color(QPalette::Active, QPalette::Highlight);
    const auto isAccent = [&](int x) { return near(image.pixelColor(x, middle), accent, 40); };
    if (isAccent(0) && isAccent(1))
        return ButtonLook::focusRing;
    return isAccent(0) ? ButtonLook::defaultOutline : ButtonLook::plain;
}
