#pragma once

#include <QKeySequence>
#include <QString>
#include <Qt>

namespace Platform {
class KeyboardLayoutService;
}

// The short glyph text of a hot key (a virtual key code and a modifier mask of the library file),
// as menus, the shortcut recorder and the log show it: "⌃⌥⌘S". Modifier glyphs keep the library's
// names: ⌘ is Command (the Super key here), ⌥ Option (Alt), ⌃ Control, ⇧ Shift.
namespace HotkeyFormatter {

// The text of no hot key (key code 0 with mask 0): an em dash.
inline constexpr char16_t noHotKey[] = u"\u2014";

// Keys without a printing symbol have a glyph of their own (Return ↩, F1, the arrows ...); other
// keys show what they type in the current layout without modifiers, upper-cased; a key the layout
// cannot name shows "key" and its code ("key200").
QString keyName(quint32 keyCode, const Platform::KeyboardLayoutService &layout);

// The glyphs of the mask's modifiers, always in the order ⌃ ⌥ ⇧ ⌘, then the key's name. Mask bits
// other than the four modifiers are ignored.
QString description(quint32 keyCode, quint32 modifiers, const Platform::KeyboardLayoutService &layout);

// A key sequence as menus and texts show it to the user here: the desktop's own words for the
// keys in the interface language ("Strg+O" in German once Qt's translations are loaded), with
// the Super key called Super where Qt would say "Meta". Empty for an empty sequence.
QString keySequenceText(const QKeySequence &keys);

// The library's modifier mask of a key event's modifiers: Meta (the Super key) is Command, Alt is
// Option. Keypad, AltGr and the other flags are ignored.
quint32 carbonModifiers(Qt::KeyboardModifiers modifiers);

} // namespace HotkeyFormatter
