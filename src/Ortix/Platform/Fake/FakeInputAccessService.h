#pragma once

#include "Platform/InputAccessService.h"

namespace Platform {

// For tests: availability and secure input are whatever the test sets.
class FakeInputAccessService final : public InputAccessService {
public:
    Availability availability() const override { return m_availability; }
    bool isKeyboardGrabbedElsewhere() const override { return m_keyboardGrabbedElsewhere; }
    bool isFixedWhileRunning() const override { return m_fixed; }

    void setAvailability(Availability availability) { m_availability = availability; }
    void setKeyboardGrabbedElsewhere(bool active) { m_keyboardGrabbedElsewhere = active; }
    void setFixedWhileRunning(bool fixed) { m_fixed = fixed; }

private:
    Availability m_availability = Availability::available;
    bool m_keyboardGrabbedElsewhere = false;
    bool m_fixed = false;
};

} // namespace Platform
