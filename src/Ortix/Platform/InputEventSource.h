#pragma once

#include "Platform/InputEvents.h"

#include <QObject>

namespace Platform {

// Watches the keys and clicks of the whole session without altering, delaying or swallowing any
// of them. Lives on the main thread and signals there, synchronously from the event loop.
class InputEventSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    using QObject::QObject;

    // Starts listening; true when listening (also when it already was). False when the session
    // offers no way to listen (see InputAccessService).
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Reports at once every event the session has already produced, so that a key the user
    // pressed before the call has been signalled when it returns. The injector asks before each
    // of its steps.
    virtual void catchUp() {}

Q_SIGNALS:
    void keyPressed(const Platform::KeyEvent &event);
    void keyReleased(const Platform::KeyEvent &event);
    void pointerPressed(const Platform::PointerEvent &event);
    void runningChanged(bool running);
};

} // namespace Platform
