#include "UI/MainWindowState.h"
#include "UI/SettingsTab.h"
#include "UI/WindowChrome.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

TEST(SettingsTab, RawValuesAreTheCaseNamesInTabBarOrder)
{
    QStringList raw;
    for (const SettingsTab tab : SettingsTabs::allCases())
        raw.append(SettingsTabs::rawValue(tab));
    EXPECT_EQ(raw, QStringList({"general", "shortcuts", "sync", "appearance", "about"}));
    for (const SettingsTab tab : SettingsTabs::allCases())
        EXPECT_EQ(SettingsTabs::fromRawValue(SettingsTabs::rawValue(tab)), tab);
    for (const char *other : {"General", "", " sync", "settings"})
        EXPECT_FALSE(SettingsTabs::fromRawValue(QString::fromLatin1(other)).has_value()) << other;
}

TEST(MainWindowState, StartsOnTheLibraryAndPublishesPageChanges)
{
    MainWindowState state;
    EXPECT_FALSE(state.showingSettings());
    EXPECT_EQ(state.initialSettingsTab(), SettingsTab::general);

    QSignalSpy changes(&state, &MainWindowState::showingSettingsChanged);
    state.setShowingSettings(true);
    state.setShowingSettings(true);
    state.setInitialSettingsTab(SettingsTab::sync);
    state.setShowingSettings(false);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
    EXPECT_EQ(state.initialSettingsTab(), SettingsTab::sync);
}

TEST(WindowChrome, DressingNamesTheWindowAndChangesNothingElse)
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ortix"));
    window.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    window.resize(640, 612);
    const Qt::WindowFlags flags = window.windowFlags();

    WindowChrome::applyEmptyToolbar(&window, QStringLiteral("ortixapp.onboardingToolbar"));
    EXPECT_EQ(window.objectName(), QStringLiteral("ortixapp.onboardingToolbar"));
    EXPECT_TRUE(window.property(WindowChrome::fullSizeContentProperty).toBool());

    WindowChrome::applyEmptyToolbar(&window, QStringLiteral("ortixapp.mainToolbar"));
    EXPECT_EQ(window.objectName(), QStringLiteral("ortixapp.mainToolbar"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ortix"));
    EXPECT_EQ(window.windowFlags(), flags);
    EXPECT_EQ(window.size(), QSize(640, 612));
    EXPECT_TRUE(window.findChildren<QToolBar *>().isEmpty());
}

} // namespace
