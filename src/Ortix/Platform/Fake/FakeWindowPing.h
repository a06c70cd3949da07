#pragma once

#include "Platform/WindowPing.h"

namespace Platform {

// For tests: every window answers, unless the test says the target is busy; counts the pings.
class FakeWindowPing final : public WindowPing {
    Q_OBJECT

public:
    using WindowPing::WindowPing;

    void ping(const FrontApplication &application) override
    {
        Q_UNUSED(application);
        ++m_pings;
    }
    bool isAnswering(const FrontApplication &application) const override
    {
        Q_UNUSED(application);
        return !m_busy;
    }

    // A busy program: its pings go unanswered until it is no longer.
    void setBusy(bool busy) { m_busy = busy; }
    int pings() const { return m_pings; }

private:
    bool m_busy = false;
    int m_pings = 0;
};

} // namespace Platform
