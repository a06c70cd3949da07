#pragma once

#include "Matching/ExpansionDecision.h"

#include <optional>

// Armed when an expansion is decided: any user input stamped after `armedAt` cancels it.
struct InputQuiescenceGuard {
    double armedAt = 0;     // seconds on the input clock

    bool operator==(const InputQuiescenceGuard &) const = default;

    // Input stamped exactly at `armedAt` belongs to the decision itself and does not abort.
    ExpansionDecision decide(std::optional<double> lastInputAt) const;
};
