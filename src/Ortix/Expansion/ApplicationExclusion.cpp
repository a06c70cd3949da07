#include "Expansion/ApplicationExclusion.h"

namespace ApplicationExclusion {

std::optional<QString> listedEntry(const QString &windowClass, const QStringList &listed)
{
    for (const QString &entry : listed) {
        if (entry.compare(windowClass, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

bool excludes(const AppSettings &settings, const std::optional<QString> &windowClass)
{
    return windowClass && settings.isExcluded(listedEntry(*windowClass, settings.excludedWindowClasses));
}

} // namespace ApplicationExclusion
