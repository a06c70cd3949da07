#pragma once

#include "Platform/X11/XcbHeaders.h"

#include <QByteArray>
#include <QList>

namespace Platform {

// A slave keyboard as XInput 2 lists it: each master keyboard has an XTest one named after it
// ("Virtual core XTEST keyboard"), and the physical keyboards hang off a master too.
struct X11SlaveKeyboard {
    quint16 id = 0;
    quint16 master = 0;     // 0 for a floating keyboard
    QByteArray name;

    bool isXTest() const { return name.endsWith(" XTEST keyboard"); }

    // Every slave keyboard; empty when the server does not answer.
    static QList<X11SlaveKeyboard> list(xcb_connection_t *connection);
};

} // namespace Platform
