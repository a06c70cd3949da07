#pragma once

#include "Platform/WindowPing.h"

namespace Platform {

// For tests: every window takes pings and answers, unless the test says otherwise; counts the pings.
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
    bool takesPings(const FrontApplication &application) const override
    {
        Q_UNUSED(application);
        return m_takesPings;
    }

    // A busy program: its pings go unanswered until it is no longer.
    void setBusy(bool busy) { m_busy = busy; }
    int pings() const { return m_pings; }
    // A window that does not list the ping among its protocols.
    void setTakesPings(bool takes) { m_takesPings = takes; }

private:
    bool m_busy = false;
    bool m_takesPings = true;
    int m_pings = 0;
};

} // namespace Platform
