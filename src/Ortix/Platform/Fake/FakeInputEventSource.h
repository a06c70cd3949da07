#pragma once

#include "Platform/InputEventSource.h"

namespace Platform {

// For tests: an event source that emits what the test hands it.
class FakeInputEventSource final : public InputEventSource {
    Q_OBJECT

public:
    using InputEventSource::InputEventSource;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }

    // A start() that fails, as in a session without X11.
    void setStartRefused(bool refused) { m_startRefused = refused; }

    // Emit a press and then a release of the same key; events pass whether or not the source runs,
    // so tests can also check what a stopped listener's owner does with them.
    void pressKey(const KeyEvent &event);
    void releaseKey(const KeyEvent &event);
    void typeKey(const KeyEvent &event);
    void pressPointer(const PointerEvent &event);

private:
    bool m_running = false;
    bool m_startRefused = false;
};

} // namespace Platform
