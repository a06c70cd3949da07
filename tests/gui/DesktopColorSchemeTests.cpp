#include "UI/DesktopColorScheme.h"

#include "PrivateSessionBus.h"
#include "UI/Appearance.h"
#include "UI/ApplicationAppearance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop portal's settings interface. It lives on a thread of its own: the
// scheme reads with a blocking call from the main thread, which could not answer it.
class FakePortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 0;
    bool wrapTwice = true;

public Q_SLOTS:
    QDBusVariant Read(const QString &, const QString &)
    {
        const QVariant value = QVariant::fromValue(colorScheme);
        return wrapTwice ? QDBusVariant(QVariant::fromValue(QDBusVariant(value)))
                         : QDBusVariant(value);
    }
};

class DesktopColorSchemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        thread.start();
    }

    void TearDown() override
    {
        if (portalConnection.isConnected())
            portalConnection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        thread.quit();
        thread.wait();
        delete portal;
    }

    void startPortal(uint colorScheme)
    {
        portalConnection = bus.connect(QStringLiteral("portal"));
        portal = new FakePortalSettings;
        portal->colorScheme = colorScheme;
        portal->moveToThread(&thread);
        ASSERT_TRUE(portalConnection.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), portal,
            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalConnection.registerService(
            QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void emitSettingChanged(const QString &group, const QString &key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        portalConnection.send(signal);
    }

    PrivateSessionBus bus;
    QThread thread;
    QDBusConnection portalConnection{QStringLiteral("none")};
    FakePortalSettings *portal = nullptr;
};

TEST(DesktopColorScheme, WithoutABusThePreferenceIsLight)
{
    DesktopColorScheme scheme(QDBusConnection(QStringLiteral("not connected")));
    EXPECT_FALSE(scheme.prefersDark());
}

TEST_F(DesktopColorSchemeTest, WithoutAPortalThePreferenceIsLightAtOnce)
{
    QElapsedTimer timer;
    timer.start();
    DesktopColorScheme scheme(bus.connect(QStringLiteral("client")));
    EXPECT_FALSE(scheme.prefersDark());
    EXPECT_LT(timer.elapsed(), 900) << "an absent portal must not wait for the read timeout";
}

TEST_F(DesktopColorSchemeTest, OnlyPreferDarkIsDark)
{
    startPortal(1);
    EXPECT_TRUE(DesktopColorScheme(bus.connect(QStringLiteral("client1"))).prefersDark());
    portal->colorScheme = 2;
    EXPECT_FALSE(DesktopColorScheme(bus.connect(QStringLiteral("client2"))).prefersDark());
    portal->colorScheme = 0;
    EXPECT_FALSE(DesktopColorScheme(bus.connect(QStringLiteral("client3"))).prefersDark());
    portal->colorScheme = 1;
    portal->wrapTwice = false;
    EXPECT_TRUE(DesktopColorScheme(bus.connect(QStringLiteral("client4"))).prefersDark());
}

TEST_F(DesktopColorSchemeTest, FollowsTheSettingChangedSignal)
{
    startPortal(0);
    DesktopColorScheme scheme(bus.connect(QStringLiteral("client")));
    QSignalSpy spy(&scheme, &DesktopColorScheme::prefersDarkChanged);
    ASSERT_FALSE(scheme.prefersDark());

    emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
    emitSettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
    emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_TRUE(scheme.prefersDark());
    EXPECT_EQ(spy.count(), 1);

    emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_FALSE(scheme.prefersDark());
}

TEST_F(DesktopColorSchemeTest, SystemThemeFollowsTheDesktopAndForcedThemesOverrideIt)
{
    startPortal(1);
    ApplicationAppearance *application = ApplicationAppearance::instance();
    application->followDesktop(new DesktopColorScheme(bus.connect(QStringLiteral("client"))));
    application->setForced(ApplicationAppearance::Forced::none);
    EXPECT_TRUE(Appearance::isDark());

    application->setForced(ApplicationAppearance::Forced::light);
    EXPECT_FALSE(Appearance::isDark());

    application->setForced(ApplicationAppearance::Forced::none);
    QSignalSpy spy(application, &ApplicationAppearance::darkChanged);
    emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_FALSE(Appearance::isDark());
    EXPECT_EQ(spy.takeFirst().at(0).toBool(), false);
}

// The tray icon sits on the desktop's panel, so it needs the desktop's own preference, which a
// theme forced on the program's windows must not hide.
TEST_F(DesktopColorSchemeTest, TheDesktopsPreferenceStaysApartFromAForcedTheme)
{
    startPortal(0);
    ApplicationAppearance *application = ApplicationAppearance::instance();
    application->followDesktop(new DesktopColorScheme(bus.connect(QStringLiteral("client"))));
    application->setForced(ApplicationAppearance::Forced::dark);
    EXPECT_TRUE(Appearance::isDark());
    EXPECT_FALSE(application->desktopPrefersDark());

    QSignalSpy spy(application, &ApplicationAppearance::desktopPrefersDarkChanged);
    emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.takeFirst().at(0).toBool(), true);
    EXPECT_TRUE(application->desktopPrefersDark());

    application->setForced(ApplicationAppearance::Forced::light);
    EXPECT_FALSE(Appearance::isDark());
    EXPECT_TRUE(application->desktopPrefersDark());
    application->followDesktop(new DesktopColorScheme(QDBusConnection(QStringLiteral("no bus"))));
    application->setForced(ApplicationAppearance::Forced::none);
}

} // namespace

#include "DesktopColorSchemeTests.moc"
