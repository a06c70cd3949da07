#pragma once

#include "Platform/KeyboardLayoutService.h"
#include "Platform/X11/XcbHeaders.h"

namespace Platform {

class X11Connection;

// The layout names come from the root window's _XKB_RULES_NAMES (what setxkbmap and the desktop's
// keyboard settings write), the keys from the core keyboard's keymap through xkbcommon-x11.
// Without an X server (snapshot mode drawing offscreen) keys are still named, from the keymap
// xkbcommon builds from its default names.
class X11KeyboardLayoutService final : public KeyboardLayoutService {
public:
    explicit X11KeyboardLayoutService(X11Connection &connection);

    std::optional<QString> layoutID() const override;
    bool isJIS() const override;
    std::optional<QString> keyName(quint16 virtualKeyCode) const override;
    std::optional<QString> typedText(quint16 virtualKeyCode, KeyStroke::Modifiers modifiers) const override;

private:
    struct RulesNames {
        QString model;
        QStringList layouts;
        QStringList variants;
    };
    std::optional<RulesNames> rulesNames() const;
    std::optional<xkb_layout_index_t> activeGroup() const;
    Xcb::Keymap keymap() const;
    // Built once, on the first key named without a server.
    xkb_keymap *defaultKeymap() const;

    X11Connection &m_connection;
    Xcb::Context m_context;
    mutable Xcb::Keymap m_defaultKeymap;
};

} // namespace Platform
