#pragma once

#include "Platform/X11/XcbHeaders.h"

#include <QtGlobal>

#include <array>
#include <bitset>
#include <cstddef>
#include <memory>

namespace Platform {

class X11Connection;

// One keyboard's keymap as the X server holds it, with what the listener looks up per key worked
// out once: which keys only modify others, which repeat, where the modifiers it reports sit, and the
// keyboard's repeat timing. Shared, never changed once loaded: a new keymap is a new object.
struct X11DeviceKeymap {
    // X key codes are one byte.
    static constexpr std::size_t maximumKeycodes = 256;

    // The keymap and controls of keyboard device `deviceId` (the core keyboard or one of its
    // slaves); null when the server does not give them.
    static std::shared_ptr<const X11DeviceKeymap> load(X11Connection &connection, xkb_context *context,
                                                       qint32 deviceId);

    // The repeat timing a controls reply gives, into `delay` and `interval`; left alone without one.
    static void readRepeatTiming(const xcb_xkb_get_controls_reply_t *controls, int &delay, int &interval);

    Xcb::Keymap keymap;
    // The keymap's indices of Shift, Control, Alt, Super and AltGr (Mod5).
    std::array<xkb_mod_index_t, 5> modifierIndices{XKB_MOD_INVALID, XKB_MOD_INVALID, XKB_MOD_INVALID,
                                                   XKB_MOD_INVALID, XKB_MOD_INVALID};
    std::bitset<maximumKeycodes> modifierKeys;
    std::bitset<maximumKeycodes> repeatingKeys;
    int repeatDelay = 660;
    int repeatInterval = 40;
    // A digest of the keymap's text: two keyboards with equal contents type alike.
    std::size_t contents = 0;
};

} // namespace Platform
