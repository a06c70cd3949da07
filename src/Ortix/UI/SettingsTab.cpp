#include "UI/SettingsTab.h"

namespace SettingsTabs {

QList<SettingsTab> allCases()
{
    return {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::sync, SettingsTab::appearance,
            SettingsTab::about};
}

QString rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("general");
    case SettingsTab::shortcuts: return QStringLiteral("shortcuts");
    case SettingsTab::sync: return QStringLiteral("sync");
    case SettingsTab::appearance: return QStringLiteral("appearance");
    case SettingsTab::about: return QStringLiteral("about");
    }
    return QString();
}

std::optional<SettingsTab> fromRawValue(const QString &raw)
{
    for (const SettingsTab tab : allCases()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

} // namespace SettingsTabs
