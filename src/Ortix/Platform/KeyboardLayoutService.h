#pragma once

#include "Keys/KeyStroke.h"

#include <QString>

#include <optional>

namespace Platform {

// The keyboard layout in use, read anew at each call so that a layout switch shows at once.
// Main thread only.
class KeyboardLayoutService {
public:
    virtual ~KeyboardLayoutService() = default;

    // The XKB layout of the active group: "us", "de(nodeadkeys)". Nothing when it cannot be read.
    virtual std::optional<QString> layoutID() const = 0;

    // A Japanese (JIS) keyboard: the XKB model starts with "jp".
    virtual bool isJIS() const = 0;

    // What the key at this position shows without modifiers ("A" keys give "a", dead keys their
    // accent, "^"). Nothing for keys without a symbol that prints (arrows, function keys).
    virtual std::optional<QString> keyName(quint16 virtualKeyCode) const = 0;

    // What the key types with the given modifiers in the current layout and group, dead keys
    // excluded (nothing). Shift and option (the third level, AltGr) count; control and command
    // are ignored.
    virtual std::optional<QString> typedText(quint16 virtualKeyCode, KeyStroke::Modifiers modifiers) const = 0;
};

} // namespace Platform
