#include "UI/ThemeChoice.h"

namespace ThemeChoices {

QList<ThemeChoice> allCases()
{
    return {ThemeChoice::system, ThemeChoice::light, ThemeChoice::dark};
}

QString rawValue(ThemeChoice theme)
{
    switch (theme) {
    case ThemeChoice::system:
        return QStringLiteral("system");
    case ThemeChoice::light:
        return QStringLiteral("light");
    case ThemeChoice::dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

std::optional<ThemeChoice> fromRawValue(const QString &raw)
{
    for (ThemeChoice theme : allCases()) {
        if (rawValue(theme) == raw)
            return theme;
    }
    return std::nullopt;
}

} // namespace ThemeChoices
