#include "Model/LanguageResolver.h"
#include "Localization/InterfaceLocale.h"
#include "Localization/LocalizationManager.h"
#include "Desktop/Notifications.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString probe = QStringLiteral("tab.snippets");

QStringList fixed(std::initializer_list<const char *> tags)
{
    QStringList list;
    for (const char *tag : tags)
        list.append(QString::fromUtf8(tag));
    return list;
}

// The text the shipped table of `code` gives for `key`, read apart from the manager.
QString shippedText(const QString &code, const QString &key)
{
    const auto bundle = StringBundle::open(QStringLiteral(":/Ortix_Ortix.bundle/") + code + QStringLiteral(".lproj"));
    return bundle ? bundle->text(key).value_or(QString()) : QString();
}

class LocalizationManagerTest : public ::testing::Test
{
protected:
    UserDefaults defaults() const { return UserDefaults(QStringLiteral("ortix.test"), config.path()); }

    // A resource bundle of our own with a language folder per entry of `tables`.
    QString makeBundle(const QMap<QString, QJsonObject> &tables)
    {
        const QString root = bundles.filePath(QStringLiteral("Ortix_Ortix.bundle"));
        for (auto it = tables.begin(); it != tables.end(); ++it) {
            const QString folder = root + u'/' + it.key() + QStringLiteral(".lproj");
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/Localizable.json"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(it.value()).toJson());
        }
        return root;
    }

    QTemporaryDir config;
    QTemporaryDir bundles;
};

TEST_F(LocalizationManagerTest, StoredChoiceWinsOverTheSystemLanguages)
{
    UserDefaults store = defaults();
    store.set(LocalizationManager::languageDefaultsKey, QStringLiteral("pt-BR"));
    LocalizationManager manager(store, LocalizationManager::resourceBundle(), [] { return fixed({"de-DE", "en"}); });
    EXPECT_EQ(manager.language(), AppLanguage::ptBR);
    EXPECT_TRUE(manager.bundleFolder().endsWith(QStringLiteral("/pt-BR.lproj"))) << manager.bundleFolder().toStdString();
    EXPECT_EQ(manager.localized(probe), shippedText(QStringLiteral("pt-BR"), probe));
}

TEST_F(LocalizationManagerTest, UnusableStoredChoicesFollowTheSystemAndAreLeftAlone)
{
    const QVariant stored[] = {QStringLiteral("PT-BR"), QStringLiteral("pt-PT"), QStringLiteral(""), 7, true, QVariant()};
    for (const QVariant &value : stored) {
        UserDefaults store = defaults();
        if (value.isValid())
            store.set(LocalizationManager::languageDefaultsKey, value);
        else
            store.remove(LocalizationManager::languageDefaultsKey);
        LocalizationManager manager(store, LocalizationManager::resourceBundle(), [] { return fixed({"pt-PT", "en"}); });
        EXPECT_EQ(manager.language(), AppLanguage::system) << value.toString().toStdString();
        EXPECT_EQ(manager.localized(probe), shippedText(QStringLiteral("pt-BR"), probe));
        EXPECT_EQ(defaults().object(LocalizationManager::languageDefaultsKey), value) << "construction wrote the key";
    }
}

TEST_F(LocalizationManagerTest, EverySetStoresRebuildsAndAnnouncesOnce)
{
    LocalizationManager manager(defaults(), LocalizationManager::resourceBundle(), [] { return fixed({"en-US"}); });
    int changes = 0;
    int notices = 0;
    QString textWhenNoticed;
    QObject::connect(&manager, &LocalizationManager::languageChanged, [&] { ++changes; });
    const auto connection = QObject::connect(&Notifications::defaultCenter(), &Notifications::languageChanged, [&] {
        ++notices;
        textWhenNoticed = manager.localized(probe);
    });

    manager.setLanguage(AppLanguage::it);
    EXPECT_EQ(defaults().stringValue(LocalizationManager::languageDefaultsKey), std::optional<QString>(QStringLiteral("it")));
    EXPECT_EQ(textWhenNoticed, shippedText(QStringLiteral("it"), probe)) << "the notice came before the new table";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(notices, 1);

    // The same value again still goes through every step.
    UserDefaults other = defaults();
    other.set(LocalizationManager::languageDefaultsKey, QStringLiteral("fr"));
    manager.setLanguage(AppLanguage::it);
    EXPECT_EQ(defaults().stringValue(LocalizationManager::languageDefaultsKey), std::optional<QString>(QStringLiteral("it")));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(notices, 2);

    manager.setLanguage(AppLanguage::system);
    EXPECT_EQ(defaults().stringValue(LocalizationManager::languageDefaultsKey), std::optional<QString>(QStringLiteral("system")));
    EXPECT_EQ(manager.localized(probe), shippedText(QStringLiteral("en"), probe));
    QObject::disconnect(connection);
}

TEST_F(LocalizationManagerTest, MissingKeysShowThemselvesAndFormatOnlyWithArguments)
{
    LocalizationManager manager(defaults(), makeBundle({{QStringLiteral("en"), QJsonObject{
        {QStringLiteral("a.plain"), QStringLiteral("100% sure")},
        {QStringLiteral("a.format"), QStringLiteral("Delete “%@” (%d)?")},
        {QStringLiteral("a.number"), 5},
    }}}), [] { return fixed({"en"}); });

    EXPECT_EQ(manager.localized(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
    EXPECT_EQ(manager.localized(QStringLiteral("no.such.key"), {QStringLiteral("x")}), QStringLiteral("no.such.key"));
    EXPECT_EQ(manager.localized(QStringLiteral("a.number")), QStringLiteral("a.number")) << "a value that is no text counts as missing";
    EXPECT_EQ(manager.localized(QStringLiteral("a.plain")), QStringLiteral("100% sure"));
    EXPECT_EQ(manager.localized(QStringLiteral("a.plain"), {}), QStringLiteral("100% sure"));
    EXPECT_EQ(manager.localized(QStringLiteral("a.format")), QStringLiteral("Delete “%@” (%d)?"));
    EXPECT_EQ(manager.localized(QStringLiteral("a.format"), {QStringLiteral("50%@"), 3}), QStringLiteral("Delete “50%@” (3)?"));
}

// A count in a window reads as the interface language writes numbers, not as the system's
// locale or the C locale does: the same count in the footer and on the About tab.
TEST_F(LocalizationManagerTest, CountsAreWrittenInTheInterfaceLanguage)
{
    const struct {
        AppLanguage language;
        QString written;
    } cases[] = {
        {AppLanguage::en, QStringLiteral("1,387")},
        {AppLanguage::de, QStringLiteral("1.387")},
        {AppLanguage::ru, QStringLiteral("1\u00a0387")},
    };
    // The system says German: only the interface language may decide.
    LocalizationManager manager(defaults(), LocalizationManager::resourceBundle(), [] { return fixed({"de-DE"}); });
    for (const auto &c : cases) {
        manager.setLanguage(c.language);
        const QString language = c.language.rawValue();
        EXPECT_EQ(InterfaceLocale::number(manager, 1387), c.written) << language.toStdString();
        const QString found = manager.localized(QStringLiteral("snippets.found"), {qlonglong(1387)});
        EXPECT_TRUE(found.contains(c.written)) << language.toStdString() << ": " << found.toStdString();
    }
}

TEST_F(LocalizationManagerTest, ALanguageWithoutFolderFallsBackToTheBundlesOwnChoice)
{
    const QString bundle = makeBundle({
        {QStringLiteral("en"), QJsonObject{{probe, QStringLiteral("Snippets")}, {QStringLiteral("only.en"), QStringLiteral("E")}}},
        {QStringLiteral("it"), QJsonObject{{probe, QStringLiteral("Snippet")}}},
    });
    UserDefaults store = defaults();
    store.set(LocalizationManager::languageDefaultsKey, QStringLiteral("de"));

    LocalizationManager english(store, bundle, [] { return fixed({"en-GB"}); });
    EXPECT_EQ(english.language(), AppLanguage::de);
    EXPECT_EQ(english.bundleFolder(), bundle);
    EXPECT_EQ(english.localized(probe), QStringLiteral("Snippets"));

    LocalizationManager italian(store, bundle, [] { return fixed({"it-CH", "en"}); });
    EXPECT_EQ(italian.localized(probe), QStringLiteral("Snippet"));
    EXPECT_EQ(italian.localized(QStringLiteral("only.en")), QStringLiteral("only.en"));

    // No match at all: English when the bundle has it.
    LocalizationManager other(store, bundle, [] { return fixed({"ja-JP"}); });
    EXPECT_EQ(other.localized(probe), QStringLiteral("Snippets"));
}

TEST_F(LocalizationManagerTest, WithoutAnyBundleEveryLookupShowsTheKey)
{
    LocalizationManager manager(defaults(), bundles.filePath(QStringLiteral("nowhere")), [] { return fixed({"it"}); });
    EXPECT_EQ(manager.localized(probe), probe);
    manager.setLanguage(AppLanguage::fr);
    EXPECT_EQ(manager.localized(probe), probe);
    EXPECT_EQ(manager.displayName(AppLanguage::system), QStringLiteral("settings.language.systemDefault"));
}

TEST_F(LocalizationManagerTest, DisplayNamesAreEndonymsButTheSystemEntryIsLocalized)
{
    LocalizationManager manager(defaults(), LocalizationManager::resourceBundle(), [] { return fixed({"en"}); });
    manager.setLanguage(AppLanguage::de);
    const QString german = manager.displayName(AppLanguage::system);
    EXPECT_EQ(german, shippedText(QStringLiteral("de"), QStringLiteral("settings.language.systemDefault")));
    EXPECT_EQ(manager.displayName(AppLanguage::ptBR), QStringLiteral("Português (Brasil)"));
    manager.setLanguage(AppLanguage::ru);
    EXPECT_NE(manager.displayName(AppLanguage::system), german);
    EXPECT_EQ(manager.displayName(AppLanguage::ru), QStringLiteral("Русский"));
    EXPECT_EQ(manager.displayName(AppLanguage::fr), QStringLiteral("Français"));
}

TEST_F(LocalizationManagerTest, ResourceBundleIsTheCompiledInOne)
{
    EXPECT_EQ(LocalizationManager::resourceBundle(), QStringLiteral(":/Ortix_Ortix.bundle"));
    LocalizationManager manager(defaults());
    EXPECT_TRUE(manager.bundleFolder().startsWith(QStringLiteral(":/Ortix_Ortix.bundle/")));
}

// What the program's self-check verifies before it reports success: every language loads its own
// table through the manager, resolves to itself, and says something other than the English text.
TEST_F(LocalizationManagerTest, EveryLanguageLoadsItsOwnTable)
{
    LocalizationManager manager(defaults());
    QMap<QString, QString> texts;
    for (const AppLanguage language : AppLanguage::allCases()) {
        if (language == AppLanguage::system)
            continue;
        manager.setLanguage(language);
        const QString text = manager.localized(probe);
        EXPECT_NE(text, probe) << language.rawValue().toStdString();
        EXPECT_EQ(LanguageResolver::effectiveLanguageCode(LocalizationManager::systemPreferredLanguages(), manager.language()),
                  language.rawValue());
        texts.insert(language.rawValue(), text);
    }
    ASSERT_EQ(texts.size(), LanguageResolver::supported().size());
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (it.key() != u"en") {
            EXPECT_NE(it.value(), texts.value(QStringLiteral("en"))) << it.key().toStdString();
        }
    }
}

TEST(Notifications, PostEmitsTheSignalOfItsName)
{
    Notifications hub;
    QStringList seen;
    QObject::connect(&hub, &Notifications::newSnippetRequested, [&] { seen.append(QStringLiteral("new")); });
    QObject::connect(&hub, &Notifications::focusSearchRequested, [&] { seen.append(QStringLiteral("search")); });
    QObject::connect(&hub, &Notifications::openSettingsRequested, [&] { seen.append(QStringLiteral("settings")); });
    QObject::connect(&hub, &Notifications::showLibraryRequested, [&] { seen.append(QStringLiteral("library")); });
    QObject::connect(&hub, &Notifications::languageChanged, [&] { seen.append(QStringLiteral("language")); });

    EXPECT_TRUE(hub.post(QStringLiteral("ortix.command.newSnippet")));
    EXPECT_TRUE(hub.post(QStringLiteral("ortix.command.focusSearch")));
    EXPECT_TRUE(hub.post(QStringLiteral("ortix.command.openSettings")));
    EXPECT_TRUE(hub.post(QStringLiteral("ortix.command.showLibrary")));
    EXPECT_TRUE(hub.post(QStringLiteral("ortix.language.changed")));
    EXPECT_FALSE(hub.post(QStringLiteral("ortix.command.ShowLibrary")));
    EXPECT_FALSE(hub.post(QString()));
    EXPECT_EQ(seen, fixed({"new", "search", "settings", "library", "language"}));
}

} // namespace
