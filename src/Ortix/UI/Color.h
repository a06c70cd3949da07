#pragma once

#include "UI/Appearance.h"

#include <QColor>

#include <optional>

// A palette colour: one 24-bit sRGB value for the light look and one for the dark, chosen each
// time the colour is drawn, so a theme change reaches every colour without rebuilding palettes.
// A fixed colour is the same value twice.
class Color
{
public:
    Color() = default;

    // Bits 23-16 red, 15-8 green, 7-0 blue; opaque.
    static Color dynamic(quint32 light, quint32 dark);
    static Color fixed(quint32 rgb);
    // The standard white, in both looks.
    static Color white();

    // The value for the look windows are drawn in right now.
    QColor resolved() const;
    // The value for a given look; no look (nothing to match against) draws the light value.
    QColor resolved(std::optional<AppearanceName> drawing) const;

    quint32 lightValue() const { return m_light; }
    quint32 darkValue() const { return m_dark; }

    bool operator==(const Color &) const = default;

private:
    Color(quint32 light, quint32 dark);

    quint32 m_light = 0;
    quint32 m_dark = 0;
};
