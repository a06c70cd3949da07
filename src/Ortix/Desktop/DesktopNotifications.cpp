#include "Desktop/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <optional>

const QString DesktopNotifications::serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString DesktopNotifications::objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DesktopNotifications::defaultAction = QStringLiteral("default");

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString applicationName = QStringLiteral("Ortix");
// The service's own choice of how long a notice stays.
constexpr int serverDefaultTimeout = -1;

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(DesktopNotifications::serviceName, DesktopNotifications::objectPath,
                                          interfaceName, method);
}

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifications::postBeforeExit(const QString &title, const QString &body,
                                          const QDBusConnection &bus)
{
    constexpr int waitMs = 1000;
    QDBusMessage notify = call(QStringLiteral("Notify"));
    notify << applicationName << uint(0) << QString() << title << body << QStringList()
           << QVariantMap() << serverDefaultTimeout;
    bus.call(notify, QDBus::Block, waitMs);
}

void DesktopNotifications::post(const QString &identifier, const QString &title, const QString &body)
{
    if (m_inFlight.contains(identifier)) {
        m_withdrawnInFlight.remove(identifier);
        m_next.insert(identifier, {title, body});
        return;
    }
    send(identifier, {title, body});
}

void DesktopNotifications::send(const QString &identifier, const Notice &notice)
{
    QDBusMessage notify = call(QStringLiteral("Notify"));
    // The action list pairs keys with labels; servers do not show a label for the default action,
    // but some refuse an empty one.
    notify << applicationName << m_ids.value(identifier, 0) << QString() << notice.title << notice.body
           << QStringList{defaultAction, notice.title} << QVariantMap() << serverDefaultTimeout;

    m_inFlight.insert(identifier);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        m_inFlight.remove(identifier);
        const bool withdrawn = m_withdrawnInFlight.contains(identifier);
        const uint alreadyClosed = m_withdrawnInFlight.take(identifier);
        const std::optional<Notice> next =
            m_next.contains(identifier) ? std::optional(m_next.take(identifier)) : std::nullopt;
        // No service, or one that refused: the notice is simply not there.
        if (!reply.isError()) {
            if (withdrawn) {
                m_ids.remove(identifier);
                if (reply.value() != alreadyClosed)
                    close(reply.value());
                return;
            }
            m_ids.insert(identifier, reply.value());
        }
        if (next)
            send(identifier, *next);
    });
}

void DesktopNotifications::remove(const QString &identifier)
{
    uint closed = 0;
    if (const auto it = m_ids.constFind(identifier); it != m_ids.cend()) {
        closed = *it;
        m_ids.erase(it);
        close(closed);
    }
    if (m_inFlight.contains(identifier)) {
        m_withdrawnInFlight.insert(identifier, closed);
        m_next.remove(identifier);
    }
}

void DesktopNotifications::close(uint id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    m_bus.asyncCall(message);
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != defaultAction)
        return;
    // Every client on the bus hears every click; ours are the ids we hold.
    const QString identifier = m_ids.key(id);
    if (!identifier.isEmpty())
        Q_EMIT activated(identifier);
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    const QString identifier = m_ids.key(id);
    if (!identifier.isEmpty())
        m_ids.remove(identifier);
}
