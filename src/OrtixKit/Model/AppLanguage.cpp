#include "Model/AppLanguage.h"

std::optional<AppLanguage> AppLanguage::fromRawValue(const QString &rawValue)
{
    for (const AppLanguage language : allCases()) {
        if (language.rawValue() == rawValue)
            return language;
    }
    return std::nullopt;
}

QList<AppLanguage> AppLanguage::allCases()
{
    return {system, it, en, es, ru, ptBR, de, fr};
}

QString AppLanguage::rawValue() const
{
    switch (value) {
    case system: return QStringLiteral("system");
    case it: return QStringLiteral("it");
    case en: return QStringLiteral("en");
    case es: return QStringLiteral("es");
    case ru: return QStringLiteral("ru");
    case ptBR: return QStringLiteral("pt-BR");
    case de: return QStringLiteral("de");
    case fr: return QStringLiteral("fr");
    }
    return QString();
}

QString AppLanguage::endonym() const
{
    switch (value) {
    case system: return QString();
    case it: return QStringLiteral("Italiano");
    case en: return QStringLiteral("English");
    case es: return QStringLiteral("Español");
    case ru: return QStringLiteral("Русский");
    case ptBR: return QStringLiteral("Português (Brasil)");
    case de: return QStringLiteral("Deutsch");
    case fr: return QStringLiteral("Français");
    }
    return QString();
}

size_t qHash(AppLanguage language, size_t seed) noexcept
{
    return qHash(language.rawValue(), seed);
}
