#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class UserDefaults;

// Carries the preferences of the older build, kept under another application identifier, into
// the current user defaults once: the first run copies the first older domain that has any key,
// never overwriting a key the current defaults already hold, and leaves a marker so that no later
// run reads an older domain again.
namespace PreferencesMigration {

// The older preference domains, tried in order.
const QStringList &previousDomains();

// The marker: the domain that was copied, or "" when none was found. Its presence, whatever its
// value, means the migration has run.
inline constexpr char doneKey[] = "Ortix.preferencesMigratedFrom";

// A domain's keys and values, or nothing when the domain does not exist.
using DomainReader = std::function<std::optional<QVariantMap>(const QString &domain)>;

// Copies the first non-empty domain into `into` and returns its name; nothing when the migration
// had run before or no domain had any key.
std::optional<QString> run(UserDefaults &into, const QStringList &domains, const DomainReader &readDomain);

// Reads a domain from the JSON file of its name in `folder` (the folder of the current user
// defaults) without creating or changing it. A missing file, or one that is not a JSON object,
// is no domain.
DomainReader fileReader(const QString &folder);

} // namespace PreferencesMigration
