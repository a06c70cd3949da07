#pragma once

#include "Platform/InputAccessService.h"

// Snapshot mode's answer to "may the program watch keys": always yes, as the keyboard-access
// monitor is told in that mode, so the pictures show the program as a user with access sees it
// whatever the machine that renders them (often one without a display).
class SnapshotInputAccess final : public Platform::InputAccessService
{
public:
    Availability availability() const override { return Availability::available; }
    bool isKeyboardGrabbedElsewhere() const override { return false; }
};
