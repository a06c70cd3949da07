#include "Placeholders/DatePreset.h"

#include "Placeholders/DateMacro.h"

QString DatePreset::macro() const
{
    return QStringLiteral("%date:") + body + u'%';
}

QString DatePreset::example(const QDateTime &now, const QLocale &locale, const QTimeZone &timeZone) const
{
    return DateMacro::stringForBody(body, now, timeZone, locale);
}
