#pragma once

#include "Platform/FrontApplication.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace Platform {

// The active window's application, and bringing a window back to the front. Main thread only; the
// injector asks through a blocking queued call.
class FrontApplicationService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Not valid when no window is active.
    virtual FrontApplication frontApplication() const = 0;

    // The front application, read around `meanwhile`: a backend that asks the display server sends
    // its questions first, runs `meanwhile`, and reads the answers after it, so a round trip that
    // `meanwhile` makes on the same connection carries them along instead of costing one more.
    // Here: `meanwhile`, then frontApplication().
    virtual FrontApplication frontApplicationAround(const std::function<void()> &meanwhile) const
    {
        meanwhile();
        return frontApplication();
    }

    // frontApplicationAround() for a caller that found `known` in front a moment ago and asks again
    // and again (the injector, before each step). While the same window is active, what tells its
    // application (its class, process and toolkit) has not changed: a backend may ask only which
    // window is active, and answer `known` when it still is. Here: frontApplicationAround().
    virtual FrontApplication frontApplicationAgain(const FrontApplication &known,
                                                   const std::function<void()> &meanwhile) const
    {
        Q_UNUSED(known);
        return frontApplicationAround(meanwhile);
    }

    // Asks the window manager to activate the application's window. `serverTime` is the X time of
    // the user action that led here (0 for "now"); window managers refuse activations that look
    // older than the user's last input. False when the request could not be sent.
    virtual bool activate(const FrontApplication &application, quint32 serverTime) = 0;

    // Gives the application's window the keyboard without asking the window manager: what is left
    // when a window manager does not answer activate(). False when the request could not be sent.
    // Here: activate() for "now".
    virtual bool focusDirectly(const FrontApplication &application) { return activate(application, 0); }

    // Whether the keyboard focus is in the application's window now; a window manager may name a
    // window active while the focus sits elsewhere. Here: the window is the front one.
    virtual bool hasKeyboardFocus(const FrontApplication &application) const
    {
        return application.isValid() && frontApplication().windowId == application.windowId;
    }

    // The WM_CLASS classes of the windows open now, each once, in the window manager's order;
    // the settings page offers them as applications to exclude. None where windows cannot be
    // listed.
    virtual QStringList openWindowClasses() const { return {}; }

    // True while the application's process is stopped (by a debugger or a job-control signal): it
    // handles no event, the keys already sent to it included, until it is continued. False when
    // the window names no process or the process is not on this machine's process table.
    virtual bool isStopped(const FrontApplication &application) const;

    // Terminal emulators take Control-V as a control character: most paste with Control-Shift-V,
    // the xterm family with Shift-Insert (see PasteKey).
    static bool isTerminal(const FrontApplication &application);

Q_SIGNALS:
    // The active window now belongs to another application (its class or process changed).
    void frontApplicationChanged(const Platform::FrontApplication &application);
};

} // namespace Platform
