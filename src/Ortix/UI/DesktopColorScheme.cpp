#include "UI/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// 0 is "no preference" and 2 "prefer light"; only 1 asks for dark.
constexpr uint preferDark = 1;

// A portal that does not answer within this time is taken as absent; the signal still brings
// its value once it wakes up.
constexpr int readTimeoutMs = 1000;

// Read() wraps the value in a variant of a variant; newer portals and the signal wrap it once.
bool isPreferDark(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok && scheme == preferDark;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // The slot's parameter types are looked up by name, which finds QDBusVariant only once it
    // is registered; nothing else guarantees that before the first message arrives.
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                  this, SLOT(settingChanged(QString,QString,QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath,
                                                       settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = m_bus.call(read, QDBus::Block, readTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_prefersDark = isPreferDark(reply.arguments().constFirst());
}

void DesktopColorScheme::settingChanged(const QString &group, const QString &key,
                                        const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        setPrefersDark(isPreferDark(value.variant()));
}

void DesktopColorScheme::setPrefersDark(bool prefersDark)
{
    if (m_prefersDark == prefersDark)
        return;
    m_prefersDark = prefersDark;
    Q_EMIT prefersDarkChanged(prefersDark);
}
