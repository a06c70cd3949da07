#include "Expansion/SelectionCustody.h"

#include "Platform/Fake/FakeClipboardService.h"
#include "Platform/Fake/FakeFrontApplicationService.h"
#include "Platform/Fake/FakeWindowPing.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using Platform::ClipboardSnapshot;
using Platform::FakeClipboardService;

namespace {

const Platform::FrontApplication target{QStringLiteral("Gedit"), 4242, 0x1200001};

class SelectionCustodyTest : public ::testing::Test {
protected:
    SelectionCustodyTest()
    {
        clipboard.setForeignText(QStringLiteral("copied"));
        primary().setForeignText(QStringLiteral("selected"));
    }

    FakeClipboardService &primary() { return *clipboard.primarySelection(); }
    // The selection a paste key reads: PRIMARY or the clipboard.
    FakeClipboardService &selection(bool throughPrimary)
    {
        PasteKey key;
        key.selection = throughPrimary ? PasteKey::Selection::primary : PasteKey::Selection::clipboard;
        return static_cast<FakeClipboardService &>(custody.selectionFor(key));
    }

    FakeClipboardService clipboard;
    Platform::FakeFrontApplicationService frontApplication;
    Platform::FakeWindowPing windowPing;
    SelectionCustody custody{clipboard, frontApplication, windowPing, 300ms, 5ms};
};

// What the user had goes back to the selection it was read from, and only while that still holds
// the text pasted: anything else there is the user's now.
TEST_F(SelectionCustodyTest, TheUsersContentsGoBackWhereTheyCameFromWhileThePasteIsStillThere)
{
    const struct {
        const char *name;
        bool throughPrimary;
        std::function<void(FakeClipboardService &)> meanwhile;
        std::optional<QString> afterwards;
    } cases[] = {
        {"the clipboard", false, {}, QStringLiteral("copied")},
        {"PRIMARY", true, {}, QStringLiteral("selected")},
        {"copied anew meanwhile", false,
         [](FakeClipboardService &s) { s.setForeignText(QStringLiteral("copied meanwhile")); },
         QStringLiteral("copied meanwhile")},
        {"the same text copied by the user", false,
         [](FakeClipboardService &s) { s.setForeignText(QStringLiteral("pasted")); }, QStringLiteral("pasted")},
        {"a password manager's secret is not handed out again", false,
         [](FakeClipboardService &) {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClipboardService &written = selection(c.throughPrimary);
        FakeClipboardService &other = selection(!c.throughPrimary);
        if (!c.afterwards)
            written.setForeignContents(ClipboardSnapshot{
                {{QStringLiteral("text/plain"), QByteArray("hunter2")},
                 {QString::fromLatin1(Platform::passwordManagerHintFormat), QByteArray(Platform::passwordManagerHintSecret)}}});
        const ClipboardSnapshot otherBefore = other.snapshot();
        const qsizetype otherWrites = other.writes().size();

        custody.begin();
        custody.write(written, QStringLiteral("pasted"));
        EXPECT_TRUE(custody.holdsText());
        EXPECT_EQ(written.text(), QStringLiteral("pasted"));
        if (c.meanwhile)
            c.meanwhile(written);
        custody.giveBack(false, target);

        EXPECT_FALSE(custody.holdsText());
        EXPECT_EQ(written.text(), c.afterwards);
        EXPECT_EQ(other.snapshot(), otherBefore);
        EXPECT_EQ(other.writes().size(), otherWrites) << "the other selection was written to";
        clipboard.setForeignText(QStringLiteral("copied"));
        primary().setForeignText(QStringLiteral("selected"));
    }
}

// A key token may copy (Control-C): what goes back is what the user had before it, not the copy;
// the next injection saves anew.
TEST_F(SelectionCustodyTest, TheFirstSaveOfAnInjectionIsWhatGoesBack)
{
    custody.begin();
    custody.save(clipboard);
    clipboard.setForeignText(QStringLiteral("copied by the key token"));
    custody.write(clipboard, QStringLiteral("first"));
    custody.write(clipboard, QStringLiteral("second"));
    custody.giveBack(false, target);
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied"));

    clipboard.setForeignText(QStringLiteral("copied later"));
    custody.begin();
    custody.write(clipboard, QStringLiteral("third"));
    custody.giveBack(false, target);
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied later"));
}

// An unfetched text whose target is stopped stays on the selection for the target's queued paste
// key; an injection meanwhile saves the user's contents, not that text, and takes the give-back
// over; quitting gives everything back at once.
TEST_F(SelectionCustodyTest, ATextKeptForAStoppedTargetStillLetsTheUsersContentsComeBack)
{
    clipboard.setTargetFetchesAtOnce(false);
    frontApplication.setStopped(*target.pid, true);
    const auto keepForStoppedTarget = [&](const QString &text) {
        custody.begin();
        custody.write(clipboard, text);
        EXPECT_TRUE(custody.awaitsFetch());
        custody.giveBack(true, target);
        EXPECT_FALSE(custody.awaitsFetch());
        EXPECT_EQ(clipboard.text(), text) << "given back while the target is stopped";
    };

    keepForStoppedTarget(QStringLiteral("first"));
    custody.begin();
    custody.write(clipboard, QStringLiteral("second"));
    clipboard.fetchTransientText();
    custody.giveBack(false, target);
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied"));
    QTest::qWait(100);
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied")) << "the first text's watch gave something back";

    keepForStoppedTarget(QStringLiteral("third"));
    QElapsedTimer elapsed;
    elapsed.start();
    custody.giveBackAtQuit();
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied"));
    EXPECT_LT(elapsed.elapsed(), 300) << "a stopped target is not waited for at quit";
}

// A target that leaves pings unanswered is busy, not gone: its paste key is read later and takes
// whatever the selection holds then, so the expansion stays there for as long as it is busy. Once
// it answers again it either fetches (the user's contents come back after) or never will (they
// come back once it has answered for the fetch limit). One that answers at the limit gets them back
// at once.
TEST_F(SelectionCustodyTest, ABusyTargetFindsTheExpansionOnTheSelectionWhenItGetsToItsPaste)
{
    clipboard.setTargetFetchesAtOnce(false);
    custody.begin();
    custody.write(clipboard, QStringLiteral("pasted"));
    custody.giveBack(true, target);
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied")) << "a target that answers has its chance behind it";

    for (const bool fetches : {true, false}) {
        SCOPED_TRACE(fetches ? "fetches once it is no longer busy" : "answers but never fetches");
        windowPing.setBusy(true);
        custody.begin();
        custody.write(clipboard, QStringLiteral("pasted"));
        const int pingsBefore = windowPing.pings();
        custody.giveBack(true, target);
        // Well past the fetch limit: a busy target is waited for, however long.
        QTest::qWait(600);
        EXPECT_EQ(clipboard.text(), QStringLiteral("pasted")) << "given back while the target is busy";
        EXPECT_GT(windowPing.pings(), pingsBefore) << "the watch never asked the target again";
        windowPing.setBusy(false);
        if (fetches)
            clipboard.fetchTransientText();
        EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard.text() == QStringLiteral("copied"); }, 20000));
    }
}

// A window that takes no pings cannot tell whether its program still reads its events: a busy one
// reads its paste key later. The user's contents come back at the fetch limit (or once a stopped
// one has run that long) on that selection, but the next fetch from the target's program, by any
// of its windows, is that paste and gets the expansion, once; other programs get the user's
// contents. A window that answers pings has read its key and is owed nothing, and a new text on the
// selection ends the debt.
TEST_F(SelectionCustodyTest, ATargetThatCannotBeAskedGetsTheExpansionWhenItFinallyPastes)
{
    const quint32 sameProgram = target.windowId + 0x35;
    const quint32 otherProgram = target.windowId + (FakeClipboardService::resourceIdMask + 1);
    const struct {
        const char *name;
        bool throughPrimary;
        bool takesPings;
        bool stoppedFirst;
        bool owed;
    } cases[] = {
        {"the clipboard", false, false, false, true},
        {"PRIMARY", true, false, false, true},
        {"stopped, then runs without asking", false, false, true, true},
        {"a window that answers pings", false, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClipboardService &s = selection(c.throughPrimary);
        const QString user = *s.text();
        s.setTargetFetchesAtOnce(false);
        windowPing.setTakesPings(c.takesPings);
        frontApplication.setStopped(*target.pid, c.stoppedFirst);
        custody.begin();
        custody.write(s, QStringLiteral("pasted"));
        custody.giveBack(true, target);
        if (c.stoppedFirst) {
            EXPECT_EQ(s.text(), QStringLiteral("pasted")) << "given back while the target is stopped";
            frontApplication.setStopped(*target.pid, false);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.text() == user; }, 20000)) << "the user's contents never came back";
        EXPECT_EQ(s.fetchTextAs(otherProgram), user);
        EXPECT_EQ(s.fetchTextAs(sameProgram), c.owed ? QStringLiteral("pasted") : user);
        EXPECT_EQ(s.fetchTextAs(target.windowId), user) << "owed once only";
        s.setTargetFetchesAtOnce(true);
    }

    windowPing.setTakesPings(false);
    clipboard.setTargetFetchesAtOnce(false);
    custody.begin();
    custody.write(clipboard, QStringLiteral("pasted"));
    custody.giveBack(true, target);
    custody.begin();
    custody.write(clipboard, QStringLiteral("next"));
    EXPECT_EQ(clipboard.fetchTextAs(target.windowId), QStringLiteral("next"));
}

// Quitting with a text out: the target gets the time a paste may take to fetch it, then the
// user's contents come back either way.
TEST_F(SelectionCustodyTest, QuittingWaitsForTheFetchUpToItsLimit)
{
    clipboard.setTargetFetchesAtOnce(false);
    for (const bool fetches : {true, false}) {
        SCOPED_TRACE(fetches ? "fetched during the wait" : "never fetched");
        custody.begin();
        custody.write(clipboard, QStringLiteral("pasted"));
        if (fetches)
            QTimer::singleShot(50ms, [&] { clipboard.fetchTransientText(); });
        QElapsedTimer elapsed;
        elapsed.start();
        custody.giveBackAtQuit();
        EXPECT_GE(elapsed.elapsed(), fetches ? 50 : 300);
        EXPECT_EQ(clipboard.text(), QStringLiteral("copied"));
        EXPECT_FALSE(custody.holdsText());
    }
}

} // namespace
