#pragma once

#include <QList>
#include <QString>

#include <optional>

// The colour theme a device asks for: follow the desktop, or force light or dark.
enum class ThemeChoice { system, light, dark };

namespace ThemeChoices {

// Every theme in the order menus and the toolbar cycle through them.
QList<ThemeChoice> allCases();

// The stored form; it is also the theme's identity.
QString rawValue(ThemeChoice theme);

// Exact, case-sensitive: "Dark" names no theme.
std::optional<ThemeChoice> fromRawValue(const QString &raw);

} // namespace ThemeChoices
