#include "Matching/BufferMatchDecision.h"

BufferMatchDecision::BufferMatchDecision(const StoreMatcher::Match &found)
    : match(found)
    , backspaces(found.backspaces)
    , terminator(found.terminator)
{
}
