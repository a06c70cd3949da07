#include "Platform/X11/X11DeviceKeymap.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/XkbKeysyms.h"

#include <QByteArray>
#include <QHashFunctions>

#include <algorithm>

namespace Platform {

std::shared_ptr<const X11DeviceKeymap> X11DeviceKeymap::load(X11Connection &connection, xkb_context *context,
                                                              qint32 deviceId)
{
    if (!context || !connection.xkbFirstEvent())
        return nullptr;
    xcb_connection_t *c = connection.get();
    // The controls are asked for first and read last: their reply comes with the keymap's.
    const xcb_xkb_get_controls_cookie_t controlsAsked =
        xcb_xkb_get_controls(c, static_cast<xcb_xkb_device_spec_t>(deviceId));
    auto loaded = std::make_shared<X11DeviceKeymap>();
    loaded->keymap.reset(xkb_x11_keymap_new_from_device(context, c, deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS));
    const Xcb::Reply<xcb_xkb_get_controls_reply_t> controls(xcb_xkb_get_controls_reply(c, controlsAsked, nullptr));
    xkb_keymap *keymap = loaded->keymap.get();
    if (!keymap)
        return nullptr;
    // The real modifiers the evdev rules give Alt, Super and AltGr (ISO_Level3_Shift).
    const char *const names[] = {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT, XKB_MOD_NAME_LOGO, "Mod5"};
    for (std::size_t i = 0; i < loaded->modifierIndices.size(); ++i)
        loaded->modifierIndices[i] = xkb_keymap_mod_get_index(keymap, names[i]);
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), maximumKeycodes - 1);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= last; ++keycode) {
        // A modifier key is told by what its first level holds in the first group.
        const xkb_keysym_t *syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms);
        for (int i = 0; i < count; ++i) {
            if (XkbKeysyms::isModifier(syms[i]))
                loaded->modifierKeys.set(keycode);
        }
        loaded->repeatingKeys.set(keycode, xkb_keymap_key_repeats(keymap, keycode));
    }
    readRepeatTiming(controls.get(), loaded->repeatDelay, loaded->repeatInterval);
    if (char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1)) {
        loaded->contents = qHash(QByteArrayView(text));
        std::free(text);
    }
    return loaded;
}

void X11DeviceKeymap::readRepeatTiming(const xcb_xkb_get_controls_reply_t *controls, int &delay, int &interval)
{
    if (!controls || controls->repeatDelay == 0)
        return;
    delay = controls->repeatDelay;
    interval = qMax<int>(controls->repeatInterval, 10);
}

} // namespace Platform
