#include "Platform/X11/X11HeldKeyModifiers.h"

#include "Keys/HeldKeyReplay.h"
#include "Platform/X11/XcbHeaders.h"

namespace Platform {

quint8 heldKeyModifiers(quint32 effectiveMods)
{
    quint8 modifiers = 0;
    if (effectiveMods & XCB_MOD_MASK_SHIFT)
        modifiers |= HeldKeyReplay::shift;
    if (effectiveMods & XCB_MOD_MASK_CONTROL)
        modifiers |= HeldKeyReplay::control;
    if (effectiveMods & XCB_MOD_MASK_1)
        modifiers |= HeldKeyReplay::alt;
    if (effectiveMods & XCB_MOD_MASK_4)
        modifiers |= HeldKeyReplay::super;
    if (effectiveMods & XCB_MOD_MASK_5)
        modifiers |= HeldKeyReplay::altGr;
    return modifiers;
}

InputModifiers inputModifiers(quint8 heldKeyModifiers)
{
    InputModifiers result;
    result.setFlag(InputModifier::shift, (heldKeyModifiers & HeldKeyReplay::shift) != 0);
    result.setFlag(InputModifier::control, (heldKeyModifiers & HeldKeyReplay::control) != 0);
    result.setFlag(InputModifier::alt, (heldKeyModifiers & HeldKeyReplay::alt) != 0);
    result.setFlag(InputModifier::altGr, (heldKeyModifiers & HeldKeyReplay::altGr) != 0);
    result.setFlag(InputModifier::super, (heldKeyModifiers & HeldKeyReplay::super) != 0);
    return result;
}

} // namespace Platform
