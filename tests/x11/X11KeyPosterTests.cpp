#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Keys/VirtualKeyTable.h"
#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Presses and releases one key, holding the given modifier keys around it, from the calling thread.
void press(KeyPoster &poster, quint16 code, const QList<quint16> &modifiers = {})
{
    for (const quint16 modifier : modifiers)
        EXPECT_TRUE(poster.postKey(modifier, true));
    EXPECT_TRUE(poster.postKey(code, true));
    EXPECT_TRUE(poster.postKey(code, false));
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        EXPECT_TRUE(poster.postKey(*it, false));
}

TEST(X11KeyPoster, TypesIntoAnotherToolkitsWindow)
{
    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();
    ASSERT_TRUE(target);
    OwnEventLedger ledger;
    X11KeyPoster poster(ledger);

    std::thread injector([&] {
        EXPECT_TRUE(poster.waitForModifiersReleased(500ms));
        press(poster, 4);                                   // h
        press(poster, 34);                                  // i
        press(poster, 18, {VirtualKeyTable::shift});        // !
        press(poster, 36);                                  // Return
        press(poster, 0);                                   // a
        press(poster, 51);                                  // Backspace erases it
        press(poster, 7, {VirtualKeyTable::shift});         // X
    });
    injector.join();
    EXPECT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("hi!\nX"); })) << target->text().toStdString();

    // Modifier keys are real keys: Control-A in a Tk text widget moves to the line start.
    std::thread chord([&] {
        press(poster, 0, {VirtualKeyTable::control});
        press(poster, 6);                                   // z
    });
    chord.join();
    EXPECT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("hi!\nzX"); })) << target->text().toStdString();

    // Codes without a key are refused and leave nothing behind in the ledger.
    EXPECT_FALSE(poster.postKey(63, true));
}

TEST(X11KeyPoster, WaitsForTheUsersModifiersToBeReleased)
{
    OwnEventLedger ledger;
    X11KeyPoster poster(ledger);
    EXPECT_TRUE(poster.waitForModifiersReleased(100ms));

    ASSERT_TRUE(X11Test::xdotool({"keydown", "alt"}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(poster.waitForModifiersReleased(150ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);

    // Released while the poster waits: it goes ahead.
    std::thread injector([&] { EXPECT_TRUE(poster.waitForModifiersReleased(3000ms)); });
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(X11Test::xdotool({"keyup", "alt"}));
    injector.join();
}

TEST(X11KeyPoster, AChordGoesOutWholeButNeverWhileAnotherKeyIsDown)
{
    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();
    ASSERT_TRUE(target);
    OwnEventLedger ledger;
    X11KeyPoster poster(ledger);

    // A key the user holds would be taken into the chord: Control with their K deletes the line.
    ASSERT_TRUE(X11Test::xdotool({"keydown", "k"}));
    KeyPoster::ChordResult result = KeyPoster::ChordResult::failed;
    std::thread([&] { result = poster.postChord({VirtualKeyTable::control}, 0); }).join();
    EXPECT_EQ(result, KeyPoster::ChordResult::keysHeld);
    ASSERT_TRUE(X11Test::xdotool({"keyup", "k"}));

    std::thread([&] { result = poster.postChord({VirtualKeyTable::shift}, 7); }).join();  // X
    EXPECT_EQ(result, KeyPoster::ChordResult::sent);
    EXPECT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("kX"); })) << target->text().toStdString();
    EXPECT_TRUE(poster.waitForModifiersReleased(0ms)) << "the chord's Shift came up with it";
}

TEST(X11KeyPoster, ReleasesTheModifiersTheSyntheticKeyboardStillHolds)
{
    OwnEventLedger ledger;
    X11KeyPoster poster(ledger);
    EXPECT_EQ(poster.releaseHeldModifiers(), 0);

    // A program that ended between the press and the release of its chord (xdotool exits here).
    ASSERT_TRUE(X11Test::xdotool({"keydown", "ctrl+shift"}));
    ASSERT_FALSE(poster.waitForModifiersReleased(0ms));
    EXPECT_EQ(poster.releaseHeldModifiers(), 2);
    EXPECT_TRUE(poster.waitForModifiersReleased(0ms));
    EXPECT_TRUE(ledger.isEmpty()) << "the releases are not taken for keys of an injection";
}

} // namespace
