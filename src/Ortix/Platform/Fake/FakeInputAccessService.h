#pragma once

#include "Platform/InputAccessService.h"

namespace Platform {

// For tests: availability and secure input are whatever the test sets.
class FakeInputAccessService final : public InputAccessService {
public:
    Availability availability() const override { return m_availability; }
    bool isSecureInputActive() const override { return m_secureInput; }
    bool isFixedWhileRunning() const override { return m_fixed; }

    void setAvailability(Availability availability) { m_availability = availability; }
    void setSecureInputActive(bool active) { m_secureInput = active; }
    void setFixedWhileRunning(bool fixed) { m_fixed = fixed; }

private:
    Availability m_availability = Availability::available;
    bool m_secureInput = false;
    bool m_fixed = false;
};

} // namespace Platform
