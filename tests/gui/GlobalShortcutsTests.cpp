#include "Expansion/GlobalShortcuts.h"
#include "Expansion/HotkeyFormatter.h"
#include "Localization/LocalizationManager.h"
#include "Localization/QtTranslations.h"
#include "LogWatch.h"
#include "Platform/Fake/FakeHotKeyService.h"
#include "Platform/Fake/FakeKeyboardLayoutService.h"
#include "Store/Store.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Platform::FakeHotKeyService;
using Action = GlobalShortcuts::Action;
using Chord = FakeHotKeyService::Chord;

namespace {

constexpr quint32 command = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 option = 0x800;
constexpr quint32 control = 0x1000;

// The keys of a US layout the tests name.
void describeUSLayout(Platform::FakeKeyboardLayoutService &layout)
{
    layout.setKeyName(0, QStringLiteral("a"));
    layout.setKeyName(1, QStringLiteral("s"));
    layout.setKeyName(12, QStringLiteral("q"));
    layout.setKeyName(35, QStringLiteral("p"));
    layout.setKeyName(44, QStringLiteral("/"));
}

class GlobalShortcutsTest : public ::testing::Test
{
protected:
    GlobalShortcutsTest()
        : defaults(QStringLiteral("ortix.test"), dir.path())
        , store(dir.filePath(QStringLiteral("store.json")), defaults)
    {
        describeUSLayout(layout);
    }

    void changeSettings(const std::function<void(AppSettings &)> &change)
    {
        AppSettings settings = store.settings();
        change(settings);
        store.setSettings(settings);
    }

    // Waits out the settings debounce (and a margin).
    static void settle() { QTest::qWait(450); }

    QTemporaryDir dir;
    UserDefaults defaults;
    Store store;
    FakeHotKeyService hotKeys;
    Platform::FakeKeyboardLayoutService layout;
};

TEST_F(GlobalShortcutsTest, DefaultSettingsRegisterTheThreeKeysAndLogThem)
{
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    LogWatch log;
    shortcuts.registerAll();

    EXPECT_EQ(hotKeys.registeredKeys(), (QMap<quint32, Chord>{{1, {44, command}},
                                                              {2, {1, control | option | command}},
                                                              {3, {35, control | option | command}}}));
    EXPECT_EQ(shortcuts.registeredActions(), (QList<Action>{Action::search, Action::quickAdd, Action::pause}));
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("shortcut search registered (Super+/)"),
                                        QStringLiteral("shortcut quickAdd registered (Ctrl+Alt+Super+S)"),
                                        QStringLiteral("shortcut pause registered (Ctrl+Alt+Super+P)")}));
}

TEST_F(GlobalShortcutsTest, FirstRegistrationFollowsConstructionAfterTheDebounce)
{
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    EXPECT_TRUE(hotKeys.registrationAttempts().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return hotKeys.registeredKeys().size() == 3; }, 2000));
    settle();
    EXPECT_EQ(hotKeys.registrationAttempts().size(), 3);
}

// A registration made at once replaces the pending one: the keys are not dropped and taken again
// later, which would leave a moment in which a hot key goes to the window in front.
TEST_F(GlobalShortcutsTest, RegisteringAtOnceCancelsTheFirstRegistration)
{
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    shortcuts.registerAll();
    ASSERT_EQ(hotKeys.registrationAttempts().size(), 3);
    settle();
    EXPECT_EQ(hotKeys.registrationAttempts().size(), 3);
}

TEST_F(GlobalShortcutsTest, SearchKeyFollowsTheInlineSearchSwitch)
{
    changeSettings([](AppSettings &s) { s.inlineSearchEnabled = false; });
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    shortcuts.registerAll();
    EXPECT_EQ(hotKeys.registeredKeys().keys(), (QList<quint32>{2, 3}));

    changeSettings([](AppSettings &s) { s.inlineSearchEnabled = true; });
    EXPECT_FALSE(hotKeys.registeredKeys().contains(1));
    settle();
    EXPECT_EQ(hotKeys.registeredKeys().value(1), (Chord{44, command}));

    changeSettings([](AppSettings &s) { s.inlineSearchEnabled = false; });
    settle();
    EXPECT_EQ(hotKeys.registeredKeys().keys(), (QList<quint32>{2, 3}));
}

TEST_F(GlobalShortcutsTest, QuickChangesRegisterOnceWithTheLastValueAndOtherSettingsNever)
{
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    settle();
    const qsizetype before = hotKeys.registrationAttempts().size();

    changeSettings([](AppSettings &s) { s.pauseKeyCode = 12; });
    changeSettings([](AppSettings &s) { s.pauseKeyCode = 0; });
    settle();
    EXPECT_EQ(hotKeys.registrationAttempts().size(), before + 3);
    EXPECT_EQ(hotKeys.registeredKeys().value(3), (Chord{0, control | option | command}));

    changeSettings([](AppSettings &s) {
        s.playSoundOnExpand = !s.playSoundOnExpand;
        s.prefix = QStringLiteral(";");
    });
    settle();
    EXPECT_EQ(hotKeys.registrationAttempts().size(), before + 3);
}

TEST_F(GlobalShortcutsTest, UnsetKeysAreSkippedSilentlyAndDroppedOnReRegistration)
{
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    shortcuts.registerAll();
    changeSettings([](AppSettings &s) {
        s.quickAddKeyCode = 0;
        s.quickAddModifiers = 0;
    });
    LogWatch log;
    shortcuts.registerAll();
    EXPECT_EQ(hotKeys.registeredKeys().keys(), (QList<quint32>{1, 3}));
    EXPECT_EQ(shortcuts.registeredActions(), (QList<Action>{Action::search, Action::pause}));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("quickAdd"))) << line.toStdString();
}

TEST_F(GlobalShortcutsTest, AKeyTakenElsewhereIsLoggedAndTheOthersStillRegister)
{
    hotKeys.setTaken({1, control | option | command});
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    LogWatch log;
    shortcuts.registerAll();
    EXPECT_EQ(hotKeys.registeredKeys().keys(), (QList<quint32>{1, 3}));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("shortcut quickAdd FAILED to register (status 10) — another app may already own it")));
}

TEST_F(GlobalShortcutsTest, KeysThatWouldTakeTypingFromEveryApplicationAreNotRegistered)
{
    const struct {
        quint32 keyCode;
        quint32 modifiers;
        bool registers;
        const char *shown;
    } cases[] = {
        {0, shift, false, "Shift+A"},       // Shift-A would take the capital A
        {12, 0, false, "Q"},
        {49, 0, false, "Space"},
        {96, 0, true, "F5"},                // function keys type nothing
        {122, shift, true, "Shift+F1"},
        {0, control, true, "Ctrl+A"},
        {0, option | shift, true, "Alt+Shift+A"},
        {0, command, true, "Super+A"},
    };
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    for (const auto &c : cases) {
        changeSettings([&](AppSettings &s) {
            s.pauseKeyCode = c.keyCode;
            s.pauseModifiers = c.modifiers;
        });
        LogWatch log;
        shortcuts.registerAll();
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(hotKeys.registeredKeys().contains(3), c.registers) << c.shown;
        const QString expected = c.registers
            ? QStringLiteral("shortcut pause registered (") + shown + u')'
            : QStringLiteral("shortcut pause not registered (") + shown
                + QStringLiteral(") — without Ctrl, Alt or Super it would take that key from every application");
        EXPECT_TRUE(log.lines().contains(expected)) << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(GlobalShortcutsTest, PressesReachTheOwnerFromTheEventLoop)
{
    GlobalShortcuts shortcuts(store, hotKeys, layout);
    QSignalSpy pressed(&shortcuts, &GlobalShortcuts::actionPressed);
    shortcuts.registerAll();

    ASSERT_TRUE(hotKeys.press(Chord{1, control | option | command}, 777));
    EXPECT_EQ(pressed.count(), 0);
    ASSERT_TRUE(pressed.wait(1000));
    EXPECT_EQ(pressed.first().at(0).value<Action>(), Action::quickAdd);
    EXPECT_EQ(pressed.first().at(1).toUInt(), 777u);

    pressed.clear();
    Q_EMIT hotKeys.hotKeyPressed(0, 1);
    Q_EMIT hotKeys.hotKeyPressed(4, 1);
    QTest::qWait(50);
    EXPECT_EQ(pressed.count(), 0);
    ASSERT_TRUE(hotKeys.press(3));
    ASSERT_TRUE(pressed.wait(1000));
    EXPECT_EQ(pressed.first().at(0).value<Action>(), Action::pause);
}

// The default chords leave typing alone and take none of the chords the common desktops bind in
// their own default set-up (GNOME 43, KDE Plasma 5.27, Xfce 4.18), the neighbours of ours among
// them: a default that one of them holds would fail to register on every such desktop.
TEST(DefaultHotKeys, NeedAModifierAndLeaveTheDesktopsTheirOwnChords)
{
    const AppSettings defaults;
    const struct {
        quint32 keyCode;
        quint32 modifiers;
        const char *text;
    } ours[] = {
        {defaults.inlineSearchKeyCode, defaults.inlineSearchModifiers, "Super+/"},
        {defaults.quickAddKeyCode, defaults.quickAddModifiers, "Ctrl+Alt+Super+S"},
        {defaults.pauseKeyCode, defaults.pauseModifiers, "Ctrl+Alt+Super+P"},
    };
    const struct {
        quint32 keyCode;
        quint32 modifiers;
        const char *desktop;
    } taken[] = {
        {1, command, "GNOME: quick settings"},
        {1, option | command, "GNOME, Xfce: screen reader"},
        {35, command, "GNOME, KDE, Xfce: displays"},
        {37, command, "GNOME, KDE: lock the screen"},
        {37, control | option, "Xfce: lock the screen"},
        {9, command, "GNOME: notifications; KDE: clipboard"},
        {0, command, "GNOME: applications"},
        {49, command, "GNOME: next input source"},
        {49, option, "KDE: run command"},
        {17, control | option, "Xfce: terminal"},
        {14, command, "Xfce: file manager"},
        {15, command, "Xfce: run"},
        {117, control | option, "GNOME, KDE, Xfce: log out"},
        {53, control | option, "KDE, Xfce: kill a window"},
    };
    Platform::FakeKeyboardLayoutService layout;
    describeUSLayout(layout);
    for (const auto &hotKey : ours) {
        EXPECT_EQ(HotkeyFormatter::description(hotKey.keyCode, hotKey.modifiers, layout), QString::fromUtf8(hotKey.text));
        EXPECT_FALSE(GlobalShortcuts::takesTypingKey(hotKey.keyCode, hotKey.modifiers)) << hotKey.text;
        for (const auto &chord : taken)
            EXPECT_FALSE(hotKey.keyCode == chord.keyCode && hotKey.modifiers == chord.modifiers)
                << hotKey.text << " is " << chord.desktop;
    }
}

TEST(HotkeyFormatter, DescriptionNamesTheModifiersAsLinuxDoesInAFixedOrderThenTheKey)
{
    Platform::FakeKeyboardLayoutService layout;
    describeUSLayout(layout);
    const struct {
        quint32 keyCode;
        quint32 modifiers;
        const char *text;
    } cases[] = {
        {0, 0, "—"},
        {49, control | command, "Ctrl+Super+Space"},
        {49, control | option, "Ctrl+Alt+Space"},
        {122, shift, "Shift+F1"},
        {1, command | option | control, "Ctrl+Alt+Super+S"},
        {44, command, "Super+/"},
        {0, shift, "Shift+A"},                     // key code 0 with a mask is the A key
        {0, command | shift | option | control, "Ctrl+Alt+Shift+Super+A"},
        {1, command | 0x1 | 0x400, "Super+S"},      // bits beyond the four modifiers are ignored
        {200, 0, "key200"},
        {36, 0, "Return"}, {48, 0, "Tab"}, {51, 0, "Backspace"}, {53, 0, "Esc"},
        {123, 0, "Left"}, {124, 0, "Right"}, {126, 0, "Up"}, {125, 0, "Down"},
        {111, 0, "F12"}, {109, 0, "F10"},
        {65536 + 1, 0, "key65537"},                 // no such key position, whatever the layout says
    };
    layout.setKeyName(1, QStringLiteral("s"));
    for (const auto &c : cases) {
        EXPECT_EQ(HotkeyFormatter::description(c.keyCode, c.modifiers, layout), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(HotkeyFormatter::description(c.keyCode, c.modifiers, layout, QKeySequence::PortableText),
                  QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(HotkeyFormatter, KeyNamesComeFromTheLayoutUpperCasedAfterQtsNamedKeys)
{
    Platform::FakeKeyboardLayoutService german;
    german.setKeyName(27, QStringLiteral("ß"));
    german.setKeyName(6, QStringLiteral("y"));   // the German layout swaps Y and Z
    german.setKeyName(10, QStringLiteral("^"));  // a dead key shows its accent
    german.setKeyName(41, QStringLiteral("ö"));
    german.setKeyName(36, QStringLiteral("\r"));
    EXPECT_EQ(HotkeyFormatter::keyName(27, german), QStringLiteral("SS"));
    EXPECT_EQ(HotkeyFormatter::keyName(6, german), QStringLiteral("Y"));
    EXPECT_EQ(HotkeyFormatter::keyName(10, german), QStringLiteral("^"));
    EXPECT_EQ(HotkeyFormatter::keyName(41, german), QStringLiteral("Ö"));
    EXPECT_EQ(HotkeyFormatter::keyName(36, german), QStringLiteral("Return"));
    EXPECT_EQ(HotkeyFormatter::keyName(7, german), QStringLiteral("key7"));
}

// Hot keys and the program's own shortcuts read alike, in the interface language once Qt's
// translations are loaded; the log keeps the untranslated words.
TEST(HotkeyFormatter, HotKeysAndShortcutsShareOneWritingThatFollowsQtsTranslations)
{
    Platform::FakeKeyboardLayoutService layout;
    describeUSLayout(layout);
    layout.setKeyName(1, QStringLiteral("s"));
    EXPECT_EQ(HotkeyFormatter::keySequenceText(QKeySequence(Qt::META | Qt::CTRL | Qt::ALT | Qt::Key_S)),
              HotkeyFormatter::description(1, control | option | command, layout));
    EXPECT_EQ(HotkeyFormatter::keySequenceText(QKeySequence(Qt::CTRL | Qt::Key_Comma)), QStringLiteral("Ctrl+,"));
    EXPECT_EQ(HotkeyFormatter::keySequenceText(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_O)),
              QStringLiteral("Ctrl+K, Ctrl+O"));
    EXPECT_EQ(HotkeyFormatter::keySequenceText(QKeySequence()), QString());
    EXPECT_EQ(HotkeyFormatter::chord(control | shift, QStringLiteral("X")), QStringLiteral("Ctrl+Shift+X"));

    QTemporaryDir root;
    const UserDefaults defaults(QString(), root.path());
    LocalizationManager loc(defaults);
    const QtTranslations qtTexts(loc);
    loc.setLanguage(AppLanguage::de);
    EXPECT_EQ(HotkeyFormatter::description(1, control | option | command, layout), QStringLiteral("Strg+Alt+Super+S"));
    EXPECT_EQ(HotkeyFormatter::description(49, control | shift, layout), QStringLiteral("Strg+Umschalt+Leertaste"));
    EXPECT_EQ(HotkeyFormatter::keySequenceText(QKeySequence(Qt::CTRL | Qt::Key_Q)), QStringLiteral("Strg+Q"));
    EXPECT_EQ(HotkeyFormatter::description(49, control | shift, layout, QKeySequence::PortableText),
              QStringLiteral("Ctrl+Shift+Space"));
    loc.setLanguage(AppLanguage::en);
}

TEST(HotkeyFormatter, ModifierMaskMapsSuperToCommandAndAltToOption)
{
    const struct {
        Qt::KeyboardModifiers modifiers;
        quint32 mask;
    } cases[] = {
        {Qt::MetaModifier | Qt::ShiftModifier, 0x300},
        {Qt::AltModifier, 0x800},
        {Qt::ControlModifier, 0x1000},
        {Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 0x1900},
        {Qt::KeypadModifier | Qt::GroupSwitchModifier, 0},
        {Qt::NoModifier, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HotkeyFormatter::modifierMask(c.modifiers), c.mask) << c.modifiers.toInt();
}

} // namespace
