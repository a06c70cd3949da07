#include "PrivateSessionBus.h"
#include "TestHome.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <cstdlib>

// The suites must pass when started from a desktop session, whose bus runs the real desktop portal
// and whose environment names a display, a theme and a language. These pin the two guards.

TEST(TestWorld, APrivateBusStartsNoInstalledService)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // Only the bus itself answers: with the system's session configuration a call to the desktop
    // portal's name would start the real portal wherever it is installed.
    EXPECT_EQ(bus.activatableNames(), QStringList{QStringLiteral("org.freedesktop.DBus")});
}

TEST(TestWorld, TheDesktopSessionIsOutOfReach)
{
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
    for (const char *name : TestHome::desktopVariables)
        EXPECT_EQ(std::getenv(name), nullptr) << name;
}
