#pragma once

#include "Platform/InputEvents.h"

#include <QtGlobal>

namespace Platform {

// The core modifier bits of an XKB state as the modifiers a held key was typed with
// (HeldKeyReplay's bits). Mod5 is the third level (AltGr) and Mod4 Super on the layouts X ships.
quint8 heldKeyModifiers(quint32 effectiveMods);

// The same bits as the modifiers of an input event.
InputModifiers inputModifiers(quint8 heldKeyModifiers);

} // namespace Platform
