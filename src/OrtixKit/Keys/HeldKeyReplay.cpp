#include "Keys/HeldKeyReplay.h"

#include <algorithm>

namespace HeldKeyReplay {
namespace {

// The left-hand key of each modifier, pressed when a modifier in force has no key down in the
// replay. AltGr is the right Alt key, the third level's usual key.
struct ModifierKey {
    Modifier modifier;
    quint16 evdevCode;
};
constexpr ModifierKey wrappingKeys[] = {
    {shift, 42},
    {control, 29},
    {alt, 56},
    {altGr, 100},
    {super, 125},
};

} // namespace

quint8 modifierOf(quint16 evdevCode)
{
    switch (evdevCode) {
    case 42:   // Left Shift
    case 54:   // Right Shift
        return shift;
    case 29:   // Left Control
    case 97:   // Right Control
        return control;
    case 56:   // Left Alt
        return alt;
    case 100:  // Right Alt, AltGr on most layouts
        return altGr;
    case 125:  // Left Super
    case 126:  // Right Super
        return super;
    default:
        return 0;
    }
}

QList<Step> plan(const QList<HeldKey> &keys, QList<quint16> &down)
{
    QList<Step> steps;
    const auto modifiersDown = [&] {
        quint8 mask = 0;
        for (const quint16 code : std::as_const(down))
            mask |= modifierOf(code);
        return mask;
    };

    for (const HeldKey &key : keys) {
        const bool isDown = down.contains(key.evdevCode);
        if (!key.press) {
            if (!isDown)
                continue;
            down.removeOne(key.evdevCode);
            steps.append({key.evdevCode, false});
            continue;
        }
        if (isDown) {
            // A press of a key that repeats is the same key again to the window only after a
            // release: the server takes no second press of the key it is repeating.
            if (key.repeat) {
                steps.append({key.evdevCode, false});
                steps.append({key.evdevCode, true});
            }
            continue;
        }
        const quint8 own = modifierOf(key.evdevCode);
        const quint8 missing = quint8(key.modifiers & ~modifiersDown() & ~own);
        QList<quint16> wrapped;
        for (const ModifierKey &modifier : wrappingKeys) {
            if (missing & modifier.modifier) {
                wrapped.append(modifier.evdevCode);
                steps.append({modifier.evdevCode, true});
            }
        }
        steps.append({key.evdevCode, true});
        down.append(key.evdevCode);
        // A wrapped key goes up at once; the modifiers come up after it, in the reverse order, so
        // they apply to this key alone. A repeat whose press the replay never typed goes up at
        // once too: its release is not the replay's either.
        if (!wrapped.isEmpty() || key.repeat) {
            down.removeOne(key.evdevCode);
            steps.append({key.evdevCode, false});
            for (auto it = wrapped.crbegin(); it != wrapped.crend(); ++it)
                steps.append({*it, false});
        }
    }
    return steps;
}

QList<Step> plan(const QList<HeldKey> &keys)
{
    QList<quint16> down;
    QList<Step> steps = plan(keys, down);
    for (auto it = down.crbegin(); it != down.crend(); ++it)
        steps.append({*it, false});
    return steps;
}

} // namespace HeldKeyReplay
