#pragma once

#include "Platform/InputAccessService.h"

#include <QString>

class LocalizationManager;

// The page that tells the user what the program needs to watch and type keys, and what is
// missing right now. It stands where another desktop would open its privacy settings: here no
// setting grants the access, the session does.
namespace KeyboardAccessHelp {

// The page as a document in the interface language.
QString pageHtml(const LocalizationManager &loc, Platform::InputAccessService::Availability now);

// Where the page is written before it is opened: the user's cache folder.
QString pagePath();

// Writes the page and opens it in the user's browser; false when either fails.
bool open(const LocalizationManager &loc, Platform::InputAccessService::Availability now);

} // namespace KeyboardAccessHelp
