#pragma once

#include <QLocale>

class LocalizationManager;

namespace InterfaceLocale {

// The locale of the interface language in use: the dates and numbers the windows show are written
// in it, whatever the system's own locale is. (What an expansion types follows the system's.)
QLocale of(const LocalizationManager &loc);

} // namespace InterfaceLocale
