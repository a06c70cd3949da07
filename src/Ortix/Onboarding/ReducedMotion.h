#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

// Whether the desktop asks for less motion: the desktop portal's "org.gnome.desktop.interface"
// "enable-animations" setting, read at construction and followed through SettingChanged.
// Animations switched off mean reduced motion; without a bus, a portal or the setting, motion is
// not reduced.
class ReducedMotion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)

public:
    explicit ReducedMotion(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isOn() const { return m_on; }

Q_SIGNALS:
    void changed(bool on);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setOn(bool on);

    QDBusConnection m_bus;
    bool m_on = false;
};
