#pragma once

#include <array>
#include <bitset>

#include "Platform/InputEvents.h"
#include "Platform/X11/XcbHeaders.h"

#include <QString>

namespace Platform {

class X11Connection;

// The core keyboard as the X server sees it: its keymap, the live modifier and group state (kept
// current from XKB state notifications, so keys of every keyboard count), and the compose state
// of the user's locale for dead keys and compose sequences.
class X11Keyboard {
public:
    explicit X11Keyboard(X11Connection &connection);

    bool isValid() const { return m_state != nullptr; }

    // Asks the server for keymap, state and repeat notifications of the core keyboard.
    void selectEvents();
    // Takes XKB notifications: a new keymap (a layout switch with setxkbmap) or a state change.
    // True when the event was one of them.
    bool handleEvent(const xcb_generic_event_t *event);

    // Looked up in what the last keymap and state change left behind: a key costs no xkb walk.
    InputModifiers modifiers() const { return m_modifiers; }
    bool isModifierKey(xkb_keycode_t keycode) const { return keycode < maximumKeycodes && m_modifierKeys[keycode]; }
    bool repeats(xkb_keycode_t keycode) const { return keycode < maximumKeycodes && m_repeatingKeys[keycode]; }

    // What a press of the key types now, compose included: empty while a dead key or compose
    // sequence is unfinished, and for keys that type nothing. Feeds the compose state.
    QString typeKey(xkb_keycode_t keycode);

    // The keyboard's auto-repeat timing, in milliseconds.
    int repeatDelay() const { return m_repeatDelay; }
    int repeatInterval() const { return m_repeatInterval; }

private:
    // X key codes are one byte.
    static constexpr std::size_t maximumKeycodes = 256;

    // What a key gives in the current state, worked out by xkb on its first press in that state.
    struct KeyOutput {
        xkb_keysym_t keysym = XKB_KEY_NoSymbol;
        QString text;
    };

    void reload();
    void forgetKeyOutputs() { m_knownOutputs.reset(); }
    const KeyOutput &keyOutput(xkb_keycode_t keycode);
    void readRepeatTiming();
    void readKeys();
    InputModifiers heldModifiers() const;

    X11Connection &m_connection;
    Xcb::Context m_context;
    Xcb::Keymap m_keymap;
    Xcb::State m_state;
    Xcb::ComposeTable m_composeTable;
    Xcb::ComposeState m_compose;
    // The keymap's indices of Shift, Control, Alt, Super and AltGr (Mod5), looked up once per
    // keymap rather than by name on every key.
    std::array<xkb_mod_index_t, 5> m_modifierIndices{XKB_MOD_INVALID, XKB_MOD_INVALID, XKB_MOD_INVALID,
                                                     XKB_MOD_INVALID, XKB_MOD_INVALID};
    // Which keys only modify others and which repeat, per keymap; the modifiers held, per state.
    std::bitset<maximumKeycodes> m_modifierKeys;
    std::bitset<maximumKeycodes> m_repeatingKeys;
    InputModifiers m_modifiers;
    // Typing mostly repeats a few keys in one state: each key's keysym and text are kept until the
    // state or keymap changes, so a key costs xkb no walk through its types and levels.
    std::array<KeyOutput, maximumKeycodes> m_outputs;
    std::bitset<maximumKeycodes> m_knownOutputs;
    int m_repeatDelay = 660;
    int m_repeatInterval = 40;
};

} // namespace Platform
