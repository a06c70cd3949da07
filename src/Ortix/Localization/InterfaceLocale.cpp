#include "Localization/InterfaceLocale.h"

#include "Localization/LocalizationManager.h"
#include "Model/LanguageResolver.h"

namespace InterfaceLocale {

QLocale of(const LocalizationManager &loc)
{
    return QLocale(LanguageResolver::localeIdentifier(
        LanguageResolver::effectiveLanguageCode(LocalizationManager::systemPreferredLanguages(), loc.language())));
}

} // namespace InterfaceLocale
