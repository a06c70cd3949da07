#pragma once

#include "Platform/X11/X11DeviceKeymap.h"

#include <QHash>
#include <QList>

#include <memory>

namespace Platform {

class X11Connection;

// The keymaps of the keyboards attached to the core keyboard, each loaded once and kept until the
// server says that keyboard's keymap or controls changed. The server copies a keyboard's keymap to
// the core keyboard whenever keys start coming from another keyboard than the last one (the user's
// keyboard, then the XTest keyboard the program types through, then the user's again): with these
// at hand the switch costs no questions to the server.
//
// Only keyboards whose changes are heard are kept: those attached when watch() was last called.
class X11DeviceKeymaps {
public:
    // The parts of a keymap whose change matters to the keys' meaning.
    static constexpr quint16 keymapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
        | XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
        | XCB_XKB_MAP_PART_KEY_BEHAVIORS | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;

    X11DeviceKeymaps(X11Connection &connection, xkb_context *context);

    // Asks the server for keymap and control changes of the slave keyboards of the core keyboard,
    // and forgets every keymap kept so far (the devices may have come and gone).
    void watch();

    // The keymap of keyboard `deviceId`, loaded from the server the first time it is asked for;
    // null when the server does not give it.
    std::shared_ptr<const X11DeviceKeymap> keymapOf(quint16 deviceId);

    // Takes an XKB notification about one of the watched keyboards (not the core keyboard): its
    // keymap is loaded again when next asked for. True when the event was one.
    bool handleEvent(const xcb_generic_event_t *event);

private:
    X11Connection &m_connection;
    xkb_context *m_context = nullptr;
    QList<quint16> m_watched;
    QHash<quint16, std::shared_ptr<const X11DeviceKeymap>> m_keymaps;
};

} // namespace Platform
