#pragma once

#include "Matching/StoreMatcher.h"

#include <QString>

// What the engine acts on once the matcher found a trigger at the end of the typed buffer.
struct BufferMatchDecision {
    StoreMatcher::Match match;
    int backspaces = 0;     // characters to erase before inserting: the trigger and its terminator
    QString terminator;     // the non-word character typed after the trigger; "" when immediate

    explicit BufferMatchDecision(const StoreMatcher::Match &match);
};
