#include "Desktop/DesktopFileChooser.h"

#include "PrivateSessionBus.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileDialog>
#include <QTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop portal's file chooser: it records each request and answers it with a
// Response signal on the request object, as the real one does once the user has chosen.
class FakeFileChooserPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit FakeFileChooserPortal(const QDBusConnection &bus)
        : m_bus(bus)
    {
    }

    struct Request
    {
        QString method;
        QString parent;
        QString title;
        QVariantMap options;
        QString sender;
    };

    uint response = 0;
    // Answers the call itself with this error instead of a request object.
    QString callError;
    QStringList uris;
    // Sends the answer before the call's own reply: the chooser must already be listening.
    bool answerBeforeReply = false;
    QList<Request> requests;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parent, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        return answer(QStringLiteral("OpenFile"), parent, title, options, message);
    }

    QDBusObjectPath SaveFile(const QString &parent, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        return answer(QStringLiteral("SaveFile"), parent, title, options, message);
    }

private:
    QDBusObjectPath answer(const QString &method, const QString &parent, const QString &title,
                           const QVariantMap &options, const QDBusMessage &message)
    {
        requests.append({method, parent, title, options, message.service()});
        if (!callError.isEmpty()) {
            message.setDelayedReply(true);
            m_bus.send(message.createErrorReply(callError, QStringLiteral("no chooser here")));
            return {};
        }
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        const auto respond = [this, path] {
            QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            QVariantMap results;
            if (!uris.isEmpty())
                results.insert(QStringLiteral("uris"), uris);
            signal << response << results;
            m_bus.send(signal);
        };
        if (answerBeforeReply)
            respond();
        else
            QTimer::singleShot(20, this, respond);
        return QDBusObjectPath(path);
    }

    QDBusConnection m_bus;
};

class DesktopFileChooserTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start"; }

    void TearDown() override
    {
        if (portalConnection.isConnected())
            portalConnection.unregisterObject(PortalFileChooser::objectPath);
        delete portal;
    }

    void startPortal()
    {
        portalConnection = bus.connect(QStringLiteral("portal"));
        portal = new FakeFileChooserPortal(portalConnection);
        ASSERT_TRUE(portalConnection.registerObject(PortalFileChooser::objectPath, portal,
                                                    QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalConnection.registerService(PortalFileChooser::serviceName));
    }

    // Chooses with `request` over the private bus, or over no bus at all; Qt's own dialog, should
    // one open, is recorded and closed.
    std::optional<QString> choose(const FileRequest &request, bool onTheBus = true)
    {
        qtDialogShown = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                qtDialogShown = true;
                dialog->reject();
            }
        });
        watch.start();
        DesktopFileChooser chooser(onTheBus ? bus.connect(QStringLiteral("client%1").arg(++clients))
                                            : QDBusConnection(QStringLiteral("ortix.nobus")));
        return chooser.choose(&window, request);
    }

    static FileRequest saveRequest()
    {
        FileRequest request;
        request.mode = FileRequest::Mode::save;
        request.title = QStringLiteral("Export");
        request.folder = QStringLiteral("/home/u/Documents");
        request.proposedName = QStringLiteral("Ortix-export.json");
        request.filterName = QStringLiteral("JSON");
        request.pattern = QStringLiteral("*.json");
        return request;
    }

    PrivateSessionBus bus;
    QDBusConnection portalConnection{QStringLiteral("none")};
    FakeFileChooserPortal *portal = nullptr;
    QWidget window;
    bool qtDialogShown = false;
    int clients = 0;
};

TEST_F(DesktopFileChooserTest, AsksThePortalWithTheFolderNameAndFilter)
{
    startPortal();
    portal->uris = {QStringLiteral("file:///home/u/Documents/My%20export.json")};
    EXPECT_EQ(choose(saveRequest()), QStringLiteral("/home/u/Documents/My export.json"));
    EXPECT_FALSE(qtDialogShown);

    ASSERT_EQ(portal->requests.size(), 1);
    const FakeFileChooserPortal::Request &asked = portal->requests.first();
    EXPECT_EQ(asked.method, QStringLiteral("SaveFile"));
    EXPECT_EQ(asked.title, QStringLiteral("Export"));
    // A window of the offscreen platform has no X11 id to give.
    EXPECT_EQ(asked.parent, QString());
    EXPECT_EQ(asked.options.value(QStringLiteral("current_folder")).toByteArray(),
              QByteArray("/home/u/Documents", sizeof("/home/u/Documents")));
    EXPECT_EQ(asked.options.value(QStringLiteral("current_name")).toString(), QStringLiteral("Ortix-export.json"));
    EXPECT_TRUE(asked.options.value(QStringLiteral("modal")).toBool());
    EXPECT_EQ(asked.options.value(QStringLiteral("filters")).value<QDBusArgument>().currentSignature(),
              QStringLiteral("a(sa(us))"));

    FileRequest open = saveRequest();
    open.mode = FileRequest::Mode::open;
    portal->answerBeforeReply = true;
    portal->uris = {QStringLiteral("file:///home/u/backup.json")};
    EXPECT_EQ(choose(open), QStringLiteral("/home/u/backup.json"));
    ASSERT_EQ(portal->requests.size(), 2);
    EXPECT_EQ(portal->requests.last().method, QStringLiteral("OpenFile"));
    EXPECT_FALSE(portal->requests.last().options.contains(QStringLiteral("current_name")));
}

// Whatever ends the portal's chooser (Cancel, or Escape and the close button, which some desktops
// answer as "ended otherwise") ends the action; only a portal that is not there or whose call
// fails leaves the asking to Qt's dialog.
TEST_F(DesktopFileChooserTest, AnyAnswerOfThePortalIsFinalAndOnlyAMissingPortalFallsBackToQtsDialog)
{
    const struct {
        const char *name;
        bool portalRuns;
        bool onTheBus;
        uint response;
        QString callError;
        bool qtDialog;
    } cases[] = {
        {"cancelled", true, true, 1, {}, false},
        {"escape or the close button", true, true, 2, {}, false},
        {"the call failed", true, true, 0, QStringLiteral("org.freedesktop.DBus.Error.Failed"), true},
        {"no portal on the bus", false, true, 0, {}, true},
        {"no session bus", false, false, 0, {}, true},
    };
    for (const auto &c : cases) {
        if (c.portalRuns && !portal)
            startPortal();
        if (portal) {
            portal->response = c.response;
            portal->callError = c.callError;
        }
        if (!c.portalRuns && portal) {
            portalConnection.unregisterService(PortalFileChooser::serviceName);
            portalConnection.unregisterObject(PortalFileChooser::objectPath);
            delete portal;
            portal = nullptr;
        }
        EXPECT_EQ(choose(saveRequest(), c.onTheBus), std::nullopt) << c.name;
        EXPECT_EQ(qtDialogShown, c.qtDialog) << c.name;
    }
}

} // namespace

#include "DesktopFileChooserTests.moc"
