#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11HotKeyService.h"
#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11InputEventSource.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Keys/VirtualKeyTable.h"
#include "X11TestSupport.h"
#include "X11Typist.h"

#include <QList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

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

// The hot-key service beside a Tk window that has the keyboard and holds an "x" typed into it,
// for the tests of where held keys go.
struct HotKeysOverTk {
    X11Connection connection;
    OwnEventLedger ledger;
    X11KeyPoster poster{ledger};
    X11HotKeyService hotKeys{connection, &ledger, &poster};
    std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();

    bool ready()
    {
        return target && X11Test::xdotool({"type", "x"})
            && X11Test::waitFor([&] { return target->text() == QStringLiteral("x"); });
    }
};

// A key the user pressed while the keyboards were held and still holds when the hold is to end
// is typed once it comes up, even when the program had not read its press yet (rollover onto the
// next key while the main thread was busy): typed at once, its press would be one the server
// already has down, and the window would get only a release.
TEST(X11HotKeyService, AKeyStillHeldButUnreadIsTypedElsewhereOnceItComesUp)
{
    HotKeysOverTk world;
    ASSERT_TRUE(world.ready());
    X11HotKeyService &hotKeys = world.hotKeys;
    const std::unique_ptr<X11Test::TkTarget> &target = world.target;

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

// A key that goes down on the user's keyboard just as the hold is to end, its keys all found up,
// reaches the window that has the keyboard then. Caught by the hold and typed again at once, its
// press would be one the server already has down (the user still holds the key): the window
// would get only its release.
TEST(X11HotKeyService, AKeyPressedJustAsTheHoldEndsReachesTheWindow)
{
    HotKeysOverTk world;
    ASSERT_TRUE(world.ready());
    X11HotKeyService &hotKeys = world.hotKeys;
    const std::unique_ptr<X11Test::TkTarget> &target = world.target;

    // The display's own keyboard, whose keys go through the core keyboard's state as the keys
    // typed again do, pressed from a connection of the user's.
    const std::unique_ptr<X11Test::Typist> typist = X11Test::Typist::onCoreKeyboard();
    ASSERT_TRUE(typist);
    X11Connection user;
    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(user.get(), &xcb_input_id);
    ASSERT_TRUE(xinput && xinput->present);
    constexpr quint8 keyA = 38;
    const auto userKey = [&](bool down) {
        // XInput 1's DeviceKeyPress and DeviceKeyRelease, the first events after DeviceValuator.
        const auto type = quint8(xinput->first_event + (down ? 1 : 2));
        xcb_test_fake_input(user.get(), type, keyA, XCB_CURRENT_TIME, user.root(), 0, 0, quint8(typist->device()));
        std::free(xcb_get_input_focus_reply(user.get(), xcb_get_input_focus(user.get()), nullptr));
    };

    hotKeys.holdKeysNow();
    ASSERT_TRUE(hotKeys.isHoldingKeys());
    bool pressed = false;
    hotKeys.setBeforeGivingBack([&] {
        if (!std::exchange(pressed, true))
            userKey(true);
    });
    hotKeys.typeHeldKeysElsewhere();
    ASSERT_TRUE(pressed);
    userKey(false);
    EXPECT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("xa"); }))
        << "the window holds: " << target->text().toStdString();
    EXPECT_TRUE(X11Test::waitFor([&] { return !hotKeys.isHoldingKeys(); }));
    X11Test::settle(200);
    EXPECT_EQ(target->text(), QStringLiteral("xa"));
}

// Of the keys a closing window of ours was sent, those after the last one it handled are typed
// where the keyboard goes next, ahead of the keys the hold caught after them; the ones it handled
// are not typed again, though the server stamped them in the same millisecond.
TEST(X11HotKeyService, KeysAClosingWindowDidNotHandleAreTypedElsewhereAheadOfTheHeldOnes)
{
    HotKeysOverTk world;
    ASSERT_TRUE(world.ready());
    X11HotKeyService &hotKeys = world.hotKeys;
    const std::unique_ptr<X11Test::TkTarget> &target = world.target;

    // The closing window: one of "ours", with the keyboard, that reads the keys it is sent.
    X11Connection ours;
    const Xcb::Reply<xcb_get_input_focus_reply_t> before(
        xcb_get_input_focus_reply(ours.get(), xcb_get_input_focus(ours.get()), nullptr));
    ASSERT_TRUE(before);
    const xcb_window_t window = xcb_generate_id(ours.get());
    const quint32 values[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(ours.get(), XCB_COPY_FROM_PARENT, window, ours.root(), 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(ours.get(), window);
    ours.flush();
    const auto nextEvent = [&](quint8 type) {
        for (;;) {
            Xcb::Reply<xcb_generic_event_t> event(xcb_wait_for_event(ours.get()));
            if (!event || (event->response_type & 0x7f) == type)
                return event;
        }
    };
    ASSERT_TRUE(nextEvent(XCB_MAP_NOTIFY));
    xcb_set_input_focus(ours.get(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(ours.get(), xcb_get_input_focus(ours.get()), nullptr));
    hotKeys.watchKeysOf(window);

    X11Connection user;
    const auto userKey = [&](quint8 type, quint8 keycode) {
        xcb_test_fake_input(user.get(), type, keycode, XCB_CURRENT_TIME, user.root(), 0, 0, 0);
        std::free(xcb_get_input_focus_reply(user.get(), xcb_get_input_focus(user.get()), nullptr));
    };
    constexpr quint8 keyA = 38;
    constexpr quint8 keyB = 56;
    constexpr quint8 keyC = 54;
    // "a" handled; "b" goes down after it, and the window closes before it has handled that.
    userKey(XCB_KEY_PRESS, keyA);
    userKey(XCB_KEY_RELEASE, keyA);
    userKey(XCB_KEY_PRESS, keyB);
    ASSERT_TRUE(nextEvent(XCB_KEY_PRESS));
    const Xcb::Reply<xcb_generic_event_t> handled = nextEvent(XCB_KEY_RELEASE);
    ASSERT_TRUE(handled);
    const auto *release = reinterpret_cast<const xcb_key_release_event_t *>(handled.get());
    ASSERT_EQ(release->detail, keyA);
    hotKeys.holdKeysNow();
    ASSERT_TRUE(hotKeys.isHoldingKeys());
    hotKeys.handOnKeysOf(window, HotKeyService::KeyStamp{release->time, keyA, false});

    // "c" typed while the keyboards are held, "b" let go meanwhile; the focus goes back.
    userKey(XCB_KEY_PRESS, keyC);
    userKey(XCB_KEY_RELEASE, keyB);
    userKey(XCB_KEY_RELEASE, keyC);
    xcb_set_input_focus(ours.get(), before->revert_to, before->focus, XCB_CURRENT_TIME);
    xcb_destroy_window(ours.get(), window);
    std::free(xcb_get_input_focus_reply(ours.get(), xcb_get_input_focus(ours.get()), nullptr));
    hotKeys.typeHeldKeysElsewhere();
    EXPECT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("xbc"); }))
        << "the window holds: " << target->text().toStdString();
    X11Test::settle(200);
    EXPECT_EQ(target->text(), QStringLiteral("xbc"));
}

} // namespace
