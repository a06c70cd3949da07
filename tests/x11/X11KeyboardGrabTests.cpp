#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11InputEventSource.h"
#include "Platform/X11/X11KeyboardGrab.h"
#include "X11TestSupport.h"
#include "X11Typist.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

constexpr quint16 aKey = 30;

// Held, another keyboard's keys come to the grab in order and not to the listener; the shared
// XTest device stays free, so xdotool (and the program's own keys) still reach the raw listener.
TEST(X11KeyboardGrab, HoldsEveryKeyboardButTheSharedXTestOne)
{
    X11Connection connection;
    OwnEventLedger ledger;
    X11InputEventSource source(connection, ledger);
    X11KeyboardGrab grab(connection);
    source.setKeyboardGrab(&grab);
    ASSERT_TRUE(source.start());
    QList<quint16> heard;
    QObject::connect(&source, &InputEventSource::keyPressed, [&](const KeyEvent &event) { heard.append(event.evdevCode); });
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

    // Given back, the keyboard types for itself again.
    grab.release();
    EXPECT_FALSE(grab.isHolding());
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
    quint16 device = 0;
    const Xcb::Reply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    ASSERT_TRUE(devices);
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        const QByteArray name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && name.startsWith("Typist"))
            device = it.data->deviceid;
    }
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

} // namespace
