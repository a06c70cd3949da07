#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// The desktop's notices (the freedesktop notification service on the session bus), under
// identifiers of the program's choosing: posting again under an identifier replaces that notice,
// and a click on a notice is reported with its identifier. Without a notification service
// nothing is shown and nothing is reported.
//
// Main thread only.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    static const QString serviceName;   // "org.freedesktop.Notifications"
    static const QString objectPath;    // "/org/freedesktop/Notifications"
    // The action the service invokes when the notice itself is clicked.
    static const QString defaultAction; // "default"

    explicit DesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                  QObject *parent = nullptr);

    // Shows the notice at once. Texts arrive localized; they are shown as plain text.
    void post(const QString &identifier, const QString &title, const QString &body);

    // Shows a notice and waits (a moment at most) until the service took it: the last word of a
    // program that is about to exit, which would not live to send a posted one.
    static void postBeforeExit(const QString &title, const QString &body,
                               const QDBusConnection &bus = QDBusConnection::sessionBus());

    // Withdraws the notice, also one whose posting is still under way.
    void remove(const QString &identifier);

Q_SIGNALS:
    // The user clicked the notice posted under `identifier`.
    void activated(const QString &identifier);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Notice {
        QString title;
        QString body;
    };

    void send(const QString &identifier, const Notice &notice);
    void close(uint id);

    QDBusConnection m_bus;
    // The service's id of each notice on screen, by our identifier.
    QHash<QString, uint> m_ids;
    // A notice is replaced by its id, which comes with the answer to its posting: while that
    // answer is out, a newer posting waits here and a withdrawal is remembered.
    QSet<QString> m_inFlight;
    QHash<QString, Notice> m_next;
    // Withdrawn meanwhile, with the id already closed for it (0 for none).
    QHash<QString, uint> m_withdrawnInFlight;
};
