#include "Desktop/PortalFileChooser.h"

#include "Desktop/PortalRequestWait.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QWidget>

// A filter as the portal takes it: a name and its patterns, each a kind (0 a glob, 1 a MIME type)
// and the pattern.
struct PortalFilterPattern
{
    uint kind = 0;
    QString pattern;
};
struct PortalFilter
{
    QString name;
    QList<PortalFilterPattern> patterns;
};
Q_DECLARE_METATYPE(PortalFilterPattern)
Q_DECLARE_METATYPE(PortalFilter)

// Outside the anonymous namespace, where QtDBus finds them by the types' namespace.
static QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilterPattern &pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}

static const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilterPattern &pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}

static QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

static const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

namespace {

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalFilterPattern>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilterPattern>>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The request object the portal will make for `token`, known before the call so that an answer
// sent at once is not missed.
QString expectedRequestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(u':') ? 1 : 0);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + token;
}

QVariantMap options(const FileRequest &request, const QString &token)
{
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    if (!request.pattern.isEmpty()) {
        const PortalFilter filter{request.filterName, {PortalFilterPattern{0, request.pattern}}};
        options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{filter}));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filter));
    }
    // A path goes as bytes ending in a NUL, the way the file system names it.
    if (!request.folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), QByteArray(QFile::encodeName(request.folder) + '\0'));
    if (request.mode == FileRequest::Mode::save && !request.proposedName.isEmpty())
        options.insert(QStringLiteral("current_name"), request.proposedName);
    return options;
}

} // namespace

const QString PortalFileChooser::serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalFileChooser::objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalFileChooser::interfaceName = QStringLiteral("org.freedesktop.portal.FileChooser");

PortalFileChooser::PortalFileChooser(const QDBusConnection &bus)
    : m_bus(bus)
{
}

QString PortalFileChooser::parentHandle(const QWidget *parent)
{
    if (!parent || QGuiApplication::platformName() != QStringLiteral("xcb"))
        return QString();
    return QStringLiteral("x11:") + QString::number(parent->window()->winId(), 16);
}

PortalFileChooser::Answer PortalFileChooser::choose(QWidget *parent, const FileRequest &request)
{
    if (!m_bus.isConnected())
        return {Outcome::unavailable, {}};
    // A second request while one is open (a second click on Export) is dropped: the open chooser
    // answers the first.
    if (m_asking)
        return {Outcome::cancelled, {}};
    registerTypes();
    m_asking = true;

    const QString token = QStringLiteral("ortix%1").arg(QRandomGenerator::global()->generate());
    PortalRequestWait wait(m_bus);
    wait.listen(expectedRequestPath(m_bus, token));

    // A portal that goes away while its chooser is open leaves no answer to wait for.
    QDBusServiceWatcher vanished(serviceName, m_bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&vanished, &QDBusServiceWatcher::serviceUnregistered, &wait,
                     [&wait] { wait.finish({Outcome::cancelled, {}}); });

    QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName, objectPath, interfaceName,
        request.mode == FileRequest::Mode::save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << parentHandle(parent) << request.title << options(request, token);
    // Asked without blocking: the loop below keeps the windows drawn while the portal starts.
    QDBusPendingCallWatcher started(m_bus.asyncCall(call));
    QObject::connect(&started, &QDBusPendingCallWatcher::finished, &wait, [&wait](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError())
            wait.finish({Outcome::unavailable, {}});
        else
            wait.listen(reply.value().path());
    });
    const Answer answer = wait.wait();
    m_asking = false;
    return answer;
}

