#include "Expansion/KeyboardHold.h"

#include "Logging/Log.h"
#include "Platform/KeyPoster.h"

#include <algorithm>
#include <utility>

namespace {

QList<HeldKeyReplay::HeldKey> keysOf(const QList<HeldKeyReplay::HeldKey> &keys, quint16 keyboard)
{
    if (std::all_of(keys.cbegin(), keys.cend(),
                    [keyboard](const HeldKeyReplay::HeldKey &key) { return key.keyboard == keyboard; }))
        return keys;
    QList<HeldKeyReplay::HeldKey> result;
    std::copy_if(keys.cbegin(), keys.cend(), std::back_inserter(result),
                 [keyboard](const HeldKeyReplay::HeldKey &key) { return key.keyboard == keyboard; });
    return result;
}

// The second keyboards among the keys' (HeldKeyReplay::HeldKey::keyboard), in the order first typed.
QList<quint16> otherKeyboards(const QList<HeldKeyReplay::HeldKey> &keys)
{
    QList<quint16> keyboards;
    for (const HeldKeyReplay::HeldKey &key : keys) {
        if (key.keyboard != 0 && !keyboards.contains(key.keyboard))
            keyboards.append(key.keyboard);
    }
    return keyboards;
}

} // namespace

KeyboardHold::KeyboardHold(Platform::KeyPoster &keyPoster)
    : m_keyPoster(keyPoster)
{
}

bool KeyboardHold::hold(Platform::KeyboardGrab &grab, const std::function<bool()> &reachedWindow,
                        const Visit &visit, const std::function<bool()> &lookAgain,
                        const std::function<void()> &whenHeld)
{
    for (;;) {
        Platform::KeyboardGrab::Outcome outcome = Platform::KeyboardGrab::Outcome::refused;
        bool slipped = false;
        QList<HeldKeyReplay::HeldKey> early;
        if (!visit([&] {
                outcome = grab.hold();
                if (outcome == Platform::KeyboardGrab::Outcome::held) {
                    grab.runCaughtUp([&] { slipped = reachedWindow && reachedWindow(); });
                    if (!slipped) {
                        m_grab = &grab;
                        if (whenHeld)
                            whenHeld();
                        return;
                    }
                    grab.release();
                }
                // Keys the grab took before it let go again still go to the window.
                grab.catchUp();
                early = grab.takeHeldKeys();
            }))
            return false;
        replay(early);
        switch (outcome) {
        case Platform::KeyboardGrab::Outcome::held:
            if (!slipped)
                return true;
            Log::write(QStringLiteral("expansion cancelled — user input after the match"));
            return false;
        case Platform::KeyboardGrab::Outcome::refused:
            Log::write(QStringLiteral("keyboards not held — another program holds one"));
            return true;
        case Platform::KeyboardGrab::Outcome::keysDown:
            break;
        }
        if (!early.isEmpty()) {
            Log::write(QStringLiteral("expansion cancelled — user input after the match"));
            return false;
        }
        if (!lookAgain())
            return false;
    }
}

void KeyboardHold::replay(const QList<HeldKeyReplay::HeldKey> &keys)
{
    for (const HeldKeyReplay::Step &step : HeldKeyReplay::plan(keysOf(keys, 0)))
        m_keyPoster.replayKey(step.evdevCode, step.down);
    QHash<quint16, QList<quint16>> down;
    replayOnOtherKeyboards(keys, down, true);
}

void KeyboardHold::replayOnOtherKeyboards(const QList<HeldKeyReplay::HeldKey> &keys,
                                          QHash<quint16, QList<quint16>> &down, bool last)
{
    QList<quint16> keyboards = otherKeyboards(keys);
    if (last) {
        for (auto it = down.cbegin(); it != down.cend(); ++it) {
            if (!keyboards.contains(it.key()))
                keyboards.append(it.key());
        }
    }
    for (const quint16 keyboard : std::as_const(keyboards)) {
        QList<quint16> &downOn = down[keyboard];
        for (const HeldKeyReplay::Step &step : HeldKeyReplay::plan(keysOf(keys, keyboard), downOn))
            m_keyPoster.replayKeyOn(keyboard, step.evdevCode, step.down);
        // A key that repeats goes up at once, as on the program's own device (see replay()); its
        // repeats held later are typed as keys of their own. A modifier stays down, from one batch
        // to the next and past the end, where the grab lets it go with the user's release.
        for (qsizetype i = downOn.size() - 1; i >= 0; --i) {
            if (!last && HeldKeyReplay::modifierOf(downOn.at(i)))
                continue;
            m_keyPoster.replayKeyOn(keyboard, downOn.at(i), false);
            downOn.removeAt(i);
        }
        if (downOn.isEmpty())
            down.remove(keyboard);
    }
}

void KeyboardHold::replay(const QList<HeldKeyReplay::HeldKey> &allKeys, QList<quint16> &down, QList<quint16> &held)
{
    const QList<HeldKeyReplay::HeldKey> keys = keysOf(allKeys, 0);
    for (const HeldKeyReplay::HeldKey &key : keys) {
        if (!key.press)
            held.removeOne(key.evdevCode);
    }
    for (const HeldKeyReplay::Step &step : HeldKeyReplay::plan(keys, down))
        m_keyPoster.replayKey(step.evdevCode, step.down);
    // A key that repeats goes up on the program's device at once, though the user still holds it:
    // left down there, that device would repeat it on its own whenever the program was slow to
    // type the user's next repeat (a busy machine), and the window would get both. Its repeats
    // from here on are keys of their own (HeldKeyReplay::plan types a repeat of a key that is up
    // so), and the grab follows it until the user lets go.
    for (qsizetype i = down.size() - 1; i >= 0; --i) {
        const quint16 code = down.at(i);
        if (HeldKeyReplay::modifierOf(code))
            continue;
        m_keyPoster.replayKey(code, false);
        down.removeAt(i);
        if (!held.contains(code))
            held.append(code);
    }
}

void KeyboardHold::letGo(const Visit &visit)
{
    Platform::KeyboardGrab *grab = m_grab;
    if (!grab)
        return;
    // A modifier the user still holds stays down from one batch to the next, and after the last;
    // a key that repeats is held only in the user's keyboard (see replay()).
    QList<quint16> down;
    QList<quint16> held;
    QHash<quint16, QList<quint16>> downElsewhere;
    // The injector quits: no grab is left to let go of them with the user's release.
    const auto letUp = [&] {
        for (const quint16 code : std::as_const(down))
            m_keyPoster.replayKey(code, false);
        for (auto it = downElsewhere.cbegin(); it != downElsewhere.cend(); ++it) {
            for (const quint16 code : it.value())
                m_keyPoster.replayKeyOn(it.key(), code, false);
        }
    };
    bool told = false;
    for (;;) {
        QList<HeldKeyReplay::HeldKey> keys;
        bool released = false;
        if (!visit([&] {
                // While the hold goes on a key on its way is still the hold's: the next look, or
                // the catch-up after the release, finds it. Only that one needs a round trip.
                grab->takeArrivedKeys();
                keys = grab->takeHeldKeys();
                if (!keys.isEmpty()) {
                    for (const quint16 keyboard : otherKeyboards(keys))
                        grab->letReplayThrough(keyboard);
                    return;
                }
                grab->release();
                m_grab = nullptr;
                released = true;
                // Keys the server gave the hold before it took the release.
                grab->catchUp();
                keys = grab->takeHeldKeys();
                // Told even when nothing stays down: the grab then stops following the user's
                // keyboards. With nothing to type, told now rather than in a visit of its own.
                if (keys.isEmpty() && down.isEmpty() && held.isEmpty() && downElsewhere.isEmpty()) {
                    grab->keepDownWhileHeld({});
                    told = true;
                }
            })) {
            letUp();
            return;
        }
        replay(keys, down, held);
        replayOnOtherKeyboards(keys, downElsewhere, false);
        if (released)
            break;
    }
    if (!told && !visit([&] {
            grab->keepDownWhileHeld(down + held);
            for (auto it = downElsewhere.cbegin(); it != downElsewhere.cend(); ++it)
                grab->keepDownWhileHeldOn(it.key(), it.value());
        }))
        letUp();
}

void KeyboardHold::letGoAtQuit()
{
    Platform::KeyboardGrab *grab = std::exchange(m_grab, nullptr);
    if (!grab)
        return;
    grab->release();
    grab->catchUp();
    replay(grab->takeHeldKeys());
    Log::write(QStringLiteral("keyboards released before quitting"));
}
