#pragma once

#include <QtGlobal>

#include <optional>

// The library file keeps the original platform's virtual key codes (ANSI key positions), so a
// library moves between machines unchanged. This table ties each of them to the Linux evdev code
// of the key at the same position; an X keycode is the evdev code plus 8.
namespace VirtualKeyTable {

inline constexpr int xKeycodeOffset = 8;

// Virtual key codes of the modifier keys the injector presses itself.
inline constexpr quint16 command = 55;  // Super_L
inline constexpr quint16 shift = 56;    // Shift_L
inline constexpr quint16 option = 58;   // Alt_L
inline constexpr quint16 control = 59;  // Control_L

// Nothing for codes without a key here (the Fn key, unused codes).
std::optional<quint16> evdevCode(quint16 virtualKeyCode);

// Nothing for keys the other platform has no code for. PrintScreen, ScrollLock and Pause read as
// F13, F14 and F15, the keys at their positions on the other platform's extended keyboards.
std::optional<quint16> virtualKeyCode(quint16 evdevCode);

std::optional<quint8> xKeycode(quint16 virtualKeyCode);
std::optional<quint16> virtualKeyCodeOfXKeycode(quint32 xKeycode);

} // namespace VirtualKeyTable
