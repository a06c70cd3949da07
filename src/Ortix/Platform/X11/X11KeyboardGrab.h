#pragma once

#include "Platform/KeyboardGrab.h"
#include "Platform/X11/XcbHeaders.h"

#include <QList>

#include <optional>

namespace Platform {

class X11Connection;
class X11HotKeyService;

// XInput 2 grabs of every slave keyboard attached to a master, but the XTest keyboard of the core
// master that XTest requests without a device go through (the program's own keys). A grabbed slave
// floats for the length of the grab: its keys reach neither the focused window nor the master's
// state, so a Shift the user holds meanwhile never joins a synthetic key.
class X11KeyboardGrab final : public KeyboardGrab {
    Q_OBJECT

public:
    explicit X11KeyboardGrab(X11Connection &connection, QObject *parent = nullptr);
    ~X11KeyboardGrab() override;

    Outcome hold() override;
    void release() override;
    bool isHolding() const override { return m_holding; }
    QList<HeldKeyReplay::HeldKey> takeHeldKeys() override;
    void catchUp() override;

    // For the raw event listener: true when a raw key event of `deviceId`, sent after the request
    // numbered `fullSequence` was handled, went to this grab and not to the focused window.
    bool holdsRawEvent(quint16 deviceId, quint32 fullSequence) const;

    // The program's hot keys fire from held keys too (the hot key service hears them itself);
    // they are not typed again afterwards.
    void setHotKeys(const X11HotKeyService *hotKeys) { m_hotKeys = hotKeys; }

private:
    void handleEvent(const xcb_generic_event_t *event);
    QList<quint16> userKeyboards();
    void ungrab();

    X11Connection &m_connection;
    int m_handlerId = 0;
    bool m_holding = false;
    // The keyboards the last hold() took, with the requests that took and gave back each: an
    // event carries the number of the last request the server had handled when it was made.
    struct HeldDevice {
        quint16 id = 0;
        quint32 grabbedAt = 0;
        std::optional<quint32> releasedAt;
    };
    QList<HeldDevice> m_devices;
    QList<HeldKeyReplay::HeldKey> m_keys;
    const X11HotKeyService *m_hotKeys = nullptr;
    QList<quint16> m_hotKeysDown;       // evdev codes of held hot key presses, until their release
};

} // namespace Platform
