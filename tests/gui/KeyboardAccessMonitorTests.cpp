#include "Expansion/KeyboardAccessMonitor.h"
#include "Desktop/DesktopNotifications.h"
#include "Expansion/KeyboardAccessHelp.h"
#include "Localization/LocalizationManager.h"
#include "LogWatch.h"
#include "Platform/Fake/FakeInputAccessService.h"
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using Availability = Platform::InputAccessService::Availability;

// A notification service of the test's own on its private bus: it records what it is asked and
// clicks notices on request.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice {
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
    };

    explicit FakeNotificationServer(QDBusConnection bus)
        : m_bus(bus)
    {
        m_bus.registerObject(DesktopNotifications::objectPath, this, QDBusConnection::ExportAllSlots);
        m_bus.registerService(DesktopNotifications::serviceName);
    }

    QList<Notice> notices;
    QList<uint> closed;

    void click(uint id, const QString &action = DesktopNotifications::defaultAction)
    {
        QDBusMessage signal = QDBusMessage::createSignal(DesktopNotifications::objectPath,
                                                         DesktopNotifications::serviceName,
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        m_bus.send(signal);
    }

public Q_SLOTS:
    uint Notify(const QString &, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        notices.append({replacesId, summary, body, actions});
        return replacesId != 0 ? replacesId : ++m_lastId;
    }

    void CloseNotification(uint id) { closed.append(id); }

private:
    QDBusConnection m_bus;
    uint m_lastId = 40;
};

// Catches what the program would open in the user's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

class KeyboardAccessMonitorTest : public ::testing::Test
{
protected:
    KeyboardAccessMonitorTest()
        : defaults(QStringLiteral("ortix.test"), config.path())
        , loc(defaults, LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("en")}; })
        , server(bus.connect(QStringLiteral("server")))
        , monitor(access, loc, bus.connect(QStringLiteral("client")))
    {
    }

    QTemporaryDir config;
    UserDefaults defaults;
    LocalizationManager loc;
    PrivateSessionBus bus;
    FakeNotificationServer server;
    Platform::FakeInputAccessService access;
    KeyboardAccessMonitor monitor;
    UrlCatcher urls;
};

TEST_F(KeyboardAccessMonitorTest, PollsPublishAndLogOnlyChanges)
{
    ASSERT_TRUE(monitor.isGranted());
    QSignalSpy published(&monitor, &KeyboardAccessMonitor::isGrantedChanged);
    LogWatch log;

    monitor.refresh();
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(log.lines(), QStringList());

    access.setAvailability(Availability::waylandSession);
    monitor.refresh();
    monitor.refresh();
    ASSERT_EQ(published.count(), 1);
    EXPECT_FALSE(published.takeFirst().at(0).toBool());
    EXPECT_FALSE(monitor.isGranted());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("accessibility missing")});

    access.setAvailability(Availability::available);
    monitor.refresh();
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("accessibility missing"), QStringLiteral("accessibility granted")}));
}

TEST_F(KeyboardAccessMonitorTest, StartPublishesTheAnswerAndPollsEveryTwoSeconds)
{
    access.setAvailability(Availability::noDisplay);
    QSignalSpy published(&monitor, &KeyboardAccessMonitor::isGrantedChanged);
    QElapsedTimer sinceStart;
    sinceStart.start();
    monitor.start(false);
    ASSERT_EQ(published.count(), 1);
    EXPECT_FALSE(published.takeFirst().at(0).toBool());

    access.setAvailability(Availability::available);
    EXPECT_TRUE(published.wait(5000));
    EXPECT_GE(sinceStart.elapsed(), 1800);  // the first poll, not an earlier one
    EXPECT_TRUE(monitor.isGranted());
}

TEST_F(KeyboardAccessMonitorTest, AnAnswerThatCannotChangeIsReadAtStartAndNeverPolled)
{
    access.setFixedWhileRunning(true);
    access.setAvailability(Availability::missingExtension);
    QSignalSpy published(&monitor, &KeyboardAccessMonitor::isGrantedChanged);
    monitor.start(false);
    ASSERT_EQ(published.count(), 1);
    EXPECT_FALSE(published.takeFirst().at(0).toBool());
    EXPECT_FALSE(monitor.isPolling()) << "an idle program wakes for nothing";

    // A later start reads it again; a service whose answer can change is polled again.
    access.setAvailability(Availability::available);
    monitor.start(false);
    EXPECT_TRUE(monitor.isGranted());
    EXPECT_FALSE(monitor.isPolling());
    access.setFixedWhileRunning(false);
    monitor.start(false);
    EXPECT_TRUE(monitor.isPolling());
}

TEST_F(KeyboardAccessMonitorTest, ForcedGrantStaysWithoutPolling)
{
    access.setAvailability(Availability::waylandSession);
    monitor.start(false);
    monitor.start(true);
    EXPECT_TRUE(monitor.isGranted());
    QSignalSpy published(&monitor, &KeyboardAccessMonitor::isGrantedChanged);
    QTest::qWait(2500);
    EXPECT_EQ(published.count(), 0);
    EXPECT_TRUE(monitor.isGranted());
}

TEST_F(KeyboardAccessMonitorTest, MissingNoticeIsPostedReplacedAndWithdrawnWhenAccessReturns)
{
    access.setAvailability(Availability::missingExtension);
    monitor.start(false);
    monitor.notifyMissing(QStringLiteral("Needs keyboard access"), QStringLiteral("Open Ortix to see how."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notices.size() == 1; }));
    const FakeNotificationServer::Notice first = server.notices.first();
    EXPECT_EQ(first.summary, QStringLiteral("Needs keyboard access"));
    EXPECT_EQ(first.body, QStringLiteral("Open Ortix to see how."));
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_TRUE(first.actions.contains(QStringLiteral("default")));

    monitor.notifyMissing(QStringLiteral("again"), QStringLiteral("again"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notices.size() == 2; }));
    EXPECT_EQ(server.notices.last().replacesId, 41u);

    access.setAvailability(Availability::available);
    monitor.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.closed.isEmpty(); }));
    QTest::qWait(100);
    EXPECT_EQ(server.closed, QList<uint>{41});
}

TEST_F(KeyboardAccessMonitorTest, NoticeWithdrawnBeforeTheServiceAnsweredStillGoes)
{
    access.setAvailability(Availability::missingExtension);
    monitor.start(false);
    monitor.notifyMissing(QStringLiteral("t"), QStringLiteral("b"));
    access.setAvailability(Availability::available);
    monitor.refresh();  // the Notify call is still on its way
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.closed.isEmpty(); }));
    QTest::qWait(100);
    EXPECT_EQ(server.closed, QList<uint>{41});
}

TEST_F(KeyboardAccessMonitorTest, ClickOnTheNoticeOpensTheHelpPageAndOtherClicksDoNothing)
{
    access.setAvailability(Availability::waylandSession);
    monitor.start(false);
    monitor.notifyMissing(QStringLiteral("t"), QStringLiteral("b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notices.size() == 1; }));
    QTest::qWait(50);  // the answer carrying the notice's id is in

    server.click(7);                                       // another program's notice
    server.click(41, QStringLiteral("some-button"));       // not the notice itself
    QTest::qWait(200);
    EXPECT_TRUE(urls.opened.isEmpty());

    server.click(41);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !urls.opened.isEmpty(); }));
    EXPECT_EQ(urls.opened, QList<QUrl>{QUrl::fromLocalFile(KeyboardAccessHelp::pagePath())});
    QFile page(KeyboardAccessHelp::pagePath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(
        loc.localized(QStringLiteral("help.keyboardAccess.now.waylandSession")).toHtmlEscaped()));
}

TEST_F(KeyboardAccessMonitorTest, EveryRequestLogsItsCallerAndOpensTheHelpPage)
{
    LogWatch log;
    monitor.requestAndOpenSettings(QStringLiteral("banner"));
    monitor.requestAndOpenSettings(QStringLiteral("onboarding"));
    EXPECT_EQ(urls.opened.size(), 2);
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("accessibility request (banner): opening the help page"),
                                        QStringLiteral("accessibility request (onboarding): opening the help page")}));
}

TEST(KeyboardAccessHelp, PageSaysWhatIsMissingNowInTheInterfaceLanguage)
{
    QTemporaryDir config;
    UserDefaults defaults(QStringLiteral("ortix.test"), config.path());
    LocalizationManager german(defaults, LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("de")}; });
    const QString nowKeys[] = {QStringLiteral("help.keyboardAccess.now.available"),
                               QStringLiteral("help.keyboardAccess.now.waylandSession"),
                               QStringLiteral("help.keyboardAccess.now.noDisplay"),
                               QStringLiteral("help.keyboardAccess.now.missingExtension")};
    const Availability states[] = {Availability::available, Availability::waylandSession, Availability::noDisplay,
                                   Availability::missingExtension};
    for (int i = 0; i < 4; ++i) {
        const QString page = KeyboardAccessHelp::pageHtml(german, states[i]);
        for (int j = 0; j < 4; ++j) {
            const QString text = german.localized(nowKeys[j]).toHtmlEscaped();
            EXPECT_EQ(page.contains(text), i == j) << nowKeys[j].toStdString();
        }
        EXPECT_TRUE(page.contains(german.localized(QStringLiteral("help.keyboardAccess.x11")).toHtmlEscaped()));
        EXPECT_TRUE(page.contains(QStringLiteral("Tastaturzugriff")));
    }
}

} // namespace

#include "KeyboardAccessMonitorTests.moc"
