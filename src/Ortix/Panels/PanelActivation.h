#pragma once

#include <QtGlobal>

class QWidget;

namespace Platform {
class FrontApplicationService;
}

// How a floating panel takes the keyboard from the application the user is typing in. Window
// managers refuse to activate a window on a request that looks older than the user's last input,
// and ours is a background program that saw none of that input itself: the panel is activated
// through the window manager with the X time of the key or hot key that opened it.
struct PanelActivation {
    // Nothing: Qt's own activation request only (tests, snapshot mode).
    Platform::FrontApplicationService *windowManager = nullptr;
    // The X server time of the triggering event; 0 for "now".
    quint32 serverTime = 0;

    // Shows the window on top and asks for the keyboard focus.
    void bringToFront(QWidget *window) const;
};
