#include "Localization/QtTranslations.h"

#include "Localization/LocalizationManager.h"

#include <QKeySequence>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Qt's key names follow the interface language once its translations are loaded: Control reads
// "Strg" in German.
TEST(QtTranslations, KeyNamesFollowTheInterfaceLanguage)
{
    QTemporaryDir root;
    LocalizationManager loc(UserDefaults(QString(), root.path()));
    loc.setLanguage(AppLanguage::en);
    const QKeySequence open(Qt::CTRL | Qt::Key_O);
    {
        QtTranslations translations(loc);
        EXPECT_TRUE(translations.installedLanguage().isEmpty());
        EXPECT_EQ(open.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+O"));

        loc.setLanguage(AppLanguage::de);
        ASSERT_EQ(translations.installedLanguage(), QStringLiteral("de"))
            << "no qtbase_de.qm in " << QtTranslations::folder().toStdString() << " (package qt6-translations-l10n)";
        EXPECT_EQ(open.toString(QKeySequence::NativeText), QStringLiteral("Strg+O"));

        loc.setLanguage(AppLanguage::ptBR);
        EXPECT_EQ(translations.installedLanguage(), QStringLiteral("pt_BR"));

        loc.setLanguage(AppLanguage::en);
        EXPECT_EQ(open.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+O"));
        loc.setLanguage(AppLanguage::de);
    }
    // Gone with its owner: the next test reads Qt's English again.
    EXPECT_EQ(open.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+O"));
}

} // namespace
