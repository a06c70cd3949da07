#pragma once

#include "Platform/KeyboardGrab.h"

#include <chrono>
#include <functional>

namespace Platform {

// For tests: holds nothing, but hands out the keys the test types "on a held keyboard" and counts
// holds and releases. Main thread, like the real one.
class FakeKeyboardGrab final : public KeyboardGrab {
    Q_OBJECT

public:
    using KeyboardGrab::KeyboardGrab;

    Outcome hold() override;
    void release() override;
    bool isHolding() const override { return m_holding; }
    QList<HeldKeyReplay::HeldKey> takeHeldKeys() override;

    // Every hold() from now on is refused, as when another program holds a keyboard.
    void setRefused(bool refused) { m_refused = refused; }
    // The next `holds` calls of hold() find a key down and hold nothing; -1: every call.
    void setKeysDown(int holds) { m_keysDown = holds; }
    // Runs inside each hold() that holds, just before it answers: a key typed at that moment.
    void setOnHold(std::function<void()> onHold) { m_onHold = std::move(onHold); }
    // A key typed on a held keyboard: kept (Escape aside) and reported. Only while holding.
    void typeHeldKey(const KeyEvent &event, quint8 modifiers = 0);

    void noteProgress() override;
    // Times the hold by `now` from here on: the longest stretch a hold went without a note of
    // progress, which the real grab lets go at, is kept.
    void timeBy(std::function<std::chrono::steady_clock::time_point()> now) { m_now = std::move(now); }
    std::chrono::steady_clock::duration longestStandstill() const { return m_longestStandstill; }

    int holds() const { return m_holds; }
    int releases() const { return m_releases; }

private:
    bool m_holding = false;
    bool m_refused = false;
    int m_keysDown = 0;
    int m_holds = 0;
    int m_releases = 0;
    std::function<void()> m_onHold;
    std::function<std::chrono::steady_clock::time_point()> m_now;
    std::chrono::steady_clock::time_point m_lastProgress;
    std::chrono::steady_clock::duration m_longestStandstill{};
    QList<HeldKeyReplay::HeldKey> m_keys;
};

} // namespace Platform
