#pragma once

#include "Matching/KeyAction.h"

// Tells the expansion engine what a key-down does to its typing buffer. Key codes are the virtual
// key codes of the library file (ANSI positions), whatever the keyboard of this machine.
namespace KeyClassifier {

// Runs for every key-down of the session inside the input listener: no allocation, no lookup.
// Unknown codes, negative ones included, type characters.
KeyAction action(int keyCode) noexcept;

} // namespace KeyClassifier
