#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11HotKeyService.h"
#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11InputEventSource.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Keys/VirtualKeyTable.h"
#include "X11TestSupport.h"

#include <QList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

using namespace Platform;

namespace {

TEST(X11HotKeyService, AGrabbedChordFiresOncePerPressWhateverTheLockKeys)
{
    X11Connection connection;
    X11HotKeyService hotKeys(connection);
    QList<std::pair<quint32, quint32>> fired;
    QObject::connect(&hotKeys, &HotKeyService::hotKeyPressed,
                     [&](quint32 id, quint32 time) { fired.append({id, time}); });

    // Quick add's default: Control-Option-Command-S (key 1); search: Command-/ (key 44).
    ASSERT_EQ(hotKeys.registerHotKey(2, 1, HotKeyMask::control | HotKeyMask::option | HotKeyMask::command), HotKeyService::registered);
    ASSERT_EQ(hotKeys.registerHotKey(1, 44, HotKeyMask::command), HotKeyService::registered);

    ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+alt+super+s"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return fired.size() == 1; }));
    EXPECT_EQ(fired[0].first, 2u);
    EXPECT_NE(fired[0].second, 0u);

    ASSERT_TRUE(X11Test::xdotool({"key", "super+slash"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired[1].first, 1u);

    // The key alone, or with other modifiers, is not the chord.
    ASSERT_TRUE(X11Test::xdotool({"key", "slash", "ctrl+slash", "ctrl+alt+s"}));
    X11Test::settle(200);
    EXPECT_EQ(fired.size(), 2);

    // With Caps Lock on the chord still fires.
    ASSERT_TRUE(X11Test::xdotool({"key", "Caps_Lock"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "super+slash"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "Caps_Lock"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return fired.size() == 3; }));

    // Held down, it fires once.
    ASSERT_TRUE(X11Test::xdotool({"keydown", "super+slash"}));
    X11Test::settle(900);
    ASSERT_TRUE(X11Test::xdotool({"keyup", "super+slash"}));
    X11Test::settle(100);
    EXPECT_EQ(fired.size(), 4);

    hotKeys.unregisterHotKey(1);
    ASSERT_TRUE(X11Test::xdotool({"key", "super+slash"}));
    X11Test::settle(200);
    EXPECT_EQ(fired.size(), 4);
}

TEST(X11HotKeyService, AChordAnotherProgramHoldsFailsToRegister)
{
    X11Connection otherProgram;
    X11HotKeyService theirs(otherProgram);
    ASSERT_EQ(theirs.registerHotKey(9, 35, HotKeyMask::control | HotKeyMask::option | HotKeyMask::command), HotKeyService::registered);

    X11Connection connection;
    X11HotKeyService ours(connection);
    constexpr int badAccess = 10;
    EXPECT_EQ(ours.registerHotKey(3, 35, HotKeyMask::control | HotKeyMask::option | HotKeyMask::command), badAccess);
    EXPECT_EQ(ours.registerHotKey(4, 200, HotKeyMask::command), HotKeyService::noSuchKey);

    // Once they let go, it is ours, and only ours fires.
    theirs.unregisterAll();
    QList<quint32> fired;
    QObject::connect(&ours, &HotKeyService::hotKeyPressed, [&](quint32 id, quint32) { fired.append(id); });
    EXPECT_EQ(ours.registerHotKey(3, 35, HotKeyMask::control | HotKeyMask::option | HotKeyMask::command), HotKeyService::registered);
    ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+alt+super+p"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return fired == QList<quint32>{3}; }));
}

TEST(X11HotKeyService, TheProgramsOwnSyntheticKeysNeverFireItsHotKeys)
{
    X11Connection connection;
    OwnEventLedger ledger;
    X11InputEventSource events(connection, ledger);
    ASSERT_TRUE(events.start());
    X11HotKeyService hotKeys(connection, &ledger);
    X11KeyPoster poster(ledger);
    QList<quint32> fired;
    QObject::connect(&hotKeys, &HotKeyService::hotKeyPressed, [&](quint32 id, quint32) { fired.append(id); });
    // The pause chord: Control-Option-Command-P (key 35).
    ASSERT_EQ(hotKeys.registerHotKey(3, 35, HotKeyMask::control | HotKeyMask::option | HotKeyMask::command),
              HotKeyService::registered);

    // A snippet's key token of the same chord, posted by the injector.
    KeyPoster::ChordResult result = KeyPoster::ChordResult::failed;
    std::thread([&] {
        result = poster.postChord({VirtualKeyTable::control, VirtualKeyTable::option, VirtualKeyTable::command}, 35);
    }).join();
    ASSERT_EQ(result, KeyPoster::ChordResult::sent);
    X11Test::settle(300);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_TRUE(ledger.isEmpty()) << "every key of the chord was told as ours";

    // The user's own press of it fires.
    ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+alt+super+p"}));
    EXPECT_TRUE(X11Test::waitFor([&] { return fired == QList<quint32>{3}; }));
}

// A key the user pressed while the keyboards were held and still holds when the hold is to end
// is typed once it comes up, even when the program had not read its press yet (rollover onto the
// next key while the main thread was busy): typed at once, its press would be one the server
// already has down, and the window would get only a release.
TEST(X11HotKeyService, AKeyStillHeldButUnreadIsTypedElsewhereOnceItComesUp)
{
    X11Connection connection;
    OwnEventLedger ledger;
    X11KeyPoster poster(ledger);
    X11HotKeyService hotKeys(connection, &ledger, &poster);
    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();
    ASSERT_TRUE(target);
    ASSERT_TRUE(X11Test::xdotool({"type", "x"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("x"); }));

    hotKeys.holdKeysNow();
    ASSERT_TRUE(hotKeys.isHoldingKeys());
    // "a" goes down from a connection of the user's, and nothing on the main thread reads it
    // before the hold is to end.
    X11Connection user;
    constexpr quint8 keyA = 38;
    const auto userKey = [&](quint8 type) {
        xcb_test_fake_input(user.get(), type, keyA, XCB_CURRENT_TIME, user.root(), 0, 0, 0);
        std::free(xcb_get_input_focus_reply(user.get(), xcb_get_input_focus(user.get()), nullptr));
    };
    userKey(XCB_KEY_PRESS);
    hotKeys.typeHeldKeysElsewhere();
    EXPECT_TRUE(hotKeys.isHoldingKeys()) << "the keyboards were given back with a held key still down";
    userKey(XCB_KEY_RELEASE);
    EXPECT_TRUE(X11Test::waitFor([&] { return !hotKeys.isHoldingKeys(); }));
    EXPECT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("xa"); }))
        << "the window holds: " << target->text().toStdString();
    X11Test::settle(200);
    EXPECT_EQ(target->text(), QStringLiteral("xa"));
}

} // namespace
