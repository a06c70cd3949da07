#pragma once

#include "Platform/KeyPoster.h"

#include <QList>

#include <mutex>
#include <thread>

namespace Platform {

// For tests: records every key it is asked to post, from whatever thread.
class FakeKeyPoster final : public KeyPoster {
public:
    struct PostedKey {
        quint16 virtualKeyCode = 0;
        bool down = false;
        double at = 0;  // seconds on CLOCK_MONOTONIC
        std::thread::id thread;

        bool operator==(const PostedKey &) const = default;
    };

    bool postKey(quint16 virtualKeyCode, bool down) override;
    bool waitForModifiersReleased(std::chrono::milliseconds limit) override;
    // Records the chord's keys, all with the same time, unless keys are held (see setKeysHeldFor).
    ChordResult postChord(const QList<quint16> &modifiers, quint16 key) override;
    // Recorded among the posted keys under the key's virtual key code (0xFFFF for none).
    bool replayKey(quint16 evdevCode, bool down) override;
    int releaseHeldModifiers() override;

    QList<PostedKey> postedKeys() const;
    void clear();

    // Codes that postKey refuses, as keys missing from the keyboard.
    void setRefusedKeys(const QList<quint16> &codes);
    // Pretends the user holds a modifier for this long after each call of waitForModifiersReleased
    // (zero: nothing held). Held past the limit, the wait gives up and answers false.
    void setModifiersHeldFor(std::chrono::milliseconds duration);
    int modifierWaits() const;
    // Pretends another key is down for this long from now: chords answer keysHeld until then.
    void setKeysHeldFor(std::chrono::milliseconds duration);
    // Modifier keys left down, for releaseHeldModifiers to release.
    void setHeldModifiers(int count);
    int heldModifiers() const;

private:
    mutable std::mutex m_lock;  // guards every field below
    QList<PostedKey> m_posted;
    QList<quint16> m_refused;
    std::chrono::milliseconds m_heldFor{0};
    int m_waits = 0;
    std::chrono::steady_clock::time_point m_keysHeldUntil;
    int m_heldModifiers = 0;
};

} // namespace Platform
