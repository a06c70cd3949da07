#include "Desktop/AppUpdater.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(AppUpdater, WithoutAnUpdaterNothingCanBeCheckedOrSwitchedOn)
{
    AppUpdater &updater = AppUpdater::shared();
    EXPECT_EQ(&updater, &AppUpdater::shared());
    EXPECT_FALSE(updater.canCheck());
    EXPECT_FALSE(updater.lastCheck().has_value());
    EXPECT_FALSE(updater.automatic());

    QSignalSpy announced(&updater, &AppUpdater::automaticChanged);
    updater.setAutomatic(true);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_FALSE(updater.automatic());
    updater.setAutomatic(false);
    EXPECT_EQ(announced.count(), 2);
}

TEST(AppUpdater, CheckNowOnlyBringsTheProgramForward)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ortix"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();

    QSignalSpy canCheck(&AppUpdater::shared(), &AppUpdater::canCheckChanged);
    QSignalSpy lastCheck(&AppUpdater::shared(), &AppUpdater::lastCheckChanged);
    AppUpdater::shared().checkNow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(canCheck.count(), 0);
    EXPECT_EQ(lastCheck.count(), 0);

    // With no window of the program visible there is nothing to bring forward.
    window.hide();
    AppUpdater::shared().checkNow();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
