#include "App/SelfCheck.h"

#include "Model/AppLanguage.h"
#include "Keys/DefaultPrefix.h"
#include "Keys/KeyboardPrefixTable.h"
#include "Model/LanguageResolver.h"
#include "Store/UserDefaults.h"

#include <QHash>
#include <QTemporaryDir>

#include <memory>

namespace SelfCheck {

namespace {

const QString probeKey = QStringLiteral("tab.snippets");
// What the summary shows for a text or a keyboard it could not get.
const QString unknown = QStringLiteral("?");

// The scratch suite, emptied. When it cannot be opened the check runs on a suite in a temporary
// folder rather than on the standard defaults: setting each language in turn would otherwise
// leave the user's interface language at the last one checked.
struct ScratchDefaults {
    std::unique_ptr<QTemporaryDir> fallbackFolder;
    std::unique_ptr<UserDefaults> defaults;
};

ScratchDefaults openScratchDefaults(const QString &folder)
{
    const QString suite = QString::fromLatin1(scratchSuiteName);
    ScratchDefaults scratch;
    scratch.defaults = std::make_unique<UserDefaults>(suite, folder);
    if (!scratch.defaults->isUsable()) {
        scratch.fallbackFolder = std::make_unique<QTemporaryDir>();
        scratch.defaults = std::make_unique<UserDefaults>(suite, scratch.fallbackFolder->path());
    }
    for (const QString &key : scratch.defaults->keys())
        scratch.defaults->remove(key);
    scratch.defaults->sync();
    return scratch;
}

} // namespace

Report run(const Inputs &inputs)
{
    const ScratchDefaults scratch = openScratchDefaults(inputs.defaultsFolder);
    LocalizationManager manager(*scratch.defaults, inputs.resourceBundle, inputs.preferredLanguages);

    QList<AppLanguage> languages = AppLanguage::allCases();
    languages.removeAll(AppLanguage::system);

    QHash<AppLanguage, QString> texts;
    QStringList failures;
    for (const AppLanguage language : languages) {
        manager.setLanguage(language);
        const QString text = manager.localized(probeKey);
        texts.insert(language, text);
        if (text == probeKey)
            failures.append(language.rawValue() + QStringLiteral(": resource bundle not loaded (got the key back)"));
        const QStringList preferred = inputs.preferredLanguages ? inputs.preferredLanguages() : QStringList();
        const QString resolved = LanguageResolver::effectiveLanguageCode(preferred, manager.language());
        if (resolved != language.rawValue())
            failures.append(language.rawValue() + QStringLiteral(": resolved to ") + resolved);
    }
    for (const AppLanguage language : languages) {
        if (language != AppLanguage::en && texts.value(language) == texts.value(AppLanguage::en))
            failures.append(language.rawValue() + QStringLiteral(" table did not load (== en)"));
    }

    QString keyboard = unknown;
    if (const std::optional<KeyboardPrefixTable> table = KeyboardPrefixTable::read(inputs.keyboardTablePath)) {
        const std::optional<KeyboardReach> reach =
            inputs.readKeyboard ? inputs.readKeyboard() : std::nullopt;
        if (reach) {
            const DefaultPrefix::Choice choice = DefaultPrefix::choose(*reach, *table);
            keyboard = reach->layoutID + QStringLiteral(" \u2192 ") + choice.prefix + QStringLiteral(" (")
                + DefaultPrefix::rawValue(choice.source) + u')';
        }
    } else {
        failures.append(QStringLiteral("keyboard-prefixes.json not found in the resource bundle"));
    }

    if (!failures.isEmpty())
        return {false, QStringLiteral("selfcheck FAILED:\n  ") + failures.join(QStringLiteral("\n  ")) + u'\n'};

    QStringList entries;
    for (const AppLanguage language : languages)
        entries.append(language.rawValue() + u'=' + texts.value(language, unknown));
    return {true, QStringLiteral("selfcheck OK: ") + entries.join(u' ') + QStringLiteral(" keyboard=") + keyboard
                + u'\n'};
}

} // namespace SelfCheck
