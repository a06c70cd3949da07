#pragma once

#include "Platform/HotKeyService.h"

#include <QList>

class QWidget;

// Keys held since a panel's hot key, typed into the panel as if it had had the keyboard already.
namespace HeldKeyEvents {

// The Qt key a keysym stands for: the keys a search field and its list act on by name, a letter
// or digit as its upper-case code (for chords with Control), Qt::Key_unknown otherwise (the key's
// text still types).
int qtKey(quint32 keysym);
Qt::KeyboardModifiers qtModifiers(Platform::InputModifiers modifiers);

// A press and a release of a held key's press, to the widget that has the focus in `window` (the
// window itself when none has), as if the window had had the keyboard when it was typed. Releases
// and modifier keys on their own type nothing.
void typeInto(QWidget *window, const Platform::HotKeyService::HeldKey &key);

} // namespace HeldKeyEvents
