#pragma once

#include <array>
#include <bitset>

#include "Platform/InputEvents.h"
#include "Platform/X11/X11DeviceKeymap.h"
#include "Platform/X11/XcbHeaders.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Platform {

class X11Connection;
class X11DeviceKeymaps;

// The core keyboard as the X server sees it: its keymap, the live modifier and group state (kept
// current from XKB state notifications, so keys of every keyboard count), and the compose state
// of the user's locale for dead keys and compose sequences.
//
// The core keyboard takes the keymap of whichever keyboard typed last. When keys switch between
// keyboards (the user's, the XTest one the program types through), the server says the core
// keyboard has a new keymap and, right after, which keyboard it came from: the keymap kept for
// that keyboard is used then, and only a change of its own loads one from the server.
class X11Keyboard {
public:
    explicit X11Keyboard(X11Connection &connection);
    ~X11Keyboard();

    bool isValid() const { return m_state != nullptr; }

    // Asks the server for keymap, state and repeat notifications of the core keyboard and keymap
    // changes of its keyboards. The caller selects XInput's DeviceChanged events of the master
    // devices on the root window: they name the keyboard a new keymap came from.
    void selectEvents();
    // Takes XKB notifications (a new keymap, from a layout switch with setxkbmap or from keys of
    // another keyboard, or a state change) and the switches between keyboards. True when the event
    // was one of them; any other event settles a new keymap whose keyboard was not named.
    bool handleEvent(const xcb_generic_event_t *event);

    // Looked up in what the last keymap and state change left behind: a key costs no xkb walk.
    InputModifiers modifiers() const { return m_modifiers; }
    bool isModifierKey(xkb_keycode_t keycode) const
    {
        return keycode < X11DeviceKeymap::maximumKeycodes && m_keymap->modifierKeys[keycode];
    }
    bool repeats(xkb_keycode_t keycode) const
    {
        return keycode < X11DeviceKeymap::maximumKeycodes && m_keymap->repeatingKeys[keycode];
    }

    // What a press of the key types now, compose included: empty while a dead key or compose
    // sequence is unfinished, and for keys that type nothing. Feeds the compose state.
    QString typeKey(xkb_keycode_t keycode);

    // The keyboard's auto-repeat timing, in milliseconds.
    int repeatDelay() const { return m_repeatDelay; }
    int repeatInterval() const { return m_repeatInterval; }

    // The digest of the keymap the core keyboard holds once the notification of a new keymap made
    // at server time `time` is settled (events already sent are read first, without a round
    // trip); nothing while it is not: not heard yet, or its keyboard not named yet.
    std::optional<std::size_t> keymapAfter(xcb_timestamp_t time);
    std::size_t keymapContents() const { return m_keymap ? m_keymap->contents : 0; }

private:
    // What a key gives in the current state, worked out by xkb on its first press in that state.
    struct KeyOutput {
        xkb_keysym_t keysym = XKB_KEY_NoSymbol;
        QString text;
    };

    // The core keyboard's keymap and state, asked of the server.
    void reload();
    // Another keymap; the modifiers and groups in force stay as they were when `keepState`.
    void use(std::shared_ptr<const X11DeviceKeymap> keymap, bool keepState);
    // A new keymap was announced and no keyboard named since: it is the core keyboard's own.
    void settle();
    void forgetKeyOutputs() { m_knownOutputs.reset(); }
    const KeyOutput &keyOutput(xkb_keycode_t keycode);
    InputModifiers heldModifiers() const;

    X11Connection &m_connection;
    Xcb::Context m_context;
    std::unique_ptr<X11DeviceKeymaps> m_deviceKeymaps;
    std::shared_ptr<const X11DeviceKeymap> m_keymap;
    Xcb::State m_state;
    Xcb::ComposeTable m_composeTable;
    Xcb::ComposeState m_compose;
    // A new keymap was announced and the keyboard it came from is not known yet.
    bool m_unsettled = false;
    // Server times of the last new keymaps announced, the newest last.
    QList<xcb_timestamp_t> m_announced;
    InputModifiers m_modifiers;
    // Typing mostly repeats a few keys in one state: each key's keysym and text are kept until the
    // state or keymap changes, so a key costs xkb no walk through its types and levels.
    std::array<KeyOutput, X11DeviceKeymap::maximumKeycodes> m_outputs;
    std::bitset<X11DeviceKeymap::maximumKeycodes> m_knownOutputs;
    int m_repeatDelay = 660;
    int m_repeatInterval = 40;
};

} // namespace Platform
