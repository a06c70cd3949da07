#pragma once

#include <QList>
#include <QtGlobal>

// The keys a user typed while their keyboard was held for an injection, turned into the presses
// and releases that type them again afterwards, in the order typed. Key codes are evdev codes.
namespace HeldKeyReplay {

// The modifiers in force when a key went down, as the keyboard reported them.
enum Modifier : quint8 {
    shift = 0x1,
    control = 0x2,
    alt = 0x4,
    altGr = 0x8,
    super = 0x10,
};

struct HeldKey {
    quint16 evdevCode = 0;
    bool press = false;
    quint8 modifiers = 0;  // Modifier bits
    // The keyboard's own repeat of a key held down: a character the window would have had.
    bool repeat = false;
    // The keyboard whose focus and modifiers the key belongs to, when that is not the one the
    // program types through (0): a second master keyboard, by its device id.
    quint16 keyboard = 0;

    bool operator==(const HeldKey &) const = default;
};

struct Step {
    quint16 evdevCode = 0;
    bool down = false;

    bool operator==(const Step &) const = default;
};

// The modifier a modifier key gives (0 for other keys).
quint8 modifierOf(quint16 evdevCode);

// Every press and release in order, with these rules:
// - a release whose press came before the hold is dropped: that press already reached the window;
// - a repeat of a key the replay holds down is typed again as that key's release and press, the
//   way the server's own repeat shows to a window; the key stays down. A repeat of a key not down
//   in the replay (pressed before the hold, or typed with modifiers wrapped around it) is typed as
//   a key stroke of its own;
// - any other press of a key already down (the same key on a second keyboard) is dropped;
// - a press whose modifiers in force were held down before the hold, or released in it, gets those
//   modifier keys pressed around it, so Shift held across the start still types a capital.
// `down` holds the keys the replaying device has down, in the order they went down, before and
// after: a key the user still holds stays down from one batch of held keys to the next, so it
// neither types twice nor stops being in force.
QList<Step> plan(const QList<HeldKey> &keys, QList<quint16> &down);

// The same for one batch that ends the replay: keys still down at the end are released, so
// nothing stays stuck on the device that replays them.
QList<Step> plan(const QList<HeldKey> &keys);

} // namespace HeldKeyReplay
