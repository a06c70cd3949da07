#include "Localization/LocalizationManager.h"
#include "Localization/StoreMessageTranslations.h"
#include "Store/StoreMessages.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString shippedText(const QString &code, const QString &key)
{
    const auto bundle = StringBundle::open(QStringLiteral(":/Ortix_Ortix.bundle/") + code + QStringLiteral(".lproj"));
    return bundle ? bundle->text(key).value_or(QString()) : QString();
}

// The store, which has no string tables, speaks the interface language: the texts of its keys
// follow the manager's language, also after a change.
TEST(StoreMessageTranslations, FollowTheInterfaceLanguage)
{
    const auto english = qScopeGuard([] { StoreMessages::setTexts({}); });
    QTemporaryDir config;
    LocalizationManager manager(UserDefaults(QStringLiteral("ortix.test"), config.path()),
                                LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("de-DE")}; });
    StoreMessageTranslations::follow(manager);
    const QString key = QStringLiteral("store.file.isFolder");
    const QString path = QStringLiteral("/home/anna/store.json");
    const QString german = shippedText(QStringLiteral("de"), key);
    ASSERT_FALSE(german.isEmpty());
    EXPECT_EQ(StoreMessages::text(key, {path}), QString(german).replace(QStringLiteral("%@"), path));
    EXPECT_NE(StoreMessages::text(key, {path}), StoreMessages::english(key).replace(QStringLiteral("%@"), path));

    manager.setLanguage(AppLanguage::ru);
    const QString russian = shippedText(QStringLiteral("ru"), key);
    EXPECT_EQ(StoreMessages::text(key, {path}), QString(russian).replace(QStringLiteral("%@"), path));
    // Two arguments, one a number, reordered by the translation where it likes.
    EXPECT_TRUE(StoreMessages::text(QStringLiteral("store.file.tooLarge"), {path, 256}).contains(QStringLiteral("256")));
}

} // namespace
