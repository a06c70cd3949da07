#include "Model/LanguageResolver.h"

#include "Text/Text.h"

namespace LanguageResolver {

namespace {

// Only "-" separates the base language: "en_US" has no base match and falls through.
QString baseLanguage(const QString &lowerCasedTag)
{
    const QStringList pieces = lowerCasedTag.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? lowerCasedTag : pieces.first();
}

} // namespace

const QStringList &supported()
{
    static const QStringList codes = [] {
        QStringList result;
        for (const AppLanguage language : AppLanguage::allCases()) {
            if (language != AppLanguage::system)
                result.append(language.rawValue());
        }
        return result;
    }();
    return codes;
}

QString effectiveLanguageCode(const QStringList &preferredLanguages, AppLanguage selection)
{
    if (selection != AppLanguage::system)
        return selection.rawValue();
    for (const QString &tag : preferredLanguages) {
        const QString preferred = Text::lower(tag);
        for (const QString &code : supported()) {
            if (Text::lower(code) == preferred)
                return code;
        }
        const QString base = baseLanguage(preferred);
        for (const QString &code : supported()) {
            if (baseLanguage(Text::lower(code)) == base)
                return code;
        }
    }
    return QStringLiteral("en");
}

QString localeIdentifier(const QString &code)
{
    static const QHash<QString, QString> locales = {
        {QStringLiteral("it"), QStringLiteral("it_IT")},
        {QStringLiteral("es"), QStringLiteral("es_ES")},
        {QStringLiteral("ru"), QStringLiteral("ru_RU")},
        {QStringLiteral("pt-BR"), QStringLiteral("pt_BR")},
        {QStringLiteral("de"), QStringLiteral("de_DE")},
        {QStringLiteral("fr"), QStringLiteral("fr_FR")},
    };
    return locales.value(code, QStringLiteral("en_US"));
}

PlaceholderSyntax::Language placeholderLanguage(const QString &code)
{
    return code == QLatin1String("it") ? PlaceholderSyntax::Language::it : PlaceholderSyntax::Language::en;
}

} // namespace LanguageResolver
