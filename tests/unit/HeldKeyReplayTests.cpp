#include "Keys/HeldKeyReplay.h"

#include <gtest/gtest.h>

namespace {

using HeldKeyReplay::HeldKey;
using HeldKeyReplay::Step;

constexpr quint16 a = 30;
constexpr quint16 b = 48;
constexpr quint16 leftShift = 42;
constexpr quint16 rightShift = 54;
constexpr quint16 leftControl = 29;

HeldKey down(quint16 code, quint8 modifiers = 0) { return {code, true, modifiers}; }
HeldKey up(quint16 code, quint8 modifiers = 0) { return {code, false, modifiers}; }
HeldKey repeat(quint16 code, quint8 modifiers = 0) { return {code, true, modifiers, true}; }
Step press(quint16 code) { return {code, true}; }
Step release(quint16 code) { return {code, false}; }

TEST(HeldKeyReplay, TypesTheHeldKeysAgainInOrderAndLeavesNothingDown)
{
    const struct {
        const char *name;
        QList<HeldKey> held;
        QList<Step> replay;
    } cases[] = {
        {"plain keys", {down(a), up(a), down(b), up(b)}, {press(a), release(a), press(b), release(b)}},
        {"overlapping keys keep their order", {down(a), down(b), up(a), up(b)},
         {press(a), press(b), release(a), release(b)}},
        {"a capital typed with Shift within the hold",
         {down(leftShift), down(a, HeldKeyReplay::shift), up(a, HeldKeyReplay::shift), up(leftShift, HeldKeyReplay::shift)},
         {press(leftShift), press(a), release(a), release(leftShift)}},
        {"the right Shift counts as Shift",
         {down(rightShift), down(a, HeldKeyReplay::shift), up(a, HeldKeyReplay::shift), up(rightShift)},
         {press(rightShift), press(a), release(a), release(rightShift)}},
        // Shift went down before the hold, so only the letter and the Shift release were held: the
        // letter still comes out capital, and the stray release goes nowhere.
        {"Shift held since before the hold",
         {down(a, HeldKeyReplay::shift), up(a, HeldKeyReplay::shift), up(leftShift, HeldKeyReplay::shift), down(b), up(b)},
         {press(leftShift), press(a), release(a), release(leftShift), press(b), release(b)}},
        {"Control and Shift held since before the hold",
         {down(a, HeldKeyReplay::shift | HeldKeyReplay::control), up(a)},
         {press(leftShift), press(leftControl), press(a), release(a), release(leftControl), release(leftShift)}},
        // The trigger's last key was still down at the hold; its release was never the window's.
        {"a release without its press", {up(b), down(a), up(a)}, {press(a), release(a)}},
        {"a second press of a key already down", {down(a), down(a), up(a)}, {press(a), release(a)}},
        // Each repeat is a character the window would have had: the key goes up and down again.
        {"the keyboard's repeat of a key held in the hold", {down(a), repeat(a), repeat(a), up(a)},
         {press(a), release(a), press(a), release(a), press(a), release(a)}},
        {"a repeat ends before the next key", {down(a), repeat(a), down(b), up(a), up(b)},
         {press(a), release(a), press(a), press(b), release(a), release(b)}},
        {"repeats of a key pressed before the hold", {repeat(a), repeat(a), up(a)},
         {press(a), release(a), press(a), release(a)}},
        {"repeats of a capital whose Shift went down before the hold",
         {down(a, HeldKeyReplay::shift), repeat(a, HeldKeyReplay::shift), up(a, HeldKeyReplay::shift)},
         {press(leftShift), press(a), release(a), release(leftShift), press(leftShift), press(a), release(a),
          release(leftShift)}},
        {"keys still down at the end come up, the last first",
         {down(leftShift), down(a, HeldKeyReplay::shift)}, {press(leftShift), press(a), release(a), release(leftShift)}},
        {"nothing held", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeldKeyReplay::plan(c.held), c.replay);
    }
}

// Held keys come in batches while the hold lasts: a key down at the end of one batch stays down
// into the next, so a held letter is typed once and a held Shift needs no second press.
TEST(HeldKeyReplay, AKeyStillHeldStaysDownFromOneBatchToTheNext)
{
    constexpr quint16 k = 37;
    QList<quint16> held;
    EXPECT_EQ(HeldKeyReplay::plan({down(leftShift), down(a, HeldKeyReplay::shift), up(a, HeldKeyReplay::shift), down(k)}, held),
              (QList<Step>{press(leftShift), press(a), release(a), press(k)}));
    EXPECT_EQ(held, (QList<quint16>{leftShift, k}));
    EXPECT_EQ(HeldKeyReplay::plan({down(k), up(k), down(b, HeldKeyReplay::shift)}, held),
              (QList<Step>{release(k), press(b)}));
    EXPECT_EQ(held, (QList<quint16>{leftShift, b}));
}

// A key held through the end repeats in every batch and is still down after the last.
TEST(HeldKeyReplay, AKeyThatRepeatsAcrossBatchesStaysDown)
{
    constexpr quint16 k = 37;
    QList<quint16> held;
    EXPECT_EQ(HeldKeyReplay::plan({down(k), repeat(k)}, held), (QList<Step>{press(k), release(k), press(k)}));
    EXPECT_EQ(HeldKeyReplay::plan({repeat(k), repeat(k)}, held),
              (QList<Step>{release(k), press(k), release(k), press(k)}));
    EXPECT_EQ(held, (QList<quint16>{k}));
}

} // namespace
