#include "Keys/VirtualKeyTable.h"

#include <utility>

namespace VirtualKeyTable {
namespace {

// (virtual key code, evdev code) by physical position. The two keys that ISO keyboards have and
// ANSI ones lack follow USB usages: 10 is the key left of Z on PC keyboards (KEY_102ND), 50 the
// key left of 1 (KEY_GRAVE).
constexpr std::pair<quint16, quint16> positions[] = {
    {0, 30}, {1, 31}, {2, 32}, {3, 33}, {4, 35}, {5, 34}, {6, 44}, {7, 45}, {8, 46}, {9, 47},
    {10, 86}, {11, 48}, {12, 16}, {13, 17}, {14, 18}, {15, 19}, {16, 21}, {17, 20},
    {18, 2}, {19, 3}, {20, 4}, {21, 5}, {22, 7}, {23, 6}, {24, 13}, {25, 10}, {26, 8}, {27, 12},
    {28, 9}, {29, 11}, {30, 27}, {31, 24}, {32, 22}, {33, 26}, {34, 23}, {35, 25}, {36, 28},
    {37, 38}, {38, 36}, {39, 40}, {40, 37}, {41, 39}, {42, 43}, {43, 51}, {44, 53}, {45, 49},
    {46, 50}, {47, 52}, {48, 15}, {49, 57}, {50, 41}, {51, 14}, {53, 1},
    // modifiers: command is the Super key, option the Alt key
    {54, 126}, {55, 125}, {56, 42}, {57, 58}, {58, 56}, {59, 29}, {60, 54}, {61, 100}, {62, 97},
    // keypad; Clear sits where NumLock is
    {65, 83}, {67, 55}, {69, 78}, {71, 69}, {75, 98}, {76, 96}, {78, 74}, {81, 117},
    {82, 82}, {83, 79}, {84, 80}, {85, 81}, {86, 75}, {87, 76}, {88, 77}, {89, 71}, {91, 72},
    {92, 73},
    // media
    {72, 115}, {73, 114}, {74, 113},
    // Japanese keys: Yen, underscore (Ro), keypad comma, Eisu, Kana
    {93, 124}, {94, 89}, {95, 95}, {102, 123}, {104, 122},
    // function keys
    {122, 59}, {120, 60}, {99, 61}, {118, 62}, {96, 63}, {97, 64}, {98, 65}, {100, 66},
    {101, 67}, {109, 68}, {103, 87}, {111, 88}, {105, 183}, {107, 184}, {113, 185}, {106, 186},
    {64, 187}, {79, 188}, {80, 189}, {90, 190},
    // navigation; Help sits where Insert is, and the context-menu key is the Menu key
    {114, 110}, {115, 102}, {116, 104}, {117, 111}, {119, 107}, {121, 109},
    {123, 105}, {124, 106}, {125, 108}, {126, 103}, {110, 127},
};

// Keys with no code of their own on the other platform, read as the keys at their positions.
constexpr std::pair<quint16, quint16> readOnly[] = {
    {105, 99},   // F13 <- PrintScreen (KEY_SYSRQ)
    {107, 70},   // F14 <- ScrollLock
    {113, 119},  // F15 <- Pause
};

} // namespace

std::optional<quint16> evdevCode(quint16 virtualKeyCode)
{
    for (const auto &[code, evdev] : positions) {
        if (code == virtualKeyCode)
            return evdev;
    }
    return std::nullopt;
}

std::optional<quint16> virtualKeyCode(quint16 evdevCode)
{
    for (const auto &[code, evdev] : positions) {
        if (evdev == evdevCode)
            return code;
    }
    for (const auto &[code, evdev] : readOnly) {
        if (evdev == evdevCode)
            return code;
    }
    return std::nullopt;
}

std::optional<quint8> xKeycode(quint16 virtualKeyCode)
{
    const std::optional<quint16> evdev = evdevCode(virtualKeyCode);
    if (!evdev || *evdev + xKeycodeOffset > 255)
        return std::nullopt;
    return static_cast<quint8>(*evdev + xKeycodeOffset);
}

std::optional<quint16> virtualKeyCodeOfXKeycode(quint32 xKeycode)
{
    if (xKeycode < xKeycodeOffset || xKeycode > 0xFFFF)
        return std::nullopt;
    return virtualKeyCode(static_cast<quint16>(xKeycode - xKeycodeOffset));
}

} // namespace VirtualKeyTable
