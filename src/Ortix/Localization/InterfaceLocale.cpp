#include "Localization/InterfaceLocale.h"

#include "Localization/LocalizationManager.h"

namespace InterfaceLocale {

QLocale of(const LocalizationManager &loc)
{
    return loc.interfaceLocale();
}

QString number(const LocalizationManager &loc, qint64 value)
{
    return of(loc).toString(value);
}

} // namespace InterfaceLocale
