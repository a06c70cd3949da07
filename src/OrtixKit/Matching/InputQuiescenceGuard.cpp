#include "Matching/InputQuiescenceGuard.h"

ExpansionDecision InputQuiescenceGuard::decide(std::optional<double> lastInputAt) const
{
    if (lastInputAt && *lastInputAt > armedAt)
        return ExpansionDecision::abort(*lastInputAt);
    return ExpansionDecision::proceed();
}
