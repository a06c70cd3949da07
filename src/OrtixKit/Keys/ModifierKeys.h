#pragma once

// Which keys of Qt's key events only change what other keys do. The recorders wait past them for
// the key of a shortcut, and the fill-in panel lets them through without a beep; one rule for all
// of them, so a key that one window ignores is not recorded or refused by another.
namespace ModifierKeys {

// Shift, Control, Alt, AltGr, Meta, Super, Hyper, the group switch (Mode_switch) and the lock
// keys (Caps Lock, Num Lock, Scroll Lock). `qtKey` is a Qt::Key value, as QKeyEvent::key gives it.
bool isModifierKey(int qtKey);

} // namespace ModifierKeys
