#pragma once

#include "Platform/X11/XcbHeaders.h"

#include <QList>
#include <QObject>

#include <memory>

namespace Platform {

class X11Connection;

// Hears the server repeat a key the user holds on one of the watched keyboards (slave devices).
// A slave repeats a key held on it whatever its master has down, so this is the user's own repeat,
// at the moments it would have reached the window, for a key the program pressed again on its own
// device after a hold. On a connection of its own: the main one's handlers take every device key
// event there for a key of the keyboard grab. Main thread.
class X11KeyRepeatWatch final : public QObject {
    Q_OBJECT

public:
    explicit X11KeyRepeatWatch(QObject *parent = nullptr);
    ~X11KeyRepeatWatch() override;

    // Hears these keyboards from now on, in place of those before; the server has the selection
    // when it returns, so no repeat made after the call is missed. False without a display.
    bool watch(const QList<quint16> &devices);
    void stop();
    bool isWatching() const { return !m_devices.isEmpty(); }

Q_SIGNALS:
    // The server repeated the key with this evdev code on a watched keyboard.
    void repeated(quint16 evdevCode);

private:
    void select(const QList<quint16> &devices, quint32 mask);
    void handleEvent(const xcb_generic_event_t *event);

    std::unique_ptr<X11Connection> m_connection;
    int m_handlerId = 0;
    QList<quint16> m_devices;
};

} // namespace Platform
