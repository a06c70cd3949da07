#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

// The desktop's light or dark preference, read from the freedesktop desktop portal's
// "color-scheme" setting and followed through its SettingChanged signal. Without a bus or a
// portal, or with a value other than "prefer dark", the preference is light.
class DesktopColorScheme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)

public:
    // Reads the current value at once, so the first window already draws in the right look.
    explicit DesktopColorScheme(const QDBusConnection &bus, QObject *parent = nullptr);

    bool prefersDark() const { return m_prefersDark; }

Q_SIGNALS:
    void prefersDarkChanged(bool prefersDark);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setPrefersDark(bool prefersDark);

    QDBusConnection m_bus;
    bool m_prefersDark = false;
};
