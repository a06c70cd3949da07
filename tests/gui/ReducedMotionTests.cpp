#include "Onboarding/ReducedMotion.h"

#include "PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Pumps events by hand until `spy` holds `count` signals: another test of the suite may have asked
// the application to quit, which would end a spy's own nested event loop at once.
bool waitForSignals(const QSignalSpy &spy, qsizetype count)
{
    for (QDeadlineTimer deadline(5000); spy.count() < count && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return spy.count() >= count;
}

// Stands in for the desktop portal's settings interface, on a thread of its own: the reader asks
// it with a blocking call from the main thread. No value means the portal does not know the key.
class FakeAnimationsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::optional<QVariant> animations;
    QString askedGroup;
    QString askedKey;

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key, const QDBusMessage &message)
    {
        askedGroup = group;
        askedKey = key;
        if (!animations) {
            message.setDelayedReply(true);
            QDBusConnection(QStringLiteral("portal"))
                .send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key")));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*animations)));
    }
};

class ReducedMotionTest : public ::testing::Test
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

    void startPortal(std::optional<QVariant> animations)
    {
        portalConnection = bus.connect(QStringLiteral("portal"));
        portal = new FakeAnimationsPortal;
        portal->animations = std::move(animations);
        portal->moveToThread(&thread);
        ASSERT_TRUE(portalConnection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                                    QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalConnection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void emitSettingChanged(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        portalConnection.send(signal);
    }

    PrivateSessionBus bus;
    QThread thread;
    QDBusConnection portalConnection{QStringLiteral("none")};
    FakeAnimationsPortal *portal = nullptr;
};

TEST(ReducedMotion, WithoutABusMotionIsFull)
{
    EXPECT_FALSE(ReducedMotion(QDBusConnection(QStringLiteral("not connected"))).isOn());
}

TEST_F(ReducedMotionTest, OnlyAnimationsSwitchedOffReduceMotion)
{
    EXPECT_FALSE(ReducedMotion(bus.connect(QStringLiteral("no portal"))).isOn());
    startPortal(QVariant(false));
    EXPECT_TRUE(ReducedMotion(bus.connect(QStringLiteral("client1"))).isOn());
    EXPECT_EQ(portal->askedGroup, QStringLiteral("org.gnome.desktop.interface"));
    EXPECT_EQ(portal->askedKey, QStringLiteral("enable-animations"));
    portal->animations = QVariant(true);
    EXPECT_FALSE(ReducedMotion(bus.connect(QStringLiteral("client2"))).isOn());
    portal->animations = QVariant(QStringLiteral("false"));
    EXPECT_FALSE(ReducedMotion(bus.connect(QStringLiteral("client3"))).isOn());
    portal->animations = std::nullopt;
    EXPECT_FALSE(ReducedMotion(bus.connect(QStringLiteral("client4"))).isOn());
}

TEST_F(ReducedMotionTest, FollowsTheSettingChangedSignal)
{
    startPortal(QVariant(true));
    ReducedMotion motion(bus.connect(QStringLiteral("client")));
    QSignalSpy spy(&motion, &ReducedMotion::changed);
    ASSERT_FALSE(motion.isOn());
    emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("enable-animations"), false);
    emitSettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);
    ASSERT_TRUE(waitForSignals(spy, 1));
    EXPECT_TRUE(motion.isOn());
    EXPECT_EQ(spy.count(), 1);
    emitSettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
    ASSERT_TRUE(waitForSignals(spy, 2));
    EXPECT_FALSE(motion.isOn());
}

} // namespace

#include "ReducedMotionTests.moc"
