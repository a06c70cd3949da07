#pragma once

#include "Platform/InputAccessService.h"

namespace Platform {

class X11Connection;

class X11InputAccessService final : public InputAccessService {
public:
    explicit X11InputAccessService(X11Connection &connection);

    // A Wayland session, whatever the display: there, X clients see only each other's keys.
    Availability availability() const override;
    // An attempt to grab the keyboard, let go at once, finds it already grabbed.
    bool isKeyboardGrabbedElsewhere() const override;
    // The session type, the display and its extensions are settled when the program connects;
    // should the display go away, the toolkit's own connection ends the program.
    bool isFixedWhileRunning() const override { return true; }

    static bool isWaylandSession();

private:
    X11Connection &m_connection;
};

} // namespace Platform
