#include "Panels/SelectionCopier.h"

#include "Platform/Fake/FakeClipboardService.h"
#include "Platform/Fake/FakeFrontApplicationService.h"
#include "Platform/Fake/FakeKeyPoster.h"
#include "Platform/Fake/FakePrimarySelectionService.h"
#include "Keys/VirtualKeyTable.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Platform;

constexpr quint16 cKey = 8;

class SelectionCopierTest : public ::testing::Test
{
protected:
    SelectionCopierTest()
    {
        clipboard.setForeignText(QStringLiteral("what the user had"));
        before = clipboard.snapshot();
        FrontApplication editor;
        editor.windowClass = QStringLiteral("Gedit");
        editor.windowId = 0x400001;
        front.setFrontApplication(editor);
    }

    // Starts a copy; `copy` plays the front application once every key is out.
    void run(const std::function<void()> &copy = {}, qsizetype keys = 4)
    {
        copier.copySelection([this](const SelectionCopier::Result &copied) {
            result = copied.text;
            modifiersHeld = copied.modifiersHeld;
            done = true;
        });
        if (copy) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return poster.postedKeys().size() == keys; }, 2000));
            copy();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 3000));
    }

    QList<std::pair<quint16, bool>> keysPosted() const
    {
        QList<std::pair<quint16, bool>> keys;
        for (const FakeKeyPoster::PostedKey &key : poster.postedKeys())
            keys.append({key.virtualKeyCode, key.down});
        return keys;
    }

    FakePrimarySelectionService primary;
    FakeClipboardService clipboard;
    FakeFrontApplicationService front;
    FakeKeyPoster poster;
    SelectionCopier copier{primary, clipboard, front, poster};
    ClipboardSnapshot before;
    std::optional<QString> result;
    bool modifiersHeld = false;
    bool done = false;
};

TEST_F(SelectionCopierTest, PrimarySelectionIsTakenWithoutAnyKey)
{
    primary.setText(QStringLiteral("selected line"));
    run();
    EXPECT_EQ(result, QStringLiteral("selected line"));
    EXPECT_TRUE(poster.postedKeys().isEmpty());
    EXPECT_TRUE(clipboard.writes().isEmpty());
}

TEST_F(SelectionCopierTest, EmptySelectionIsCopiedWithControlCAndTheClipboardGivenBack)
{
    primary.setText(QString());
    run([this] { clipboard.setForeignText(QStringLiteral("copied words")); });
    EXPECT_EQ(result, QStringLiteral("copied words"));
    const QList<std::pair<quint16, bool>> expected{
        {VirtualKeyTable::control, true}, {cKey, true}, {cKey, false}, {VirtualKeyTable::control, false}};
    EXPECT_EQ(keysPosted(), expected);
    EXPECT_GE(poster.modifierWaits(), 1) << "the hot key's modifiers are waited out first";
    EXPECT_EQ(clipboard.snapshot(), before);
    ASSERT_EQ(clipboard.writes().size(), 1);
    EXPECT_EQ(clipboard.writes().first().kind, FakeClipboardService::Write::Kind::restore);
}

TEST_F(SelectionCopierTest, TerminalsGetTheirOwnCopyChordNeverControlC)
{
    const QList<std::pair<quint16, bool>> controlShiftC{
        {VirtualKeyTable::control, true}, {VirtualKeyTable::shift, true}, {cKey, true},
        {cKey, false},                    {VirtualKeyTable::shift, false}, {VirtualKeyTable::control, false}};
    for (const char *windowClass : {"Gnome-terminal", "konsole"}) {
        SCOPED_TRACE(windowClass);
        poster.clear();
        done = false;
        front.setFrontApplication({QString::fromLatin1(windowClass), 5151, 0x500001});
        run([this] { clipboard.setForeignText(QStringLiteral("ls -l")); }, 6);
        EXPECT_EQ(result, QStringLiteral("ls -l"));
        EXPECT_EQ(keysPosted(), controlShiftC);
    }
}

TEST_F(SelectionCopierTest, TerminalsWhoseCopyIsTheSelectionGetNoChord)
{
    // Control+Shift+C reaches the program running in these as ^C and interrupts it.
    for (const char *windowClass : {"XTerm", "UXTerm", "URxvt"}) {
        SCOPED_TRACE(windowClass);
        done = false;
        front.setFrontApplication({QString::fromLatin1(windowClass), 5151, 0x500001});
        primary.setText(QStringLiteral("selected in the terminal"));
        run();
        EXPECT_EQ(result, QStringLiteral("selected in the terminal"));

        done = false;
        primary.setText(QString());
        run();
        EXPECT_EQ(result, std::nullopt);
        EXPECT_FALSE(modifiersHeld);
        EXPECT_TRUE(poster.postedKeys().isEmpty());
        EXPECT_TRUE(clipboard.writes().isEmpty());
    }
}

TEST_F(SelectionCopierTest, NothingCopiedLeavesTheClipboardAlone)
{
    run();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(poster.postedKeys().size(), 4);
    EXPECT_TRUE(clipboard.writes().isEmpty());
    EXPECT_EQ(clipboard.snapshot(), before);
}

TEST_F(SelectionCopierTest, CopiedNonTextGivesNothingAndTheClipboardBack)
{
    run([this] { clipboard.setForeignContents(ClipboardSnapshot{{{QStringLiteral("image/png"), QByteArray("\x89PNG")}}}); });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(clipboard.snapshot(), before);
}

TEST_F(SelectionCopierTest, SecretClipboardIsNotWrittenBack)
{
    clipboard.setForeignContents(ClipboardSnapshot{{
        {QStringLiteral("text/plain"), QByteArray("hunter2")},
        {QString::fromLatin1(passwordManagerHintFormat), QByteArray(passwordManagerHintSecret)},
    }});
    run([this] { clipboard.setForeignText(QStringLiteral("copied words")); });
    EXPECT_EQ(result, QStringLiteral("copied words"));
    EXPECT_TRUE(clipboard.writes().isEmpty());
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied words"));
}

TEST_F(SelectionCopierTest, ModifiersStillHeldAfterTheWaitSendNoChordAndTakeNothing)
{
    // Sent now, the chord would reach the front window as Control-Alt-Super-C.
    poster.setModifiersHeldFor(std::chrono::milliseconds(SelectionCopier::modifierReleaseLimitMs + 500));
    run();
    EXPECT_TRUE(modifiersHeld);
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(poster.postedKeys().isEmpty());
    EXPECT_TRUE(clipboard.writes().isEmpty());
    EXPECT_EQ(clipboard.snapshot(), before);
}

TEST_F(SelectionCopierTest, ModifiersLetGoWithinTheWaitStillCopy)
{
    poster.setModifiersHeldFor(std::chrono::milliseconds(SelectionCopier::modifierReleaseLimitMs / 5));
    run([this] { clipboard.setForeignText(QStringLiteral("copied words")); });
    EXPECT_FALSE(modifiersHeld);
    EXPECT_EQ(result, QStringLiteral("copied words"));
}

} // namespace
