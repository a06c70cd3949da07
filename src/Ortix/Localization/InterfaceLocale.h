#pragma once

#include <QLocale>

class LocalizationManager;

namespace InterfaceLocale {

// The locale of the interface language in use: the dates and numbers the windows show are written
// in it, whatever the system's own locale is. (What an expansion types follows the system's.)
QLocale of(const LocalizationManager &loc);

// A count as the interface language writes it: "1.387" in German, "1 387" in Russian. Counts
// inside a text from the string tables are written so already (LocalizationManager::localized).
QString number(const LocalizationManager &loc, qint64 value);

} // namespace InterfaceLocale
