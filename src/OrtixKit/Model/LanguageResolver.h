#pragma once

#include "Model/AppLanguage.h"
#include "Placeholders/PlaceholderSyntax.h"

#include <QString>
#include <QStringList>

// Turns the user's language choice and the system's preferred languages into the one language
// the interface speaks, the locale that formats its dates and numbers, and the keywords of the
// editor's display syntax.
namespace LanguageResolver {

// The codes of every language with a string table, in the order of AppLanguage::allCases():
// "it", "en", "es", "ru", "pt-BR", "de", "fr".
const QStringList &supported();

// A chosen language is its own code. For `system`, the first preferred language tag (such as
// "it-IT", "pt-PT", "zh-Hans-CN") that names a supported language, exactly or by its base
// language, decides; "en" when none does.
QString effectiveLanguageCode(const QStringList &preferredLanguages, AppLanguage selection);

// "it_IT", "es_ES", "ru_RU", "pt_BR", "de_DE", "fr_FR" for those exact codes, else "en_US".
QString localeIdentifier(const QString &code);

// Italian keywords for exactly "it", English ones for every other code.
PlaceholderSyntax::Language placeholderLanguage(const QString &code);

} // namespace LanguageResolver
