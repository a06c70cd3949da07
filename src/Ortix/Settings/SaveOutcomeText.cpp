#include "Settings/SaveOutcomeText.h"

#include "Localization/LocalizationManager.h"

namespace SaveOutcomeText {

QString reason(const LocalizationManager &loc, const Store::SaveOutcome &outcome)
{
    if (const auto *failed = outcome.as<Store::SaveOutcome::Failed>())
        return failed->message;
    if (outcome.is<Store::SaveOutcome::BlockedByNewerSchema>())
        return loc.localized(QStringLiteral("remoteChange.reason.newer"));
    return loc.localized(QStringLiteral("remoteChange.reason.blocked"));
}

} // namespace SaveOutcomeText
