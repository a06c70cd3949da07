#include "Platform/Fake/FakeInputEventSource.h"

namespace Platform {

bool FakeInputEventSource::start()
{
    if (m_startRefused)
        return false;
    if (!m_running) {
        m_running = true;
        Q_EMIT runningChanged(true);
    }
    return true;
}

void FakeInputEventSource::stop()
{
    if (m_running) {
        m_running = false;
        Q_EMIT runningChanged(false);
    }
}

void FakeInputEventSource::pressKey(const KeyEvent &event)
{
    Q_EMIT keyPressed(event);
}

void FakeInputEventSource::releaseKey(const KeyEvent &event)
{
    KeyEvent release = event;
    release.text.clear();
    release.isAutoRepeat = false;
    Q_EMIT keyReleased(release);
}

void FakeInputEventSource::typeKey(const KeyEvent &event)
{
    pressKey(event);
    releaseKey(event);
}

void FakeInputEventSource::pressPointer(const PointerEvent &event)
{
    Q_EMIT pointerPressed(event);
}

} // namespace Platform
