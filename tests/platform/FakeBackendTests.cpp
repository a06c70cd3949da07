#include "Platform/Fake/FakeBackend.h"
#include "Keys/VirtualKeyTable.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

TEST(FakeBackend, EventSourceEmitsInjectedEventsAndReportsRunning)
{
    FakeBackend backend;
    FakeInputEventSource &source = backend.eventSource();
    QSignalSpy presses(&source, &InputEventSource::keyPressed);
    QSignalSpy releases(&source, &InputEventSource::keyReleased);
    QSignalSpy pointers(&source, &InputEventSource::pointerPressed);
    QSignalSpy running(&source, &InputEventSource::runningChanged);

    EXPECT_TRUE(source.start());
    EXPECT_TRUE(source.start());
    EXPECT_EQ(running.count(), 1);

    KeyEvent a;
    a.virtualKeyCode = 0;
    a.evdevCode = 30;
    a.text = QStringLiteral("a");
    source.typeKey(a);
    source.pressPointer(PointerEvent{1.5, 1500, PointerEvent::Kind::buttonPress, 1});

    ASSERT_EQ(presses.count(), 1);
    EXPECT_EQ(presses.at(0).at(0).value<KeyEvent>(), a);
    ASSERT_EQ(releases.count(), 1);
    EXPECT_TRUE(releases.at(0).at(0).value<KeyEvent>().text.isEmpty());
    ASSERT_EQ(pointers.count(), 1);
    EXPECT_EQ(pointers.at(0).at(0).value<PointerEvent>().button, 1);

    source.stop();
    source.setStartRefused(true);
    EXPECT_FALSE(source.start());
    EXPECT_FALSE(source.isRunning());
}

TEST(FakeBackend, KeyPosterRecordsKeysAndTheirThread)
{
    FakeBackend backend;
    FakeKeyPoster &poster = backend.keyPoster();
    poster.setRefusedKeys({200});
    std::thread::id injectorThread;
    std::thread injector([&] {
        injectorThread = std::this_thread::get_id();
        EXPECT_TRUE(poster.waitForModifiersReleased(500ms));
        EXPECT_TRUE(poster.postKey(VirtualKeyTable::control, true));
        EXPECT_TRUE(poster.postKey(9, true));
        EXPECT_TRUE(poster.postKey(9, false));
        EXPECT_TRUE(poster.postKey(VirtualKeyTable::control, false));
        EXPECT_FALSE(poster.postKey(200, true));
    });
    injector.join();

    const QList<FakeKeyPoster::PostedKey> keys = poster.postedKeys();
    ASSERT_EQ(keys.size(), 4);
    const QList<std::pair<quint16, bool>> expected{{59, true}, {9, true}, {9, false}, {59, false}};
    for (qsizetype i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].virtualKeyCode, expected[i].first);
        EXPECT_EQ(keys[i].down, expected[i].second);
        EXPECT_EQ(keys[i].thread, injectorThread);
        if (i > 0) {
            EXPECT_GE(keys[i].at, keys[i - 1].at);
        }
    }
    EXPECT_EQ(poster.modifierWaits(), 1);

    poster.setModifiersHeldFor(50ms);
    EXPECT_FALSE(poster.waitForModifiersReleased(10ms));
    EXPECT_TRUE(poster.waitForModifiersReleased(100ms));
}

TEST(FakeBackend, ClipboardKeepsFormatsAndRecordsWrites)
{
    FakeBackend backend;
    FakeClipboardService &clipboard = backend.clipboard();
    QSignalSpy changes(&clipboard, &ClipboardService::changed);
    EXPECT_FALSE(clipboard.text());

    const ClipboardSnapshot users{{{QStringLiteral("text/plain"), "mine"}, {QStringLiteral("image/png"), "\x89PNG"}}};
    clipboard.setForeignContents(users);
    EXPECT_EQ(clipboard.text(), QStringLiteral("mine"));
    EXPECT_FALSE(clipboard.ownsClipboard());

    const ClipboardSnapshot saved = clipboard.snapshot();
    clipboard.writeTransientText(QStringLiteral("expansion"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("expansion"));
    EXPECT_TRUE(clipboard.ownsClipboard());
    EXPECT_TRUE(clipboard.snapshot().isSecret());
    clipboard.restore(saved);
    EXPECT_EQ(clipboard.snapshot(), users);

    EXPECT_EQ(clipboard.changeCount(), 3u);
    EXPECT_EQ(changes.count(), 3);
    const QList<FakeClipboardService::Write> writes = clipboard.writes();
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].kind, FakeClipboardService::Write::Kind::transientText);
    EXPECT_EQ(writes[1].kind, FakeClipboardService::Write::Kind::restore);
    EXPECT_EQ(writes[1].contents, users);

    clipboard.restore({});
    EXPECT_FALSE(clipboard.text());
}

TEST(FakeBackend, FrontApplicationSignalsSwitchesAndRecordsActivations)
{
    FakeBackend backend;
    FakeFrontApplicationService &front = backend.frontApplication();
    QSignalSpy switches(&front, &FrontApplicationService::frontApplicationChanged);
    const FrontApplication editor{QStringLiteral("Gedit"), 100, 0x400001};
    const FrontApplication terminal{QStringLiteral("XTerm"), 200, 0x600001};

    front.setFrontApplication(editor);
    front.setFrontApplication(FrontApplication{QStringLiteral("Gedit"), 100, 0x400002});  // same app
    EXPECT_EQ(switches.count(), 1);
    front.setFrontApplication(terminal);
    EXPECT_EQ(switches.count(), 2);

    EXPECT_TRUE(front.activate(editor, 1234));
    EXPECT_EQ(front.frontApplication(), editor);
    ASSERT_EQ(front.activations().size(), 1);
    EXPECT_EQ(front.activations().at(0).serverTime, 1234u);
    EXPECT_EQ(switches.count(), 3);
}

TEST(FakeBackend, HotKeysRegisterRefuseAndFire)
{
    FakeBackend backend;
    FakeHotKeyService &hotKeys = backend.hotKeys();
    QSignalSpy fired(&hotKeys, &HotKeyService::hotKeyPressed);
    hotKeys.setTaken({35, HotKeyMask::command | HotKeyMask::control});

    EXPECT_EQ(hotKeys.registerHotKey(1, 44, HotKeyMask::command), HotKeyService::registered);
    EXPECT_EQ(hotKeys.registerHotKey(3, 35, HotKeyMask::command | HotKeyMask::control), 10);
    EXPECT_EQ(hotKeys.registeredKeys().size(), 1);
    EXPECT_EQ(hotKeys.registrationAttempts().size(), 2);

    EXPECT_TRUE(hotKeys.press({44, HotKeyMask::command}, 77));
    EXPECT_FALSE(hotKeys.press(3));
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(fired.at(0).at(1).toUInt(), 77u);

    hotKeys.unregisterAll();
    EXPECT_FALSE(hotKeys.press(1));
}

TEST(FakeBackend, KeyboardLayoutAnswersWhatTheTestDescribes)
{
    FakeBackend backend;
    FakeKeyboardLayoutService &layout = backend.keyboardLayout();
    EXPECT_EQ(layout.layoutID(), QStringLiteral("us"));
    layout.setLayoutID(QStringLiteral("de(nodeadkeys)"));
    layout.setTypedText(16, {}, QStringLiteral("z"));
    layout.setTypedText(16, KeyStroke::Modifiers::shift, QStringLiteral("Z"));
    layout.setTypedText(20, KeyStroke::Modifiers::option, QStringLiteral("³"));
    layout.setKeyName(50, QStringLiteral("^"));

    EXPECT_EQ(layout.layoutID(), QStringLiteral("de(nodeadkeys)"));
    EXPECT_EQ(layout.keyName(16), QStringLiteral("z"));
    EXPECT_EQ(layout.keyName(50), QStringLiteral("^"));
    EXPECT_EQ(layout.typedText(16, KeyStroke::Modifiers::shift | KeyStroke::Modifiers::command), QStringLiteral("Z"));
    EXPECT_EQ(layout.typedText(20, KeyStroke::Modifiers::option), QStringLiteral("³"));
    EXPECT_FALSE(layout.typedText(20, {}));
    EXPECT_FALSE(layout.keyName(122));
}

} // namespace
