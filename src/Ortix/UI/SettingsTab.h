#pragma once

#include <QList>
#include <QString>

#include <optional>

// The tabs of the main window's settings page, in tab-bar order. The settings page names this
// type as its own tab type; the main-window state holds the one to open first.
enum class SettingsTab { general, shortcuts, sync, appearance, about };

namespace SettingsTabs {

// Every tab in tab-bar order.
QList<SettingsTab> allCases();

// The case name; it is also the tab's identity.
QString rawValue(SettingsTab tab);

// Exact, case-sensitive: "General" names no tab.
std::optional<SettingsTab> fromRawValue(const QString &raw);

} // namespace SettingsTabs
