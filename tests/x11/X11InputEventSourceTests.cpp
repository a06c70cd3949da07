#include "Matching/InputClock.h"
#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11InputEventSource.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Platform/X11/XcbHeaders.h"
#include "WindowManagerSuite.h"
#include "X11TestSupport.h"
#include "X11Typist.h"

#include <QLineEdit>
#include <QList>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Platform;

namespace {

// The listener with everything it reports, as the engine would see it.
class Listener {
public:
    Listener()
        : source(connection, ledger)
    {
        QObject::connect(&source, &InputEventSource::keyPressed, [this](const KeyEvent &event) { presses.append(event); });
        QObject::connect(&source, &InputEventSource::keyReleased, [this](const KeyEvent &event) { releases.append(event); });
        QObject::connect(&source, &InputEventSource::pointerPressed, [this](const PointerEvent &event) { pointers.append(event); });
    }

    // Presses of keys that are not modifiers.
    QList<KeyEvent> typingPresses() const
    {
        QList<KeyEvent> typing;
        for (const KeyEvent &event : presses) {
            if (!event.isModifierKey)
                typing.append(event);
        }
        return typing;
    }

    OwnEventLedger ledger;
    X11Connection connection;
    X11InputEventSource source;
    QList<KeyEvent> presses;
    QList<KeyEvent> releases;
    QList<PointerEvent> pointers;
};

// Two keyboards on the US layout, and the listener running: the display's own keyboard, typed on
// as a user types, and the core keyboard's XTest keyboard, which the program sends its keys through.
struct TwoKeyboards {
    bool isReady() { return us.isSet() && typist && listener.source.start(); }

    // Evdev 21 (the US Y, the German Z), pressed and released on one or the other.
    void typeKey(bool onTheDisplaysKeyboard)
    {
        if (onTheDisplaysKeyboard) {
            typist->play({X11Test::Typist::key(21, 0, 20)});
            return;
        }
        X11Connection &connection = listener.connection;
        for (const quint8 type : {quint8(XCB_KEY_PRESS), quint8(XCB_KEY_RELEASE)})
            xcb_test_fake_input(connection.get(), type, 21 + 8, XCB_CURRENT_TIME, connection.root(), 0, 0, 0);
        connection.flush();
    }

    // The layout of the display's keyboard alone.
    bool setLayoutOfTheDisplaysKeyboard(const char *layout)
    {
        return X11Test::run(QStringLiteral("setxkbmap"), {QStringLiteral("-device"), QString::number(typist->device()),
                                                          QStringLiteral("-layout"), QString::fromLatin1(layout)});
    }

    X11Test::LayoutGuard us{{QStringLiteral("-layout"), QStringLiteral("us")}};
    std::unique_ptr<X11Test::Typist> typist = X11Test::Typist::onCoreKeyboard();
    Listener listener;
};

TEST(X11InputEventSource, TypedKeysArriveWithTheirCharactersCodesAndTime)
{
    Listener listener;
    ASSERT_TRUE(listener.source.start());
    EXPECT_TRUE(listener.source.isRunning());
    const double before = InputClock::monotonicNow();

    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "20", "ab"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "shift+a", "ctrl+c", "BackSpace"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return listener.typingPresses().size() >= 5; }));
    X11Test::settle(100);

    const QList<KeyEvent> typing = listener.typingPresses();
    ASSERT_EQ(typing.size(), 5);
    struct Expected {
        const char *text;
        int virtualKeyCode;
        quint16 evdevCode;
        InputModifiers modifiers;
    };
    const Expected expected[] = {
        {"a", 0, 30, {}},
        {"b", 11, 48, {}},
        {"A", 0, 30, InputModifier::shift},
        {"\x03", 8, 46, InputModifier::control},  // what Control-C types; the engine never reads it
        {"\b", 51, 14, {}},
    };
    for (qsizetype i = 0; i < typing.size(); ++i) {
        EXPECT_EQ(typing[i].text, QString::fromLatin1(expected[i].text)) << i;
        EXPECT_EQ(typing[i].virtualKeyCode, expected[i].virtualKeyCode) << i;
        EXPECT_EQ(typing[i].evdevCode, expected[i].evdevCode) << i;
        EXPECT_EQ(typing[i].modifiers, expected[i].modifiers) << i;
        EXPECT_FALSE(typing[i].isOwnEvent) << i;  // xdotool shares our device, but not our ledger
        EXPECT_FALSE(typing[i].isAutoRepeat) << i;
        // Server time on the monotonic clock's base, in seconds.
        EXPECT_GE(typing[i].time, before - 0.05) << i;
        EXPECT_LE(typing[i].time, InputClock::monotonicNow() + 0.05) << i;
        if (i > 0) {
            EXPECT_GE(typing[i].time, typing[i - 1].time) << i;
        }
    }
    EXPECT_TRUE(typing[3].isShortcutChord());
    EXPECT_FALSE(typing[2].isShortcutChord());

    // The modifier presses came through as modifiers, typing nothing.
    qsizetype modifiers = 0;
    for (const KeyEvent &event : listener.presses) {
        if (event.isModifierKey) {
            ++modifiers;
            EXPECT_TRUE(event.text.isEmpty());
        }
    }
    EXPECT_EQ(modifiers, 2);
    // (xdotool releases its modifiers twice, so releases are not counted against presses.)
    EXPECT_GE(listener.releases.size(), listener.presses.size());
    for (const KeyEvent &release : listener.releases)
        EXPECT_TRUE(release.text.isEmpty());

    listener.source.stop();
    EXPECT_FALSE(listener.source.isRunning());
    listener.presses.clear();
    ASSERT_TRUE(X11Test::xdotool({"key", "a"}));
    X11Test::settle(200);
    EXPECT_TRUE(listener.presses.isEmpty());
}

TEST(X11InputEventSource, DeadKeysTypeNothingUntilTheirCharacterIsComposed)
{
    const X11Test::LayoutGuard layout({"-layout", "us", "-variant", "intl"});
    ASSERT_TRUE(layout.isSet());
    Listener listener;
    ASSERT_TRUE(listener.source.start());

    // On the international US layout the apostrophe key is a dead acute.
    ASSERT_TRUE(X11Test::xdotool({"key", "--delay", "30", "dead_acute", "e", "x"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return listener.typingPresses().size() >= 3; }));
    const QList<KeyEvent> typing = listener.typingPresses();
    ASSERT_EQ(typing.size(), 3);
    EXPECT_EQ(typing[0].text, QString());
    EXPECT_EQ(typing[0].virtualKeyCode, 39);
    EXPECT_EQ(typing[1].text, QStringLiteral("é"));
    EXPECT_EQ(typing[2].text, QStringLiteral("x"));
}

TEST(X11InputEventSource, AKeyTypesWhatTheLayoutAndModifiersOfTheMomentGiveIt)
{
    const X11Test::LayoutGuard us({"-layout", "us"});
    ASSERT_TRUE(us.isSet());
    Listener listener;
    ASSERT_TRUE(listener.source.start());

    // One key (evdev 21) typed again after each change of what it gives: Shift, Caps Lock, and a
    // new layout in which it is the German Z.
    ASSERT_TRUE(X11Test::xdotool({"key", "--delay", "30", "y", "shift+y", "y", "Caps_Lock", "y", "Caps_Lock"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return listener.typingPresses().size() >= 4; }));
    X11Test::settle(100);
    {
        const X11Test::LayoutGuard german({"-layout", "de"});
        ASSERT_TRUE(german.isSet());
        X11Test::settle(100);
        ASSERT_TRUE(X11Test::xdotool({"key", "z"}));
        ASSERT_TRUE(X11Test::waitFor([&] { return listener.typingPresses().size() >= 5; }));
    }

    const QList<KeyEvent> typing = listener.typingPresses();
    ASSERT_EQ(typing.size(), 5);
    const char *const expected[] = {"y", "Y", "y", "Y", "z"};
    for (qsizetype i = 0; i < typing.size(); ++i) {
        EXPECT_EQ(typing[i].evdevCode, 21) << i;
        EXPECT_EQ(typing[i].text, QString::fromLatin1(expected[i])) << i;
    }
}

TEST(X11InputEventSource, EachKeyboardTypesWithTheLayoutItHas)
{
    TwoKeyboards keyboards;
    ASSERT_TRUE(keyboards.isReady());
    const Listener &listener = keyboards.listener;
    // The core keyboard takes the keymap of the keyboard that typed last.
    const auto typed = [&](bool onTheDisplaysKeyboard) {
        const qsizetype before = listener.typingPresses().size();
        keyboards.typeKey(onTheDisplaysKeyboard);
        if (!X11Test::waitFor([&] { return listener.typingPresses().size() > before; }))
            return QStringLiteral("(nothing)");
        return listener.typingPresses().constLast().text;
    };

    // German on the display's keyboard alone: its Z there, the US Y through XTest, back and forth.
    ASSERT_TRUE(keyboards.setLayoutOfTheDisplaysKeyboard("de"));
    EXPECT_EQ(typed(true), QStringLiteral("z"));
    EXPECT_EQ(typed(false), QStringLiteral("y"));
    EXPECT_EQ(typed(true), QStringLiteral("z"));
    EXPECT_EQ(typed(false), QStringLiteral("y"));
    // The display's keyboard changed while the XTest keyboard typed last: the core keyboard does
    // not hear of it, and its next key has the new layout all the same.
    ASSERT_TRUE(keyboards.setLayoutOfTheDisplaysKeyboard("us"));
    EXPECT_EQ(typed(true), QStringLiteral("y"));
    EXPECT_EQ(typed(false), QStringLiteral("y"));
    // A layout set for every keyboard at once.
    {
        const X11Test::LayoutGuard german({"-layout", "de"});
        ASSERT_TRUE(german.isSet());
        EXPECT_EQ(typed(true), QStringLiteral("z"));
        EXPECT_EQ(typed(false), QStringLiteral("z"));
    }
}

// Qt's own windows, with the listener running: it keeps Qt from loading a keymap again when keys
// switch between keyboards whose keymaps are alike, never when they differ.
using QtWindowsBesideTheListener = WindowManagerSuite<>;

TEST_F(QtWindowsBesideTheListener, TypeWithTheLayoutOfTheKeyboardThatTyped)
{
    TwoKeyboards keyboards;
    ASSERT_TRUE(keyboards.isReady());
    QLineEdit field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field, generousWaitMs));

    const auto type = [&](bool onTheDisplaysKeyboard) {
        const qsizetype before = field.text().size();
        keyboards.typeKey(onTheDisplaysKeyboard);
        return X11Test::waitFor([&] { return field.text().size() > before; });
    };
    // Alike first, then with the German Z on the display's keyboard.
    for (const bool onTheDisplaysKeyboard : {true, false, true, false})
        ASSERT_TRUE(type(onTheDisplaysKeyboard));
    ASSERT_TRUE(keyboards.setLayoutOfTheDisplaysKeyboard("de"));
    for (const bool onTheDisplaysKeyboard : {true, false, true, false, true})
        ASSERT_TRUE(type(onTheDisplaysKeyboard));
    EXPECT_EQ(field.text(), QStringLiteral("yyyyzyzyz"));
}

TEST(X11InputEventSource, TheLedgerMarksOurOwnKeysAndOnlyThose)
{
    Listener listener;
    ASSERT_TRUE(listener.source.start());
    X11KeyPoster poster(listener.ledger);

    // The injector posts from its own thread; xdotool types through the same XTest device between.
    std::thread injector([&] {
        EXPECT_TRUE(poster.postKey(0, true));
        EXPECT_TRUE(poster.postKey(0, false));
    });
    injector.join();
    ASSERT_TRUE(X11Test::xdotool({"key", "b"}));
    std::thread second([&] {
        EXPECT_TRUE(poster.postKey(8, true));
        EXPECT_TRUE(poster.postKey(8, false));
    });
    second.join();

    ASSERT_TRUE(X11Test::waitFor([&] { return listener.presses.size() >= 3 && listener.releases.size() >= 3; }));
    X11Test::settle(100);
    ASSERT_EQ(listener.presses.size(), 3);
    EXPECT_EQ(listener.presses[0].virtualKeyCode, 0);
    EXPECT_TRUE(listener.presses[0].isOwnEvent);
    EXPECT_TRUE(listener.presses[0].text.isEmpty());  // our own keys type nothing into the buffer
    EXPECT_EQ(listener.presses[1].virtualKeyCode, 11);
    EXPECT_FALSE(listener.presses[1].isOwnEvent);
    EXPECT_EQ(listener.presses[1].text, QStringLiteral("b"));
    EXPECT_EQ(listener.presses[2].virtualKeyCode, 8);
    EXPECT_TRUE(listener.presses[2].isOwnEvent);
    for (const KeyEvent &release : listener.releases)
        EXPECT_EQ(release.isOwnEvent, release.virtualKeyCode != 11) << release.virtualKeyCode;
    EXPECT_TRUE(listener.ledger.isEmpty());
}

TEST(X11InputEventSource, AKeyHeldPastTheRepeatDelayIsReportedAsRepeating)
{
    Listener listener;
    ASSERT_TRUE(listener.source.start());
    ASSERT_TRUE(X11Test::xdotool({"keydown", "a"}));
    // The server's default delay is 660 ms.
    ASSERT_TRUE(X11Test::waitFor([&] { return listener.typingPresses().size() >= 2; }, 3000));
    ASSERT_TRUE(X11Test::xdotool({"keyup", "a"}));
    X11Test::settle(150);
    const qsizetype afterRelease = listener.typingPresses().size();
    X11Test::settle(300);
    EXPECT_EQ(listener.typingPresses().size(), afterRelease);  // the release ends the repeat

    const QList<KeyEvent> typing = listener.typingPresses();
    EXPECT_FALSE(typing[0].isAutoRepeat);
    EXPECT_EQ(typing[0].text, QStringLiteral("a"));
    EXPECT_TRUE(typing[1].isAutoRepeat);
    EXPECT_TRUE(typing[1].text.isEmpty());
    EXPECT_EQ(typing[1].virtualKeyCode, 0);
    EXPECT_GE(typing[1].time - typing[0].time, 0.5);

    // A quick press and release never repeats; nor does a held modifier.
    listener.presses.clear();
    ASSERT_TRUE(X11Test::xdotool({"key", "b"}));
    ASSERT_TRUE(X11Test::xdotool({"keydown", "shift"}));
    X11Test::settle(900);
    ASSERT_TRUE(X11Test::xdotool({"keyup", "shift"}));
    X11Test::settle(100);
    for (const KeyEvent &event : listener.presses)
        EXPECT_FALSE(event.isAutoRepeat) << event.virtualKeyCode;

    // A key held soon after another one repeats its own delay after its own press.
    listener.presses.clear();
    ASSERT_TRUE(X11Test::xdotool({"key", "d"}));
    X11Test::settle(400);
    ASSERT_TRUE(X11Test::xdotool({"keydown", "c"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return listener.typingPresses().size() >= 3; }, 3000));
    ASSERT_TRUE(X11Test::xdotool({"keyup", "c"}));
    const QList<KeyEvent> held = listener.typingPresses();
    EXPECT_FALSE(held[1].isAutoRepeat);
    EXPECT_EQ(held[1].text, QStringLiteral("c"));
    EXPECT_TRUE(held[2].isAutoRepeat);
    EXPECT_GE(held[2].time - held[1].time, 0.5);
}

TEST(X11InputEventSource, RepeatsMadeWhileTheListenerWasHeldUpAreReportedBeforeTheRelease)
{
    // The thread does not read its events while the key is down: it hears the press and the
    // release together, after the server has long been repeating the key into the window.
    Listener listener;
    ASSERT_TRUE(listener.source.start());
    X11Connection &connection = listener.connection;
    const auto sendA = [&](quint8 type) {
        xcb_test_fake_input(connection.get(), type, 38, XCB_CURRENT_TIME, connection.root(), 0, 0, 0);
        connection.flush();
    };
    sendA(XCB_KEY_PRESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    sendA(XCB_KEY_RELEASE);
    ASSERT_TRUE(X11Test::waitFor([&] { return !listener.releases.isEmpty(); }, 3000));
    X11Test::settle(100);

    const QList<KeyEvent> typing = listener.typingPresses();
    ASSERT_GE(typing.size(), 2);
    EXPECT_FALSE(typing[0].isAutoRepeat);
    const quint32 pressedAt = typing[0].serverTime;
    const quint32 heldMs = listener.releases.last().serverTime - pressedAt;
    // The server stamps each key when it handles it: on a busy machine the press can be handled
    // late and the hold it saw comes out a little under the second slept. Past the first repeat is
    // all the rest needs.
    ASSERT_GT(heldMs, 660u);
    // The server's default repeat: the first 660 ms after the press, then one every 40 ms.
    EXPECT_EQ(typing.size() - 1, qsizetype(1 + (heldMs - 660) / 40));
    EXPECT_EQ(typing[1].serverTime - pressedAt, 660u);
    for (qsizetype i = 1; i < typing.size(); ++i) {
        EXPECT_TRUE(typing[i].isAutoRepeat) << i;
        EXPECT_LE(typing[i].serverTime - pressedAt, heldMs) << i;
        EXPECT_GT(typing[i].time, typing[i - 1].time) << i;
    }
}

TEST(X11InputEventSource, ClicksAndTouchesButNotScrolling)
{
    Listener listener;
    ASSERT_TRUE(listener.source.start());
    ASSERT_TRUE(X11Test::xdotool({"click", "4"}));
    ASSERT_TRUE(X11Test::xdotool({"click", "5"}));
    ASSERT_TRUE(X11Test::xdotool({"click", "1"}));
    ASSERT_TRUE(X11Test::xdotool({"click", "3"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return listener.pointers.size() >= 2; }));
    X11Test::settle(100);
    ASSERT_EQ(listener.pointers.size(), 2);
    EXPECT_EQ(listener.pointers[0].button, 1);
    EXPECT_EQ(listener.pointers[1].button, 3);
    EXPECT_EQ(listener.pointers[0].kind, PointerEvent::Kind::buttonPress);
    EXPECT_NEAR(listener.pointers[1].time, InputClock::monotonicNow(), 2.0);
}

} // namespace
