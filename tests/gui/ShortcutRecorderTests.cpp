#include "SettingsFixture.h"

#include "Keys/VirtualKeyTable.h"
#include "Settings/ShortcutRecorderView.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// A key press as the X11 platform delivers it: the key's X keycode as the native scan code.
void press(QWidget *target, quint16 virtualKeyCode, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, *VirtualKeyTable::xKeycode(virtualKeyCode), 0, 0);
    QApplication::sendEvent(target, &event);
}

class ShortcutRecorderTest : public SettingsFixture
{
protected:
    ShortcutRecorderView *recorder(const char *name) { return find<ShortcutRecorderView>(QString::fromLatin1(name)); }
};

TEST_F(ShortcutRecorderTest, JudgesChordsAsTheHotKeysRegisterThem)
{
    using Verdict = ShortcutRecorderView::Verdict;
    const struct {
        quint32 keyCode;
        quint32 modifiers;
        Verdict verdict;
    } cases[] = {
        {0, 0, Verdict::keepWaiting},          // A alone
        {0, 0x200, Verdict::refused},          // Shift-A types a capital
        {49, 0x200, Verdict::refused},         // Shift-Space
        {0, 0x1000, Verdict::accepted},        // Control-A
        {1, 0x1900, Verdict::accepted},        // Control-Option-Command-S
        {40, 0x800, Verdict::accepted},        // Option-K
        {96, 0x200, Verdict::accepted},        // Shift-F5: function keys type nothing
        {96, 0, Verdict::keepWaiting},         // F5 alone still needs a modifier
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortcutRecorderView::judge(c.keyCode, c.modifiers), c.verdict) << c.keyCode << " " << c.modifiers;
}

TEST_F(ShortcutRecorderTest, RecordsAChordWithOneWholeSettingsWrite)
{
    open(SettingsTab::shortcuts);
    ShortcutRecorderView *quickAdd = recorder("settings.quickAdd.shortcut");
    ASSERT_NE(quickAdd, nullptr);
    EXPECT_EQ(quickAdd->text(), QStringLiteral("Ctrl+Alt+Super+S"));
    const AppSettings before = store.settings();
    int writes = 0;
    QObject::connect(&store, &Store::settingsChanged, page.get(), [&writes] { ++writes; });

    click(quickAdd);
    EXPECT_TRUE(quickAdd->isRecording());
    EXPECT_EQ(quickAdd->text(), loc.localized(QStringLiteral("shortcut.recording")));
    // A modifier alone and a plain letter record nothing and keep the recorder waiting.
    press(quickAdd, 56, Qt::Key_Shift, Qt::ShiftModifier);
    press(quickAdd, 40, Qt::Key_K, Qt::NoModifier);
    EXPECT_TRUE(quickAdd->isRecording());
    EXPECT_EQ(writes, 0);

    press(quickAdd, 40, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(quickAdd->isRecording());
    AppSettings expected = before;
    expected.quickAddKeyCode = 40;
    expected.quickAddModifiers = 0x1000 | 0x800;
    EXPECT_EQ(store.settings(), expected);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(quickAdd->text(), QStringLiteral("Ctrl+Alt+K"));
}

TEST_F(ShortcutRecorderTest, RefusesAChordWithoutControlOptionOrCommandWithAReason)
{
    open(SettingsTab::shortcuts);
    ShortcutRecorderView *pause = recorder("settings.menuBar.pauseShortcut");
    const AppSettings before = store.settings();
    click(pause);
    press(pause, 0, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(store.settings(), before);
    EXPECT_TRUE(pause->isRecording());
    const QLabel *reason = pause->parentWidget()->parentWidget()->findChild<QLabel *>(QStringLiteral("refusal"));
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->isVisibleTo(page.get()));
    EXPECT_EQ(reason->text(), loc.localized(QStringLiteral("shortcut.refused"), {QStringLiteral("Shift+A")}));

    // A function key needs no Control: Shift-F5 is taken, and the reason goes.
    press(pause, 96, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_FALSE(pause->isRecording());
    EXPECT_EQ(store.settings().pauseKeyCode, 96u);
    EXPECT_EQ(store.settings().pauseModifiers, 0x200u);
    EXPECT_FALSE(reason->isVisibleTo(page.get()));
}

TEST_F(ShortcutRecorderTest, EscapeCancelsEvenWithModifiersAndNeverLeavesThePage)
{
    open(SettingsTab::shortcuts);
    ShortcutRecorderView *search = recorder("settings.search.shortcut");
    const AppSettings before = store.settings();
    click(search);
    press(search, 53, Qt::Key_Escape, Qt::MetaModifier);
    EXPECT_FALSE(search->isRecording());
    EXPECT_EQ(store.settings(), before);
    // While recording, Escape belongs to the recorder, not to the page.
    click(search);
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_FALSE(search->isRecording());
    EXPECT_EQ(backs, 0);
}

TEST_F(ShortcutRecorderTest, ClearSetsNoHotKeyAndLeavingTheTabStopsRecording)
{
    open(SettingsTab::shortcuts);
    ShortcutRecorderView *quickAdd = recorder("settings.quickAdd.shortcut");
    quickAdd->clear();
    EXPECT_EQ(store.settings().quickAddKeyCode, 0u);
    EXPECT_EQ(store.settings().quickAddModifiers, 0u);
    EXPECT_EQ(quickAdd->text(), QStringLiteral("—"));

    ShortcutRecorderView *pause = recorder("settings.menuBar.pauseShortcut");
    click(pause);
    ASSERT_TRUE(pause->isRecording());
    const AppSettings before = store.settings();
    click(find(QStringLiteral("settings.tab.general")));
    EXPECT_EQ(store.settings(), before);
}

TEST_F(ShortcutRecorderTest, SearchRecorderFollowsTheSearchSwitch)
{
    open(SettingsTab::shortcuts);
    click(find<InkSwitch>(QStringLiteral("settings.search.enable")));
    ASSERT_FALSE(store.settings().inlineSearchEnabled);
    ShortcutRecorderView *search = recorder("settings.search.shortcut");
    EXPECT_FALSE(search->isEnabled());
    click(search);
    EXPECT_FALSE(search->isRecording());
    click(find<InkSwitch>(QStringLiteral("settings.search.enable")));
    EXPECT_TRUE(search->isEnabled());
}

} // namespace
