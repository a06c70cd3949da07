#include "Model/LanguageResolver.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(AppLanguageTest, RawValuesAreExact)
{
    EXPECT_EQ(AppLanguage::fromRawValue(QStringLiteral("pt-BR")), AppLanguage(AppLanguage::ptBR));
    EXPECT_EQ(AppLanguage::fromRawValue(QStringLiteral("system")), AppLanguage(AppLanguage::system));
    for (const char *text : {"pt-br", "EN", "", "pt_BR", " it"})
        EXPECT_EQ(AppLanguage::fromRawValue(QString::fromUtf8(text)), std::nullopt) << text;

    const QList<AppLanguage> all = AppLanguage::allCases();
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all.first(), AppLanguage::system);
    for (const AppLanguage language : all) {
        EXPECT_EQ(AppLanguage::fromRawValue(language.rawValue()), language);
        EXPECT_EQ(language.id(), language.rawValue());
        EXPECT_EQ(language.endonym().isEmpty(), language == AppLanguage::system);
    }
    EXPECT_EQ(AppLanguage(AppLanguage::ru).endonym(), QStringLiteral("Русский"));
    EXPECT_EQ(AppLanguage(AppLanguage::ptBR).endonym(), QStringLiteral("Português (Brasil)"));
}

TEST(LanguageResolverTest, SupportedCodesLeaveOutSystem)
{
    EXPECT_EQ(LanguageResolver::supported(),
              QStringList({"it", "en", "es", "ru", "pt-BR", "de", "fr"}));
}

TEST(LanguageResolverTest, EffectiveLanguageCode)
{
    struct Case { QStringList preferred; AppLanguage selection; QString expected; } cases[] = {
        {{"it-IT"}, AppLanguage::de, "de"},
        {{}, AppLanguage::ptBR, "pt-BR"},
        {{"it-IT", "en-US"}, AppLanguage::system, "it"},
        {{"de-CH", "en-US"}, AppLanguage::system, "de"},
        {{"pt-PT"}, AppLanguage::system, "pt-BR"},
        {{"PT-br"}, AppLanguage::system, "pt-BR"},
        {{"es-419"}, AppLanguage::system, "es"},
        {{"zh-Hans-CN", "fr-FR"}, AppLanguage::system, "fr"},
        {{"zh-Hans"}, AppLanguage::system, "en"},
        {{}, AppLanguage::system, "en"},
        {{"en_US", "ru"}, AppLanguage::system, "ru"},   // "_" does not separate a base language
        {{"fr_FR"}, AppLanguage::system, "en"},
        {{"", "-ru-"}, AppLanguage::system, "ru"},
        {{"RU"}, AppLanguage::system, "ru"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageResolver::effectiveLanguageCode(c.preferred, c.selection), c.expected)
            << c.preferred.join(',').toStdString() << " / " << c.selection.rawValue().toStdString();
}

TEST(LanguageResolverTest, LocaleAndPlaceholderLanguage)
{
    struct Case { QString code; QString locale; PlaceholderSyntax::Language keywords; } cases[] = {
        {"it", "it_IT", PlaceholderSyntax::Language::it},
        {"es", "es_ES", PlaceholderSyntax::Language::en},
        {"ru", "ru_RU", PlaceholderSyntax::Language::en},
        {"pt-BR", "pt_BR", PlaceholderSyntax::Language::en},
        {"de", "de_DE", PlaceholderSyntax::Language::en},
        {"fr", "fr_FR", PlaceholderSyntax::Language::en},
        {"en", "en_US", PlaceholderSyntax::Language::en},
        {"xx", "en_US", PlaceholderSyntax::Language::en},
        {"IT", "en_US", PlaceholderSyntax::Language::en},
        {"pt-br", "en_US", PlaceholderSyntax::Language::en},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LanguageResolver::localeIdentifier(c.code), c.locale) << c.code.toStdString();
        EXPECT_EQ(LanguageResolver::placeholderLanguage(c.code), c.keywords) << c.code.toStdString();
    }
}

} // namespace
