#pragma once

#include <QString>

#include <xkbcommon/xkbcommon.h>

#include <optional>

// Questions about key symbols that xkbcommon leaves to its users.
namespace XkbKeysyms {

// Shift, Control, Alt, Meta, Super, Hyper, the lock keys, the level and group shifts: keys whose
// only job is to change what other keys do.
bool isModifier(xkb_keysym_t keysym);

bool isDeadKey(xkb_keysym_t keysym);

// The accent a dead key shows on a key cap ("^" for dead_circumflex); nothing for other keys.
std::optional<QString> deadKeyAccent(xkb_keysym_t keysym);

// At most `units` UTF-16 units of `text`, never cutting a surrogate pair apart.
QString truncated(const QString &text, qsizetype units);

// True when the text is only control characters (Return's "\r", Backspace's "\b"): nothing that
// shows.
bool isControlText(const QString &text);

} // namespace XkbKeysyms
