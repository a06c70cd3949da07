#include "Keys/KeyClassifier.h"

namespace KeyClassifier {

KeyAction action(int keyCode) noexcept
{
    switch (keyCode) {
    case 51:    // backspace
        return KeyAction::deleteLast;
    // Keys that end a line, leave a field or move the caret: what was typed before them no longer
    // ends where the caret is. Function keys are deliberately not among them.
    case 36:    // return
    case 48:    // tab
    case 53:    // escape
    case 76:    // keypad enter
    case 115:   // home
    case 116:   // page up
    case 117:   // forward delete
    case 119:   // end
    case 121:   // page down
    case 123:   // left
    case 124:   // right
    case 125:   // down
    case 126:   // up
        return KeyAction::clearBuffer;
    default:
        return KeyAction::literal;
    }
}

} // namespace KeyClassifier
