#include "Placeholders/DatePresets.h"

namespace DatePresets {

const QList<DatePreset> &all()
{
    static const QList<DatePreset> presets = {
        {QStringLiteral("european"), QStringLiteral("dd/MM/yyyy")},
        {QStringLiteral("us"), QStringLiteral("MM/dd/yyyy")},
        {QStringLiteral("iso"), QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("long"), QStringLiteral("EEEE d MMMM yyyy")},
        {QStringLiteral("short"), QStringLiteral("d MMM yyyy")},
        {QStringLiteral("monthYear"), QStringLiteral("MMMM yyyy")},
        {QStringLiteral("time"), QStringLiteral("HH:mm")},
        {QStringLiteral("isoDateTime"), QStringLiteral("yyyy-MM-dd HH:mm")},
    };
    return presets;
}

const QList<DatePreset> &relative()
{
    static const QList<DatePreset> presets = {
        {QStringLiteral("tomorrow"), QStringLiteral("+1d:dd/MM/yyyy")},
        {QStringLiteral("nextWeek"), QStringLiteral("+7d:dd/MM/yyyy")},
        {QStringLiteral("nextMonth"), QStringLiteral("+1M:dd/MM/yyyy")},
    };
    return presets;
}

} // namespace DatePresets
