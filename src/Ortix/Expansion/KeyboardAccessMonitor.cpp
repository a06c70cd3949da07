#include "Expansion/KeyboardAccessMonitor.h"

#include "Desktop/DesktopNotifications.h"
#include "Expansion/KeyboardAccessHelp.h"
#include "Logging/Log.h"

const QString KeyboardAccessMonitor::missingNotificationIdentifier = QStringLiteral("ortix.accessibility.missing");

KeyboardAccessMonitor::KeyboardAccessMonitor(Platform::InputAccessService &access, const LocalizationManager &loc,
                                           const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_access(access)
    , m_loc(loc)
    , m_notifications(new DesktopNotifications(bus, this))
    , m_isGranted(access.isAvailable())
{
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &KeyboardAccessMonitor::refresh);
}

KeyboardAccessMonitor::~KeyboardAccessMonitor() = default;

void KeyboardAccessMonitor::setGranted(bool granted)
{
    m_isGranted = granted;
    Q_EMIT isGrantedChanged(granted);
}

void KeyboardAccessMonitor::start(bool forceGranted)
{
    if (forceGranted) {
        m_poll.stop();
        setGranted(true);
        return;
    }
    setGranted(m_access.isAvailable());
    if (m_access.isFixedWhileRunning())
        m_poll.stop();
    else
        m_poll.start();
    if (!m_listening) {
        m_listening = true;
        connect(m_notifications, &DesktopNotifications::activated, this, [this](const QString &identifier) {
            if (identifier != missingNotificationIdentifier)
                return;
            QMetaObject::invokeMethod(this, [this] { openKeyboardAccessHelp(); }, Qt::QueuedConnection);
        });
    }
}

void KeyboardAccessMonitor::refresh()
{
    const bool granted = m_access.isAvailable();
    if (granted == m_isGranted)
        return;
    setGranted(granted);
    Log::write(QStringLiteral("accessibility ") + (granted ? QStringLiteral("granted") : QStringLiteral("missing")));
    if (granted)
        m_notifications->remove(missingNotificationIdentifier);
}

void KeyboardAccessMonitor::notifyMissing(const QString &title, const QString &body)
{
    m_notifications->post(missingNotificationIdentifier, title, body);
}

void KeyboardAccessMonitor::requestAndOpenSettings(const QString &reason)
{
    Log::write(QStringLiteral("accessibility request (") + reason + QStringLiteral("): opening the help page"));
    openKeyboardAccessHelp();
}

bool KeyboardAccessMonitor::openKeyboardAccessHelp() const
{
    return KeyboardAccessHelp::open(m_loc, m_access.availability());
}
