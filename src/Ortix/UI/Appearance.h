#pragma once

#include <QPalette>

#include <optional>

// The two standard looks every window is drawn in.
enum class AppearanceName { light, dark };

namespace Appearance {

// The look windows are drawn in right now: the theme the program forces, else the desktop's
// preference. None while no GUI application object exists, which colours treat as light.
std::optional<AppearanceName> effective();

// The one question every colour asks when it is drawn.
bool isDark();

// The application-wide widget palette of each look. Qt 6.4 has no colour-scheme switch of its
// own, so both are built here rather than taken from the platform theme, which would leave a
// forced theme at the mercy of the desktop.
QPalette standardPalette(AppearanceName name);

} // namespace Appearance
