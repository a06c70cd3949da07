#pragma once

#include <QKeySequence>
#include <QString>
#include <Qt>

namespace Platform {
class KeyboardLayoutService;
}

// How every hot key and key chord is written for the user, in menus, the shortcut recorder, help
// texts and the log: the modifiers by the names Linux desktops print on them, in the order
// Ctrl, Alt, Shift, Super, then the key, joined by "+" ("Ctrl+Alt+Super+S", "Super+/"). The
// words are Qt's own, so they follow the interface language once Qt's translations are loaded
// ("Strg+Alt+Super+S" in German); the log asks for the untranslated words. A hot key is a virtual
// key code and a modifier mask of the library file: Command is the Super key, Option Alt.
namespace HotkeyFormatter {

// The text of no hot key (key code 0 with mask 0): an em dash.
inline constexpr char16_t noHotKey[] = u"\u2014";

// Keys that print nothing are named by Qt ("Return", "Space", "Esc", "F1", "Left", "PgUp" ...); other
// keys show what they type in the current layout without modifiers, upper-cased; a key the layout
// cannot name shows "key" and its code ("key200").
QString keyName(quint32 keyCode, const Platform::KeyboardLayoutService &layout,
                QKeySequence::SequenceFormat format = QKeySequence::NativeText);

// The mask's modifiers, then the key's name. Mask bits other than the four modifiers are ignored.
QString description(quint32 keyCode, quint32 modifiers, const Platform::KeyboardLayoutService &layout,
                    QKeySequence::SequenceFormat format = QKeySequence::NativeText);

// The modifiers of a library mask before a key text already named ("Ctrl+Super+" and "O").
QString chord(quint32 modifiers, const QString &keyText,
              QKeySequence::SequenceFormat format = QKeySequence::NativeText);

// A key sequence of the program's own shortcuts written the same way ("Ctrl+O", "Strg+O"); the
// combinations of a multi-key sequence are joined by ", ". Empty for an empty sequence.
QString keySequenceText(const QKeySequence &keys, QKeySequence::SequenceFormat format = QKeySequence::NativeText);

// The library's modifier mask of a key event's modifiers: Meta (the Super key) is Command, Alt is
// Option. Keypad, AltGr and the other flags are ignored.
quint32 modifierMask(Qt::KeyboardModifiers modifiers);

} // namespace HotkeyFormatter
