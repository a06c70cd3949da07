#pragma once

#include "Store/Store.h"

class LocalizationManager;

// Why an action on the library did not go ahead, in words for the user: the store's own message
// for a failure, else what the block in force means.
namespace SaveOutcomeText {

QString reason(const LocalizationManager &loc, const Store::SaveOutcome &outcome);

} // namespace SaveOutcomeText
