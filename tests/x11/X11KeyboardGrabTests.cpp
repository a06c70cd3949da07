#include "Expansion/KeyboardHold.h"
#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11InputEventSource.h"
#include "Platform/X11/X11KeyboardGrab.h"
#include "X11TestSupport.h"
#include "X11Typist.h"

#include "Platform/X11/X11KeyPoster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ostream>
#include <chrono>
#include <thread>

using namespace Platform;

namespace {

constexpr quint16 aKey = 30;
constexpr quint16 gKey = 34;
constexpr quint16 leftShift = 42;
constexpr int shiftMask = 0x1;

using Part = X11Test::Typist::Part;
using X11Test::Typist;

// The slave keyboard of the (last) typist's master; 0 when there is none.
quint16 typistKeyboard(xcb_connection_t *c)
{
    quint16 device = 0;
    const Xcb::Reply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!devices)
        return 0;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        const QByteArray name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && name.startsWith("Typist"))
            device = it.data->deviceid;
    }
    return device;
}

// A grab and the raw-key listener wired as the program wires them; `heard` collects the keys the
// listener reports. With `grabKeepsLedger` the grab also records the keys it types in the ledger.
struct ListenedGrab {
    explicit ListenedGrab(bool grabKeepsLedger = false)
        : grab(connection, grabKeepsLedger ? &ledger : nullptr)
    {
        source.setKeyboardGrab(&grab);
        QObject::connect(&source, &InputEventSource::keyPressed, [this](const KeyEvent &event) { heard.append(event.evdevCode); });
    }

    X11Connection connection;
    OwnEventLedger ledger;
    X11InputEventSource source{connection, ledger};
    X11KeyboardGrab grab;
    QList<quint16> heard;
};

// Held, another keyboard's keys come to the grab in order and not to the listener; the shared
// XTest device stays free, so xdotool (and the program's own keys) still reach the raw listener.
TEST(X11KeyboardGrab, HoldsEveryKeyboardButTheSharedXTestOne)
{
    ListenedGrab world;
    auto &[connection, ledger, source, grab, heard] = world;
    ASSERT_TRUE(source.start());
    QList<quint16> reported;
    QObject::connect(&grab, &KeyboardGrab::keyHeld, [&](const KeyEvent &event) { reported.append(event.evdevCode); });

    const std::unique_ptr<X11Test::Typist> typist = X11Test::Typist::create();
    ASSERT_TRUE(typist);
    ASSERT_EQ(grab.hold(), KeyboardGrab::Outcome::held);
    EXPECT_TRUE(grab.isHolding());
    ASSERT_TRUE(typist->play(X11Test::Typist::strokes(QStringLiteral("aB"), 30, 20)));
    ASSERT_TRUE(X11Test::xdotool({"key", "c"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return heard.contains(46); }));
    grab.catchUp();

    using HeldKeyReplay::HeldKey;
    const QList<HeldKey> held = grab.takeHeldKeys();
    EXPECT_EQ(held, (QList<HeldKey>{{aKey, true, 0}, {aKey, false, 0}, {42, true, 0}, {48, true, HeldKeyReplay::shift},
                                    {48, false, HeldKeyReplay::shift}, {42, false, HeldKeyReplay::shift}}));
    EXPECT_EQ(reported, (QList<quint16>{aKey, 42, 48}));
    EXPECT_EQ(heard, QList<quint16>{46}) << "the held keys reached the listener as typed keys";
    EXPECT_TRUE(grab.takeHeldKeys().isEmpty());

    // Given back, the keyboard types for itself again: once the server took in the release (a key
    // it took in before still belongs to the hold).
    grab.release();
    EXPECT_FALSE(grab.isHolding());
    grab.catchUp();
    ASSERT_TRUE(typist->play(X11Test::Typist::strokes(QStringLiteral("a"), 0, 20)));
    ASSERT_TRUE(X11Test::waitFor([&] { return heard.contains(aKey); }));
    grab.catchUp();
    EXPECT_TRUE(grab.takeHeldKeys().isEmpty());
}

// Another program holding a keyboard leaves nothing held: the injection goes on without a hold.
TEST(X11KeyboardGrab, AKeyboardAnotherProgramHoldsIsARefusal)
{
    const std::unique_ptr<X11Test::Typist> typist = X11Test::Typist::create();
    ASSERT_TRUE(typist);
    xcb_window_t root = XCB_WINDOW_NONE;
    Xcb::Connection other = Xcb::connectToScreen(nullptr, &root);
    ASSERT_TRUE(other);
    xcb_connection_t *c = other.get();
    const Xcb::Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    ASSERT_TRUE(version);
    // The typist's XTest keyboard, held by the other program.
    const quint16 device = typistKeyboard(c);
    ASSERT_NE(device, 0);
    // An XInput 1 grab, as older programs make: unlike an XInput 2 one it leaves the device on its
    // master, where a hold of ours would want it.
    const Xcb::Reply<xcb_input_grab_device_reply_t> taken(xcb_input_grab_device_reply(
        c,
        xcb_input_grab_device(c, root, XCB_CURRENT_TIME, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, 0, quint8(device),
                              nullptr),
        nullptr));
    ASSERT_TRUE(taken && taken->status == XCB_GRAB_STATUS_SUCCESS);

    X11Connection connection;
    X11KeyboardGrab grab(connection);
    EXPECT_EQ(grab.hold(), KeyboardGrab::Outcome::refused);
    EXPECT_FALSE(grab.isHolding());

    // The keyboards it did take were given back: once the other program lets go, a hold works.
    xcb_input_ungrab_device(c, XCB_CURRENT_TIME, quint8(device));
    xcb_flush(c);
    X11Test::settle(50);
    EXPECT_EQ(grab.hold(), KeyboardGrab::Outcome::held);
    grab.release();
}

// A key down when the hold would begin keeps it from beginning: its release, taken by the grab,
// would never reach the server's core keyboard, which would keep the key down and repeat it.
TEST(X11KeyboardGrab, NoHoldBeginsWhileAKeyIsDown)
{
    X11Connection connection;
    X11KeyboardGrab grab(connection);
    const std::unique_ptr<Typist> typist = Typist::onCoreKeyboard();
    ASSERT_TRUE(typist);

    ASSERT_TRUE(typist->play({Typist::key(gKey, 0, 0, Part::pressOnly)}));
    EXPECT_EQ(grab.hold(), KeyboardGrab::Outcome::keysDown);
    EXPECT_FALSE(grab.isHolding());
    ASSERT_TRUE(typist->play({Typist::key(gKey, 0, 0, Part::releaseOnly)}));
    EXPECT_EQ(typist->keyboardState(), (Typist::KeyboardState{{}, 0})) << "the key stayed down in the server";

    ASSERT_EQ(grab.hold(), KeyboardGrab::Outcome::held);
    grab.release();
}

// A keyboard that appears while the keyboards are held is held as well.
TEST(X11KeyboardGrab, AKeyboardAddedDuringTheHoldIsHeldToo)
{
    ListenedGrab world;
    auto &[connection, ledger, source, grab, heard] = world;
    ASSERT_TRUE(source.start());

    ASSERT_EQ(grab.hold(), KeyboardGrab::Outcome::held);
    const std::unique_ptr<Typist> typist = Typist::create();
    ASSERT_TRUE(typist);
    // The news of the new keyboard is read before its keys.
    X11Test::settle(50);
    ASSERT_TRUE(typist->play(Typist::strokes(QStringLiteral("a"), 0, 20)));
    grab.catchUp();
    EXPECT_EQ(grab.takeHeldKeys(), (QList<HeldKeyReplay::HeldKey>{{aKey, true, 0}, {aKey, false, 0}}));
    EXPECT_TRUE(heard.isEmpty()) << "the new keyboard's key reached the window";
    grab.release();
}

// With no word of progress, the hold lets go by itself within its limit, even while the main
// thread sleeps: another program can take the keyboard then.
TEST(X11KeyboardGrab, LetsGoByItselfWhenTheInjectionStandsStill)
{
    X11Connection connection;
    X11KeyboardGrab grab(connection);
    const std::unique_ptr<Typist> typist = Typist::create();
    ASSERT_TRUE(typist);
    xcb_window_t root = XCB_WINDOW_NONE;
    Xcb::Connection other = Xcb::connectToScreen(nullptr, &root);
    ASSERT_TRUE(other);
    xcb_connection_t *c = other.get();
    const Xcb::Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    ASSERT_TRUE(version);
    const quint16 device = typistKeyboard(c);
    ASSERT_NE(device, 0);
    const auto tryGrab = [&] {
        const quint32 mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS;
        const Xcb::Reply<xcb_input_xi_grab_device_reply_t> reply(xcb_input_xi_grab_device_reply(
            c,
            xcb_input_xi_grab_device(c, root, XCB_CURRENT_TIME, XCB_NONE, device, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                     XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask),
            nullptr));
        if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS)
            return false;
        xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, device);
        xcb_flush(c);
        return true;
    };

    ASSERT_EQ(grab.hold(), KeyboardGrab::Outcome::held);
    ASSERT_FALSE(tryGrab()) << "the hold did not hold";
    // Progress keeps it: a second and a half in, the limit counts again from there.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    grab.noteProgress();
    const auto still = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(tryGrab()) << "let go although the injection made progress";

    // The main thread (this one) sleeps from here on; the other connection looks every 20 ms.
    std::atomic<qint64> freeAfterMs{-1};
    std::thread watcher([&] {
        while (std::chrono::steady_clock::now() - still < std::chrono::seconds(4)) {
            if (tryGrab()) {
                freeAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - still).count();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(4));
    watcher.join();
    std::printf("[ measured ] the keyboard came free %lld ms after the last progress\n",
                static_cast<long long>(freeAfterMs.load()));
    EXPECT_GE(freeAfterMs.load(), 1900);
    EXPECT_LE(freeAfterMs.load(), 2200);
    EXPECT_FALSE(grab.isHolding());
    grab.release();
}

// A key the user still holds when the hold ends stays in force through the program's device, and
// goes up there with the user's release: nothing is left down.
TEST(X11KeyboardGrab, AKeyStillHeldAtTheEndGoesUpWithTheUsersRelease)
{
    ListenedGrab world;
    auto &[connection, ledger, source, grab, heard] = world;
    ASSERT_TRUE(source.start());
    X11KeyPoster poster(ledger);
    const std::unique_ptr<Typist> typist = Typist::onCoreKeyboard();
    ASSERT_TRUE(typist);

    ASSERT_EQ(grab.hold(), KeyboardGrab::Outcome::held);
    ASSERT_TRUE(typist->play({Typist::key(leftShift, 0, 0, Part::pressOnly)}));
    grab.release();
    grab.catchUp();
    EXPECT_EQ(grab.takeHeldKeys(), (QList<HeldKeyReplay::HeldKey>{{leftShift, true, 0}}));
    // While floating the keyboard gave the core keyboard nothing.
    EXPECT_EQ(typist->keyboardState()->modifiers & shiftMask, 0);

    // What the injector does with a key that stays down after the replay.
    ASSERT_TRUE(poster.replayKey(leftShift, true));
    grab.keepDownWhileHeld({leftShift});
    EXPECT_EQ(typist->keyboardState()->modifiers & shiftMask, shiftMask) << "Shift is not in force";
    ASSERT_TRUE(typist->play({Typist::key(leftShift, 0, 0, Part::releaseOnly)}));
    EXPECT_TRUE(X11Test::waitFor([&] { return typist->keyboardState() == Typist::KeyboardState{{}, 0}; }, 2000))
        << "a key stayed down after the user let go";

    // Let go of before the replay's press: it goes up at once.
    ASSERT_TRUE(poster.replayKey(gKey, true));
    grab.keepDownWhileHeld({gKey});
    EXPECT_TRUE(X11Test::waitFor([&] { return typist->keyboardState() == Typist::KeyboardState{{}, 0}; }, 2000))
        << "a key the user had let go of stayed down";
}

} // namespace

namespace {

// The keyboard's own repeat of a key pressed in the hold is kept with the held keys; once the hold
// is over, the key the replay pressed again repeats in the rhythm the user's keyboard keeps, as the
// program's own keys, until the user lets go.
TEST(X11KeyboardGrab, AHeldKeyRepeatsThroughTheHoldAndAfterIt)
{
    ListenedGrab world(true);
    auto &[connection, ledger, source, grab, heard] = world;
    ASSERT_TRUE(source.start());
    X11KeyPoster poster(ledger);
    const std::unique_ptr<Typist> typist = Typist::onCoreKeyboard();
    ASSERT_TRUE(typist);
    int ownRepeats = 0;
    int userPresses = 0;
    QObject::connect(&source, &InputEventSource::keyPressed, [&](const KeyEvent &event) {
        if (event.evdevCode == gKey)
            ++(event.isOwnEvent ? ownRepeats : userPresses);
    });

    ASSERT_EQ(grab.hold(), KeyboardGrab::Outcome::held);
    // Past the repeat delay (660 ms on the test server) and four repeats at 40 ms.
    ASSERT_TRUE(typist->play({Typist::key(gKey, 0, 0, Part::pressOnly)}));
    X11Test::settle(820);
    grab.release();
    grab.catchUp();
    const QList<HeldKeyReplay::HeldKey> held = grab.takeHeldKeys();
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(held.constFirst(), (HeldKeyReplay::HeldKey{gKey, true, 0, false}));
    EXPECT_GE(held.size(), 3) << "the repeats in the hold were not kept";
    for (qsizetype i = 1; i < held.size(); ++i)
        EXPECT_EQ(held.at(i), (HeldKeyReplay::HeldKey{gKey, true, 0, true}));

    ASSERT_TRUE(poster.replayKey(gKey, true));
    grab.keepDownWhileHeld({gKey});
    // The program's device would not repeat before its own delay is over: these are the user's.
    X11Test::settle(400);
    EXPECT_GE(ownRepeats, 1 + 7) << "the key did not repeat on after the hold";
    EXPECT_EQ(userPresses, 0) << "a repeat typed for the user was taken for the user's typing";
    ASSERT_TRUE(typist->play({Typist::key(gKey, 0, 0, Part::releaseOnly)}));
    EXPECT_TRUE(X11Test::waitFor([&] { return typist->keyboardState() == Typist::KeyboardState{{}, 0}; }, 2000))
        << "a key stayed down after the user let go";
    const int afterRelease = ownRepeats;
    X11Test::settle(300);
    EXPECT_EQ(ownRepeats, afterRelease) << "the key repeated on after its release";
}

} // namespace

namespace {

constexpr quint16 bKey = 48;
constexpr quint16 cKey = 46;
constexpr quint16 dKey = 32;
constexpr quint16 eKey = 18;
constexpr int xKeycodeOffset = 8;

// A slave keyboard moved onto another master for the length of a test, then back on the core one.
class MovedKeyboard {
public:
    MovedKeyboard(xcb_connection_t *c, quint16 slave, quint16 master)
        : m_c(c)
        , m_slave(slave)
    {
        m_moved = attach(master);
    }
    ~MovedKeyboard()
    {
        if (m_moved)
            attach(coreKeyboard);
    }
    bool moved() const { return m_moved; }

private:
    static constexpr quint16 coreKeyboard = 3;
    bool attach(quint16 master)
    {
        struct {
            quint16 type;
            quint16 length;
            quint16 deviceId;
            quint16 master;
        } change{XCB_INPUT_HIERARCHY_CHANGE_TYPE_ATTACH_SLAVE, 2, m_slave, master};
        const xcb_void_cookie_t cookie = xcb_input_xi_change_hierarchy_checked(
            m_c, 1, reinterpret_cast<const xcb_input_hierarchy_change_t *>(&change));
        const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(m_c, cookie));
        return !error;
    }
    xcb_connection_t *m_c;
    quint16 m_slave;
    bool m_moved = false;
};

// A key press as a window got it: the key code and whether Shift was in force.
struct WindowKey {
    xcb_window_t window;
    int keycode;
    bool shifted;
    bool operator==(const WindowKey &) const = default;
    friend void PrintTo(const WindowKey &key, std::ostream *out)
    {
        *out << "window " << key.window << " key " << key.keycode << (key.shifted ? " shifted" : "");
    }
};

// Two master keyboards, each with a window of its own focused: the core one, and a second one
// whose XTest keyboard `secondMaster` types on and to which the display's keyboard (`typist`) is
// moved. The grab, the listener, the poster and the hold are wired as the program wires them.
struct TwoMasters {
    ListenedGrab world;
    X11KeyPoster poster{world.ledger};
    KeyboardHold hold{poster};
    std::unique_ptr<Typist> secondMaster = Typist::create();
    std::unique_ptr<Typist> typist = Typist::onCoreKeyboard();
    xcb_window_t root = XCB_WINDOW_NONE;
    Xcb::Connection windows = Xcb::connectToScreen(nullptr, &root);
    std::optional<MovedKeyboard> moved;
    xcb_window_t coreWindow = XCB_WINDOW_NONE;
    xcb_window_t secondWindow = XCB_WINDOW_NONE;
    // Runs the injector's visits to the main thread right there: the test is both.
    const KeyboardHold::Visit visit = [](const std::function<void()> &work) {
        work();
        return true;
    };

    ::testing::AssertionResult setUp()
    {
        if (!world.source.start() || !secondMaster || !typist || !windows)
            return ::testing::AssertionFailure() << "no listener, typists or connection";
        xcb_connection_t *c = windows.get();
        const Xcb::Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        // The key events' state is XKB's, as a toolkit's is: the state of the master the key came
        // through.
        const Xcb::Reply<xcb_xkb_use_extension_reply_t> xkb(
            xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
        if (!version || !xkb || !xkb->supported)
            return ::testing::AssertionFailure() << "no XInput 2.2 or XKB";
        moved.emplace(c, typist->device(), secondMaster->masterKeyboard());
        if (!moved->moved())
            return ::testing::AssertionFailure() << "the display's keyboard stayed on the core master";

        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const quint32 keyEvents = XCB_EVENT_MASK_KEY_PRESS;
        coreWindow = xcb_generate_id(c);
        secondWindow = xcb_generate_id(c);
        for (const xcb_window_t window : {coreWindow, secondWindow}) {
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, window == coreWindow ? 0 : 100, 0, 50, 50, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &keyEvents);
            xcb_map_window(c, window);
        }
        const auto focus = [&](xcb_window_t window, quint16 keyboard) {
            const Xcb::Reply<xcb_generic_error_t> error(
                xcb_request_check(c, xcb_input_xi_set_focus_checked(c, window, XCB_CURRENT_TIME, keyboard)));
            return !error;
        };
        if (!focus(coreWindow, quint16(world.connection.coreKeyboardId()))
            || !focus(secondWindow, secondMaster->masterKeyboard()))
            return ::testing::AssertionFailure() << "the windows took no focus";
        return ::testing::AssertionSuccess();
    }

    // The key presses the windows got since the last look, in the server's order.
    QList<WindowKey> windowKeys()
    {
        xcb_connection_t *c = windows.get();
        const Xcb::Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        QList<WindowKey> got;
        while (const Xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_queued_event(c)}) {
            if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
                continue;
            const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event.get());
            got.append({key->event, key->detail, (key->state & shiftMask) != 0});
        }
        return got;
    }
};

// A keyboard on a second master has a focus and modifiers of its own: what it typed in the hold goes
// in afterwards at that focus, in order, with a Shift held there across the end in force, and none
// of it at the core keyboard's focus. The listener takes the replay for the program's own keys.
TEST(X11KeyboardGrab, KeysOfASecondMasterAreTypedAgainThroughIt)
{
    TwoMasters masters;
    ASSERT_TRUE(masters.setUp());
    auto &[connection, ledger, source, grab, heard] = masters.world;
    int userPresses = 0;
    QObject::connect(&source, &InputEventSource::keyPressed, [&](const KeyEvent &event) {
        if (!event.isOwnEvent)
            ++userPresses;
    });

    ASSERT_TRUE(masters.hold.hold(grab, {}, masters.visit, [] { return false; }));
    ASSERT_TRUE(masters.hold.isHeld());
    // Shift goes down in the middle and is still down when the hold ends.
    ASSERT_TRUE(masters.typist->play({Typist::key(aKey, 0, 20), Typist::key(bKey, 40, 20),
                                      Typist::key(leftShift, 80, 0, Part::pressOnly), Typist::key(cKey, 100, 20),
                                      Typist::key(dKey, 140, 20)}));
    // Taken in while still held: the first batch goes in with the hold on, through a device it held.
    grab.catchUp();
    userPresses = 0;
    masters.hold.letGo(masters.visit);
    EXPECT_FALSE(grab.isHolding());

    const xcb_window_t second = masters.secondWindow;
    EXPECT_EQ(masters.windowKeys(), (QList<WindowKey>{{second, aKey + xKeycodeOffset, false},
                                                      {second, bKey + xKeycodeOffset, false},
                                                      {second, leftShift + xKeycodeOffset, false},
                                                      {second, cKey + xKeycodeOffset, true},
                                                      {second, dKey + xKeycodeOffset, true}}));
    connection.catchUp();
    EXPECT_EQ(userPresses, 0) << "the replay was taken for the user's typing";
    ASSERT_TRUE(masters.typist->play({Typist::key(leftShift, 0, 0, Part::releaseOnly)}));
}

// A modifier held on a second master's keyboard across the end stays down on that master until
// the user lets go of it: keys typed there after the hold come with it, and it goes up with the
// user's release (at once when that came before the replay was done).
TEST(X11KeyboardGrab, AModifierHeldOnASecondMasterStaysDownUntilTheUserLetsGo)
{
    TwoMasters masters;
    ASSERT_TRUE(masters.setUp());
    KeyboardGrab &grab = masters.world.grab;
    Typist &typist = *masters.typist;
    const quint16 master = masters.secondMaster->masterKeyboard();
    const xcb_window_t second = masters.secondWindow;
    const auto secondMasterState = [&] { return masters.secondMaster->keyboardState(); };

    ASSERT_TRUE(masters.hold.hold(grab, {}, masters.visit, [] { return false; }));
    ASSERT_TRUE(typist.play({Typist::key(leftShift, 0, 0, Part::pressOnly), Typist::key(cKey, 20, 20)}));
    grab.catchUp();
    masters.hold.letGo(masters.visit);
    ASSERT_TRUE(typist.play({Typist::key(eKey, 0, 20)}));
    EXPECT_EQ(masters.windowKeys(), (QList<WindowKey>{{second, leftShift + xKeycodeOffset, false},
                                                      {second, cKey + xKeycodeOffset, true},
                                                      {second, eKey + xKeycodeOffset, true}}))
        << "a key typed after the hold with Shift still held came without it";
    ASSERT_TRUE(typist.play({Typist::key(leftShift, 0, 0, Part::releaseOnly)}));
    EXPECT_TRUE(X11Test::waitFor([&] { return secondMasterState() == Typist::KeyboardState{{}, 0}; }, 2000))
        << "Shift stayed down on the second master after the user let go";
    ASSERT_TRUE(typist.play({Typist::key(eKey, 0, 20)}));
    EXPECT_EQ(masters.windowKeys(), (QList<WindowKey>{{second, eKey + xKeycodeOffset, false}}));

    // Let go of before the grab is told it stays down: up at once.
    ASSERT_EQ(grab.hold(), KeyboardGrab::Outcome::held);
    ASSERT_TRUE(typist.play({Typist::key(leftShift, 0, 0, Part::pressOnly)}));
    // Given back before the replay, as the hold does: a key sent to a device still grabbed goes
    // to the grab, not to the master.
    grab.release();
    grab.catchUp();
    ASSERT_TRUE(masters.poster.replayKeyOn(master, leftShift, true));
    ASSERT_TRUE(typist.play({Typist::key(leftShift, 0, 0, Part::releaseOnly)}));
    grab.catchUp();
    grab.keepDownWhileHeldOn(master, {leftShift});
    EXPECT_TRUE(X11Test::waitFor([&] { return secondMasterState() == Typist::KeyboardState{{}, 0}; }, 2000))
        << "a modifier the user had let go of stayed down on the second master";

    // Still held when the program quits: it goes up with the grab, not with the user's release.
    {
        X11KeyboardGrab quitting(masters.world.connection);
        ASSERT_EQ(quitting.hold(), KeyboardGrab::Outcome::held);
        ASSERT_TRUE(typist.play({Typist::key(leftShift, 0, 0, Part::pressOnly)}));
        quitting.release();
        quitting.catchUp();
        ASSERT_TRUE(masters.poster.replayKeyOn(master, leftShift, true));
        quitting.keepDownWhileHeldOn(master, {leftShift});
        ASSERT_EQ(secondMasterState()->modifiers & shiftMask, shiftMask);
    }
    EXPECT_TRUE(X11Test::waitFor([&] { return secondMasterState() == Typist::KeyboardState{{}, 0}; }, 2000))
        << "a carried modifier outlived the program";
    ASSERT_TRUE(typist.play({Typist::key(leftShift, 0, 0, Part::releaseOnly)}));
}

} // namespace
