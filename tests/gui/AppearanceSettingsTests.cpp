#include "UI/AppearanceSettings.h"

#include "UI/Appearance.h"
#include "UI/ApplicationAppearance.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppearanceSettingsTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    UserDefaults defaults{QString(), root.path()};
};

TEST(ThemeChoiceAndPaletteID, RawValuesAreExactAndInOrder)
{
    EXPECT_EQ(ThemeChoices::allCases(),
              QList<ThemeChoice>({ThemeChoice::system, ThemeChoice::light, ThemeChoice::dark}));
    EXPECT_EQ(PaletteIDs::allCases(),
              QList<PaletteID>({PaletteID::calamaio, PaletteID::blackAndWhite,
                                PaletteID::watercolour, PaletteID::petalo, PaletteID::brick}));
    for (ThemeChoice theme : ThemeChoices::allCases())
        EXPECT_EQ(ThemeChoices::fromRawValue(ThemeChoices::rawValue(theme)), theme);
    for (PaletteID id : PaletteIDs::allCases())
        EXPECT_EQ(PaletteIDs::fromRawValue(PaletteIDs::rawValue(id)), id);
    EXPECT_EQ(PaletteIDs::rawValue(PaletteID::blackAndWhite), QStringLiteral("blackAndWhite"));
    for (const char *raw : {"Dark", "LIGHT", " system", "", "BRICK", "blackandwhite", "watercolor"}) {
        EXPECT_FALSE(ThemeChoices::fromRawValue(QString::fromUtf8(raw)).has_value()) << raw;
        EXPECT_FALSE(PaletteIDs::fromRawValue(QString::fromUtf8(raw)).has_value()) << raw;
    }
}

TEST_F(AppearanceSettingsTest, AbsentKeysGiveTheDefaultsAndWriteNothing)
{
    AppearanceSettings settings(defaults);
    EXPECT_EQ(settings.theme(), ThemeChoice::system);
    EXPECT_EQ(settings.palette(), PaletteID::calamaio);
    EXPECT_TRUE(settings.keepRunningWhenClosed());
    EXPECT_TRUE(settings.showTrayIcon());
    EXPECT_TRUE(defaults.keys().isEmpty());
}

TEST_F(AppearanceSettingsTest, StoredValuesAreReadBack)
{
    defaults.set(AppearanceSettings::themeKey, QStringLiteral("dark"));
    defaults.set(AppearanceSettings::paletteKey, QStringLiteral("petalo"));
    defaults.set(AppearanceSettings::keepRunningWhenClosedKey, false);
    defaults.set(AppearanceSettings::showTrayIconKey, false);
    AppearanceSettings settings(defaults);
    EXPECT_EQ(settings.theme(), ThemeChoice::dark);
    EXPECT_EQ(settings.palette(), PaletteID::petalo);
    EXPECT_FALSE(settings.keepRunningWhenClosed());
    EXPECT_FALSE(settings.showTrayIcon());
}

TEST_F(AppearanceSettingsTest, TheFormerBrickNameIsRenamedInTheStore)
{
    defaults.set(AppearanceSettings::paletteKey, QStringLiteral("masculine"));
    AppearanceSettings settings(defaults);
    EXPECT_EQ(settings.palette(), PaletteID::brick);
    EXPECT_EQ(defaults.stringValue(AppearanceSettings::paletteKey), QStringLiteral("brick"));
}

TEST_F(AppearanceSettingsTest, UnusableStoredValuesFallBackAndStayStored)
{
    struct Case
    {
        QVariant theme, palette, keepRunning, showIcon;
    };
    const QList<Case> cases = {
        {QStringLiteral("Dark"), QStringLiteral("Masculine"), QStringLiteral("false"),
         QStringLiteral("true")},
        {QStringLiteral("LIGHT"), QStringLiteral("BRICK"), 0, 0},
        {42, true, QStringLiteral("no"), 1.5},
    };
    for (const Case &c : cases) {
        defaults.set(AppearanceSettings::themeKey, c.theme);
        defaults.set(AppearanceSettings::paletteKey, c.palette);
        defaults.set(AppearanceSettings::keepRunningWhenClosedKey, c.keepRunning);
        defaults.set(AppearanceSettings::showTrayIconKey, c.showIcon);
        AppearanceSettings settings(defaults);
        EXPECT_EQ(settings.theme(), ThemeChoice::system) << c.theme.toString().toStdString();
        EXPECT_EQ(settings.palette(), PaletteID::calamaio) << c.palette.toString().toStdString();
        EXPECT_TRUE(settings.keepRunningWhenClosed());
        EXPECT_TRUE(settings.showTrayIcon());
        EXPECT_EQ(defaults.object(AppearanceSettings::paletteKey), c.palette);
        EXPECT_EQ(defaults.object(AppearanceSettings::themeKey), c.theme);
    }
}

TEST_F(AppearanceSettingsTest, EverySetIsWrittenEvenWhenUnchangedButSignalsOnlyChanges)
{
    AppearanceSettings settings(defaults);
    QSignalSpy paletteSpy(&settings, &AppearanceSettings::paletteChanged);
    QSignalSpy iconSpy(&settings, &AppearanceSettings::showTrayIconChanged);

    settings.setPalette(PaletteID::calamaio);
    EXPECT_EQ(defaults.stringValue(AppearanceSettings::paletteKey), QStringLiteral("calamaio"));
    EXPECT_EQ(paletteSpy.count(), 0);
    settings.setPalette(PaletteID::watercolour);
    EXPECT_EQ(defaults.stringValue(AppearanceSettings::paletteKey), QStringLiteral("watercolour"));
    EXPECT_EQ(paletteSpy.count(), 1);

    settings.setShowTrayIcon(true);
    EXPECT_EQ(defaults.boolValue(AppearanceSettings::showTrayIconKey), true);
    settings.setShowTrayIcon(false);
    EXPECT_EQ(defaults.boolValue(AppearanceSettings::showTrayIconKey), false);
    EXPECT_EQ(iconSpy.count(), 1);

    settings.setKeepRunningWhenClosed(false);
    EXPECT_EQ(defaults.boolValue(AppearanceSettings::keepRunningWhenClosedKey), false);
    EXPECT_FALSE(settings.keepRunningWhenClosed());

    // Values persist for the next launch.
    AppearanceSettings next(UserDefaults(QString(), root.path()));
    EXPECT_EQ(next.palette(), PaletteID::watercolour);
    EXPECT_FALSE(next.showTrayIcon());
    EXPECT_FALSE(next.keepRunningWhenClosed());
}

TEST_F(AppearanceSettingsTest, ThemeSetsTheWholeApplicationsLook)
{
    ApplicationAppearance *application = ApplicationAppearance::instance();
    ASSERT_NE(application, nullptr);
    AppearanceSettings settings(defaults);
    QSignalSpy darkSpy(application, &ApplicationAppearance::darkChanged);

    settings.setTheme(ThemeChoice::dark);
    EXPECT_EQ(defaults.stringValue(AppearanceSettings::themeKey), QStringLiteral("dark"));
    EXPECT_EQ(application->forced(), ApplicationAppearance::Forced::dark);
    EXPECT_TRUE(Appearance::isDark());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window),
              Appearance::standardPalette(AppearanceName::dark).color(QPalette::Window));
    EXPECT_EQ(darkSpy.count(), 1);

    // No bus in the test environment, so the desktop's preference is light.
    settings.setTheme(ThemeChoice::system);
    EXPECT_EQ(defaults.stringValue(AppearanceSettings::themeKey), QStringLiteral("system"));
    EXPECT_EQ(application->forced(), ApplicationAppearance::Forced::none);
    EXPECT_FALSE(Appearance::isDark());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window),
              Appearance::standardPalette(AppearanceName::light).color(QPalette::Window));

    settings.setTheme(ThemeChoice::light);
    EXPECT_EQ(application->forced(), ApplicationAppearance::Forced::light);
    EXPECT_EQ(darkSpy.count(), 2);
}

TEST_F(AppearanceSettingsTest, ConstructionLeavesTheApplicationsLookAlone)
{
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
    defaults.set(AppearanceSettings::themeKey, QStringLiteral("dark"));
    AppearanceSettings settings(defaults);
    EXPECT_FALSE(Appearance::isDark());
    settings.apply();
    EXPECT_TRUE(Appearance::isDark());
}

} // namespace
