#include "Expansion/TextInjector.h"

#include "InjectionTimeline.h"
#include "Keys/VirtualKeyTable.h"
#include "LogWatch.h"
#include "Platform/Fake/FakeBackend.h"
#include "SleepTimeClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using Platform::ClipboardSnapshot;
using Platform::FrontApplication;

namespace {

const FrontApplication editor{QStringLiteral("Gedit"), 4242, 0x1200001};
const FrontApplication terminal{QStringLiteral("XTerm"), 5151, 0x1400001};
const FrontApplication browser{QStringLiteral("firefox"), 6161, 0x1600001};

// The injector's own pauses, twenty times shorter, so a test runs the real sequence quickly.
TextInjector::Pauses fastPauses()
{
    return TextInjector::Pauses().scaled(0.05);
}

class TextInjectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend.frontApplication().setFrontApplication(editor);
        backend.clipboard().setForeignText(QStringLiteral("what the user copied"));
        makeInjector(fastPauses());
    }

    void makeInjector(const TextInjector::Pauses &pauses)
    {
        injector.reset();
        // The scaled pauses leave limits of a few milliseconds: they are counted in pauses made,
        // whatever the scheduler does meanwhile.
        injector = std::make_unique<TextInjector>(backend.keyPoster(), backend.clipboard(), backend.frontApplication(), backend.windowPing(),
                                                  pauses, [this] { ++sounds; }, std::make_unique<SleepTimeClock>());
    }

    // Queues the request and waits until it has finished or was cancelled; true when it finished.
    bool run(TextInjector::Request request)
    {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        request.completion = [finished] { *finished = true; };
        injector->expand(std::move(request));
        EXPECT_TRUE(waitForInjector(*injector));
        return *finished;
    }

    static TextInjector::Request textRequest(int backspaces, const QString &text)
    {
        TextInjector::Request request;
        request.backspaces = backspaces;
        request.text = text;
        return request;
    }

    Platform::FakeBackend backend;
    InjectionTimeline timeline{backend};
    std::unique_ptr<TextInjector> injector;
    int sounds = 0;
};

TEST_F(TextInjectorTest, ErasesPastesMovesTheCursorAndPressesTrailingKeysInOrder)
{
    TextInjector::Request request = textRequest(3, QStringLiteral("hello"));
    request.cursorOffsetFromEnd = 2;
    request.trailingKeys = {QStringLiteral("tab")};
    request.playSound = true;
    request.expectedTarget = editor;

    EXPECT_TRUE(run(request));

    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(3, "hello") + InjectionTimeline::tap("left", 2)
                                     + InjectionTimeline::tap("tab") + QStringList{"restore"});
    EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
    EXPECT_EQ(sounds, 1);
    for (const Platform::FakeKeyPoster::PostedKey &key : backend.keyPoster().postedKeys())
        EXPECT_NE(key.thread, std::this_thread::get_id()) << "keys go out on the injector's queue";
    EXPECT_GE(backend.keyPoster().modifierWaits(), 1) << "held modifiers are waited out first";
}

TEST_F(TextInjectorTest, TheProgramsPaceLeavesItsPausesBetweenTheKeys)
{
    injector = std::make_unique<TextInjector>(backend.keyPoster(), backend.clipboard(), backend.frontApplication(), backend.windowPing());
    TextInjector::Request request = textRequest(2, QStringLiteral("hi"));
    request.cursorOffsetFromEnd = 2;
    request.trailingKeys = {QStringLiteral("shift+tab")};
    EXPECT_TRUE(run(request));

    const QList<std::pair<double, QString>> events = timeline.timedEvents();
    const QStringList names = timeline.events();
    ASSERT_EQ(names, (InjectionTimeline::erasedAndPasted(2, "hi") + InjectionTimeline::tap("left", 2)
                      + QStringList{"+shift", "+tab", "-tab", "-shift", "restore"}));
    // The least time from one event to the next, in milliseconds, by the index of the later one.
    const QList<std::pair<int, double>> gaps{
        {3, 4},    // between the BackSpace presses
        {5, 45},   // the last BackSpace to the paste chord
        {9, 135},  // the paste chord to the first Left Arrow
        {11, 3},   // between the Left Arrow presses
        {13, 130}, // the cursor moves to the trailing key's chord
        {17, 10},  // the chord to the restore
    };
    for (const auto &[index, atLeast] : gaps) {
        SCOPED_TRACE(names.at(index).toStdString());
        EXPECT_GE((events.at(index).first - events.at(index - 1).first) * 1000, atLeast - 0.5);
    }
    // A chord's modifiers are down only for the instant of the chord.
    for (const int first : {5, 13}) {
        SCOPED_TRACE(names.at(first).toStdString());
        EXPECT_LT((events.at(first + 3).first - events.at(first).first) * 1000, 1);
    }
    // The clipboard comes back 0.2 s after the paste time at the soonest (the library's delay being
    // 0), and the paste time is 30 ms after the last BackSpace.
    EXPECT_GE((events.last().first - events.at(4).first) * 1000, 30 + 200 - 0.5);
    // The text is written before the erase, and the chord still waits its pause after the write.
    EXPECT_GE((events.at(5).first - events.at(0).first) * 1000, 95 - 0.5);
}

TEST_F(TextInjectorTest, NothingToEraseAndNoCursorMovesPostsOnlyThePaste)
{
    EXPECT_TRUE(run(textRequest(0, QStringLiteral("x"))));
    EXPECT_EQ(timeline.events(), InjectionTimeline::paste("x") + QStringList{"restore"});
    EXPECT_EQ(sounds, 0);
}

TEST_F(TextInjectorTest, EachTargetGetsThePasteKeyItBindsAndTheSelectionWrittenComesBack)
{
    using Chord = InjectionTimeline::PasteChord;
    Platform::FakeClipboardService &primary = *backend.clipboard().primarySelection();
    const struct {
        const char *windowClass;
        Chord chord;
    } cases[] = {
        {"Gedit", Chord::controlV},
        // Control+V would reach the shell as ^V, which makes it take the next key literally.
        {"XTerm", Chord::shiftInsert},
        {"UXTerm", Chord::shiftInsert},
        {"URxvt", Chord::shiftInsert},
        {"Gnome-terminal", Chord::controlShiftV},
        {"Xfce4-terminal", Chord::controlShiftV},
        {"Tilix", Chord::controlShiftV},
        {"konsole", Chord::controlShiftV},
        {"qterminal", Chord::controlShiftV},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windowClass);
        timeline.clear();
        backend.frontApplication().setFrontApplication({QString::fromLatin1(c.windowClass), 5151, 0x1400001});
        primary.setForeignText(QStringLiteral("selected in the window"));

        EXPECT_TRUE(run(textRequest(1, QStringLiteral("ls -la"))));

        const bool throughPrimary = c.chord == Chord::shiftInsert;
        EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(1, "ls -la", c.chord)
                                         + QStringList{throughPrimary ? "restore primary" : "restore"});
        EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
        EXPECT_EQ(primary.text(), QStringLiteral("selected in the window"));
    }
}

TEST_F(TextInjectorTest, AnInsertWithNothingToEraseStillPastesTheWayTheTerminalDoes)
{
    // The front window is first looked at by the paste itself here, which must know it before it
    // saves and writes a selection.
    backend.frontApplication().setFrontApplication(terminal);
    backend.clipboard().primarySelection()->setForeignText(QStringLiteral("selected"));
    EXPECT_TRUE(run(textRequest(0, QStringLiteral("pwd"))));
    EXPECT_EQ(timeline.events(), InjectionTimeline::paste("pwd", InjectionTimeline::PasteChord::shiftInsert)
                                     + QStringList{"restore primary"});
    EXPECT_EQ(backend.clipboard().primarySelection()->text(), QStringLiteral("selected"));
}

// Texts around a key in a terminal that pastes from PRIMARY: the second paste must not take the
// first one's text for the user's selection, and what was saved goes back to PRIMARY, not to the
// clipboard.
TEST_F(TextInjectorTest, TextsAroundAKeyInATerminalGiveBackPrimaryAndLeaveTheClipboardAlone)
{
    Platform::FakeClipboardService &primary = *backend.clipboard().primarySelection();
    primary.setForeignText(QStringLiteral("selected in the window"));
    backend.frontApplication().setFrontApplication(terminal);
    TextInjector::Request request = textRequest(2, QString());
    request.segments = QList<RenderSegment>{RenderSegment::Text{"a"}, RenderSegment::Key{"tab"}, RenderSegment::Text{"b"}};

    EXPECT_TRUE(run(request));

    using Chord = InjectionTimeline::PasteChord;
    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(2, "a", Chord::shiftInsert)
                                     + InjectionTimeline::tap("tab") + InjectionTimeline::paste("b", Chord::shiftInsert)
                                     + QStringList{"restore primary"});
    EXPECT_EQ(primary.text(), QStringLiteral("selected in the window"));
    EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
    EXPECT_TRUE(backend.clipboard().writes().isEmpty()) << "the clipboard was written to";
}

// urxvt asks before it pastes a control character, and the user's next keys would answer: line
// breaks and tabs go in as keys between pasted runs, each key after the run before it was fetched.
TEST_F(TextInjectorTest, ATerminalThatAsksBeforeControlCharactersGetsRunsWithKeysBetween)
{
    using Chord = InjectionTimeline::PasteChord;
    Platform::FakeClipboardService &primary = *backend.clipboard().primarySelection();
    backend.frontApplication().setFrontApplication({QStringLiteral("URxvt"), 5151, 0x1400001});
    const auto pasted = [](const char *text) { return InjectionTimeline::paste(QString::fromUtf8(text), Chord::shiftInsert); };
    const struct {
        const char *name;
        int backspaces;
        QString text;
        QStringList events;
    } cases[] = {
        {"lines, a tab and a stray control character", 3, QStringLiteral("Ann\nMain St\t4\r\nRome\x01"),
         QStringList{"primary:Ann"} + InjectionTimeline::tap("bs", 3) + pasted("Ann").mid(1) + InjectionTimeline::tap("return")
             + pasted("Main St") + InjectionTimeline::tap("tab") + pasted("4") + InjectionTimeline::tap("return")
             + pasted("Rome") + QStringList{"restore primary"}},
        // Nothing to write ahead of the erase: the first key goes right after it.
        {"beginning and ending with a line break", 1, QStringLiteral("\nx\n"),
         InjectionTimeline::tap("bs") + InjectionTimeline::tap("return") + pasted("x") + InjectionTimeline::tap("return")
             + QStringList{"restore primary"}},
        {"a line break alone", 1, QStringLiteral("\n"), InjectionTimeline::tap("bs") + InjectionTimeline::tap("return")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        timeline.clear();
        primary.setForeignText(QStringLiteral("selected in the window"));
        EXPECT_TRUE(run(textRequest(c.backspaces, c.text)));
        EXPECT_EQ(timeline.events(), c.events);
        EXPECT_EQ(primary.text(), QStringLiteral("selected in the window"));
    }
}

// A target stopped (a debugger, a job-control stop) before it read its paste key fetches the text
// only when it runs again: until then the clipboard keeps the expansion, so that its queued paste
// never finds the user's own clipboard; once it fetched, or ran a while without asking, the
// user's clipboard comes back.
TEST_F(TextInjectorTest, AStoppedTargetFindsTheExpansionWhenItRunsAgainAndThenTheClipboardComesBack)
{
    TextInjector::Pauses pauses = fastPauses();
    pauses.fetchLimit = 300ms;
    makeInjector(pauses);
    backend.clipboard().setTargetFetchesAtOnce(false);
    const struct {
        const char *name;
        bool fetchesWhenContinued;
    } cases[] = {{"fetches", true}, {"never asks", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.clipboard().setForeignText(QStringLiteral("what the user copied"));
        backend.frontApplication().setStopped(*editor.pid, true);
        const LogWatch log;

        EXPECT_FALSE(run(textRequest(2, QStringLiteral("pasted"))));
        EXPECT_TRUE(log.lines().contains(QStringLiteral("expansion failed — the text did not arrive")));
        QTest::qWait(600);
        EXPECT_EQ(backend.clipboard().text(), QStringLiteral("pasted")) << "given back while the target is stopped";

        backend.frontApplication().setStopped(*editor.pid, false);
        QElapsedTimer elapsed;
        elapsed.start();
        if (c.fetchesWhenContinued) {
            QTest::qWait(100);
            EXPECT_EQ(backend.clipboard().text(), QStringLiteral("pasted"));
            backend.clipboard().fetchTransientText();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return backend.clipboard().text() == QStringLiteral("what the user copied"); }, 5000));
        if (!c.fetchesWhenContinued) {
            EXPECT_GE(elapsed.elapsed(), 300) << "a target just continued gets the time a paste may take";
        }
    }
}

// A second expansion while the first one's text still waits for a stopped target: the user's
// clipboard is what it saves and gives back, not the first expansion.
TEST_F(TextInjectorTest, AnExpansionWhileAnotherWaitsForAStoppedTargetSavesTheUsersClipboard)
{
    TextInjector::Pauses pauses = fastPauses();
    pauses.fetchLimit = 300ms;
    makeInjector(pauses);
    backend.clipboard().setTargetFetchesAtOnce(false);
    backend.frontApplication().setStopped(*editor.pid, true);
    EXPECT_FALSE(run(textRequest(2, QStringLiteral("first"))));
    ASSERT_EQ(backend.clipboard().text(), QStringLiteral("first"));

    backend.frontApplication().setFrontApplication(browser);
    backend.clipboard().setTargetFetchesAtOnce(true);
    EXPECT_TRUE(run(textRequest(2, QStringLiteral("second"))));
    EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
    QTest::qWait(200);
    EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
}

TEST_F(TextInjectorTest, SegmentsGoOutInOrderAndTheClipboardComesBackAfterTheLastText)
{
    TextInjector::Request request = textRequest(2, QStringLiteral("ignored with segments"));
    request.segments = QList<RenderSegment>{RenderSegment::Text{"a"}, RenderSegment::Key{"tab"},
                                            RenderSegment::Text{""}, RenderSegment::Text{"b"}};
    request.cursorOffsetFromEnd = 1;
    request.trailingKeys = {QStringLiteral("return")};

    EXPECT_TRUE(run(request));

    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(2, "a")
                                     + InjectionTimeline::tap("tab") + InjectionTimeline::paste("b")
                                     + InjectionTimeline::tap("left") + QStringList{"restore"});
    EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
}

TEST_F(TextInjectorTest, SegmentsEndingInAKeyMoveNoCursor)
{
    TextInjector::Request request;
    request.segments = QList<RenderSegment>{RenderSegment::Text{"a"}, RenderSegment::Key{"return"}};
    request.cursorOffsetFromEnd = 4;
    EXPECT_TRUE(run(request));
    EXPECT_EQ(timeline.events(), InjectionTimeline::paste("a") + InjectionTimeline::tap("return") + QStringList{"restore"});
}

TEST_F(TextInjectorTest, KeyTokensHoldTheirModifiersAroundTheKey)
{
    TextInjector::Request request;
    request.trailingKeys = {QStringLiteral("cmd+shift+left"), QStringLiteral("no such key"),
                            QStringLiteral("⌃⌥x")};
    EXPECT_TRUE(run(request));
    EXPECT_EQ(timeline.events(), (QStringList{"+shift", "+super", "+left", "-left", "-super", "-shift",
                                              "+ctrl", "+alt", "+7", "-7", "-alt", "-ctrl"}));
}

TEST_F(TextInjectorTest, AKeyTheKeyboardLacksIsSkippedWithItsRelease)
{
    backend.keyPoster().setRefusedKeys({48});
    TextInjector::Request request = textRequest(0, QStringLiteral("t"));
    request.trailingKeys = {QStringLiteral("tab"), QStringLiteral("return")};
    EXPECT_TRUE(run(request));
    EXPECT_EQ(timeline.events(), InjectionTimeline::paste("t") + InjectionTimeline::tap("return") + QStringList{"restore"});
}

TEST_F(TextInjectorTest, CancelledInjectionsTouchNothingAndReportNothing)
{
    struct Case {
        const char *name;
        std::function<void(TextInjector::Request &)> arrange;
        std::function<void()> afterQueued = {};
    };
    const QList<Case> cases{
        {"another application is in front",
         [this](TextInjector::Request &) { backend.frontApplication().setFrontApplication(browser); }},
        {"no window is in front",
         [this](TextInjector::Request &) { backend.frontApplication().setFrontApplication(FrontApplication{}); }},
        {"the user typed after the match",
         [](TextInjector::Request &request) {
             request.quiescence = [] { return ExpansionDecision::abort(12.5); };
         }},
        {"the focus moved during the settle pause",
         [this](TextInjector::Request &request) {
             request.quiescence = [this] {
                 QMetaObject::invokeMethod(
                     &backend.frontApplication(),
                     [this] { backend.frontApplication().setFrontApplication(browser); },
                     Qt::BlockingQueuedConnection);
                 return ExpansionDecision::proceed();
             };
         }},
        {"the user holds a modifier",
         [this](TextInjector::Request &) { backend.keyPoster().setModifiersHeldFor(2s); },
         [this] {
             // Let go only once the injection has looked, so the probe behind it is not held too.
             const int waits = backend.keyPoster().modifierWaits();
             EXPECT_TRUE(QTest::qWaitFor([&] { return backend.keyPoster().modifierWaits() > waits; }, 5000));
             backend.keyPoster().setModifiersHeldFor(0ms);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.frontApplication().setFrontApplication(editor);
        backend.keyPoster().setModifiersHeldFor(0ms);
        const qsizetype writesBefore = backend.clipboard().writes().size();
        TextInjector::Request request = textRequest(4, QStringLiteral("secret text"));
        request.playSound = true;
        request.expectedTarget = editor;
        c.arrange(request);

        auto finished = std::make_shared<std::atomic<bool>>(false);
        request.completion = [finished] { *finished = true; };
        injector->expand(request);
        if (c.afterQueued)
            c.afterQueued();
        ASSERT_TRUE(waitForInjector(*injector));

        EXPECT_FALSE(*finished);
        EXPECT_TRUE(timeline.events().isEmpty()) << timeline.events().join(u' ').toStdString();
        EXPECT_EQ(backend.clipboard().writes().size(), writesBefore);
        EXPECT_EQ(sounds, 0);
        timeline.clear();
    }
}

TEST_F(TextInjectorTest, AWindowWithoutAProcessIsMatchedByItself)
{
    const FrontApplication unnamed{QStringLiteral("Tool"), std::nullopt, 0x1800001};
    backend.frontApplication().setFrontApplication(unnamed);
    TextInjector::Request request = textRequest(0, QStringLiteral("a"));
    request.expectedTarget = unnamed;
    EXPECT_TRUE(run(request));

    request.expectedTarget = FrontApplication{QStringLiteral("Tool"), std::nullopt, 0x1800099};
    EXPECT_FALSE(run(request));
}

TEST_F(TextInjectorTest, AClipboardTheUserChangedMeanwhileIsLeftAlone)
{
    TextInjector::Request request = textRequest(0, QStringLiteral("pasted"));
    request.restoreClipboardAfter = 0.5;
    injector->expand(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.clipboard().writes().isEmpty(); }, 5000));
    backend.clipboard().setForeignText(QStringLiteral("copied during the wait"));
    ASSERT_TRUE(waitForInjector(*injector));

    EXPECT_EQ(backend.clipboard().text(), QStringLiteral("copied during the wait"));
    EXPECT_EQ(backend.clipboard().writes().size(), 1);
}

TEST_F(TextInjectorTest, EveryFormatOfTheClipboardComesBack)
{
    const ClipboardSnapshot image{{{QStringLiteral("image/png"), QByteArray("\x89PNG\r\n", 6)},
                                   {QStringLiteral("text/uri-list"), QByteArray("file:///tmp/a.png")}}};
    backend.clipboard().setForeignContents(image);
    EXPECT_TRUE(run(textRequest(0, QStringLiteral("pasted"))));
    EXPECT_EQ(backend.clipboard().snapshot(), image);
}

TEST_F(TextInjectorTest, AnEmptyClipboardIsLeftEmpty)
{
    backend.clipboard().setForeignContents(ClipboardSnapshot{});
    EXPECT_TRUE(run(textRequest(0, QStringLiteral("pasted"))));
    EXPECT_TRUE(backend.clipboard().snapshot().isEmpty());
    EXPECT_EQ(backend.clipboard().writes().last().kind, Platform::FakeClipboardService::Write::Kind::restore);
}

TEST_F(TextInjectorTest, APasswordManagersSecretIsNotPutBack)
{
    backend.clipboard().setForeignContents(ClipboardSnapshot{
        {{QStringLiteral("text/plain"), QByteArray("hunter2")},
         {QString::fromLatin1(Platform::passwordManagerHintFormat), QByteArray(Platform::passwordManagerHintSecret)}}});
    EXPECT_TRUE(run(textRequest(0, QStringLiteral("pasted"))));
    EXPECT_TRUE(backend.clipboard().snapshot().isEmpty());
    EXPECT_EQ(backend.clipboard().text(), std::nullopt);
}

TEST_F(TextInjectorTest, TheRestoreDelayIsClampedBetweenItsBounds)
{
    // Scaled pauses: the bounds are 10 ms and 500 ms.
    const TextInjector::Pauses pauses = injector->pauses();
    struct Case {
        double delay;
        std::chrono::milliseconds atLeast;
    };
    const Case cases[] = {
        {0, pauses.minimumRestoreDelay},
        {-3, pauses.minimumRestoreDelay},
        {std::nan(""), pauses.minimumRestoreDelay},
        {0.3, 300ms},
        {1e12, pauses.maximumRestoreDelay},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delay);
        TextInjector::Request request = textRequest(0, QStringLiteral("pasted"));
        request.restoreClipboardAfter = c.delay;
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_TRUE(run(request));
        EXPECT_GE(elapsed.elapsed(), c.atLeast.count());
        EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
    }
}

TEST_F(TextInjectorTest, EachPasteWaitsForTheTargetToFetchTheTextBeforeTheClipboardMovesOn)
{
    TextInjector::Pauses pauses = fastPauses();
    pauses.fetchLimit = 60s;
    makeInjector(pauses);
    backend.clipboard().setTargetFetchesAtOnce(false);
    const auto pastes = [this] {
        return timeline.events().filter(QStringLiteral("paste:")).size();
    };

    TextInjector::Request request;
    request.segments = QList<RenderSegment>{RenderSegment::Text{"a"}, RenderSegment::Key{"tab"}, RenderSegment::Text{"b"}};
    auto finished = std::make_shared<std::atomic<bool>>(false);
    request.completion = [finished] { *finished = true; };
    injector->expand(request);

    ASSERT_TRUE(QTest::qWaitFor([&] { return pastes() == 1; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(pastes(), 1) << "the second text would replace the first before the target read it";
    backend.clipboard().fetchTransientText();

    ASSERT_TRUE(QTest::qWaitFor([&] { return pastes() == 2; }, 5000));
    QTest::qWait(200);
    EXPECT_FALSE(timeline.events().contains(QStringLiteral("restore")));
    backend.clipboard().fetchTransientText();

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished->load(); }, 5000));
    EXPECT_EQ(timeline.events(), InjectionTimeline::paste("a") + InjectionTimeline::tap("tab")
                                     + InjectionTimeline::paste("b") + QStringList{"restore"});
}

TEST_F(TextInjectorTest, ATextTheTargetNeverFetchedDidNotArriveAndTheClipboardComesBackAfterTheLimit)
{
    TextInjector::Pauses pauses = fastPauses();
    pauses.fetchLimit = 300ms;
    makeInjector(pauses);
    backend.clipboard().setTargetFetchesAtOnce(false);
    const auto segments = [] {
        TextInjector::Request request;
        request.segments = QList<RenderSegment>{RenderSegment::Text{"a"}, RenderSegment::Key{"tab"}, RenderSegment::Text{"b"}};
        return request;
    };
    const struct {
        const char *name;
        TextInjector::Request request;
        QStringList events;
    } cases[] = {
        {"one text", textRequest(0, QStringLiteral("pasted")),
         InjectionTimeline::paste("pasted") + QStringList{"restore"}},
        // The key would go in ahead of the unread text: the injection ends at it.
        {"texts around a key", segments(), InjectionTimeline::paste("a") + QStringList{"restore"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        timeline.clear();
        const LogWatch log;
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(run(c.request)) << "reported done, so counted and offered for undo";
        EXPECT_GE(elapsed.elapsed(), 300);
        EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
        EXPECT_EQ(timeline.events(), c.events);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("expansion failed — the text did not arrive"))) << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(TextInjectorTest, DestroyingTheInjectorEndsTheRunningInjectionAndGivesTheClipboardBack)
{
    TextInjector::Pauses pauses;
    pauses.start = 0ms;
    makeInjector(pauses);
    TextInjector::Request request = textRequest(0, QStringLiteral("pasted"));
    request.restoreClipboardAfter = 10;
    injector->expand(request);
    injector->expand(textRequest(0, QStringLiteral("queued behind it")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline.events().contains(QStringLiteral("-ctrl")); }, 5000));

    QElapsedTimer elapsed;
    elapsed.start();
    injector.reset();
    EXPECT_LT(elapsed.elapsed(), 5000) << "the ten-second restore wait must not hold up shutting down";
    // The program is going: the user's clipboard comes back now rather than never.
    EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
    QTest::qWait(50);
    EXPECT_EQ(timeline.events().filter(QStringLiteral("paste:")), QStringList{"paste:pasted"});
    EXPECT_EQ(timeline.events().last(), QStringLiteral("restore"));
}

TEST_F(TextInjectorTest, UserInputDuringTheInjectionStopsItBeforeItsNextStep)
{
    // The injection asks before the clipboard write (ahead of the erase), before each BackSpace,
    // before the chord and before each batch of Left presses; the user typed by the n-th question.
    const struct {
        int askedBeforeInput;
        QStringList events;
    } cases[] = {
        {0, {}},
        {1, {"paste:hello", "restore"}},
        {2, (QStringList{"paste:hello"} + InjectionTimeline::tap("bs") + QStringList{"restore"})},
        {3, (QStringList{"paste:hello"} + InjectionTimeline::tap("bs", 2) + QStringList{"restore"})},
        {4, (InjectionTimeline::erasedAndPasted(2, "hello") + QStringList{"restore"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.askedBeforeInput);
        TextInjector::Request request = textRequest(2, QStringLiteral("hello"));
        request.cursorOffsetFromEnd = 3;
        request.expectedTarget = editor;
        auto asked = std::make_shared<std::atomic<int>>(0);
        request.interrupted = [asked, limit = c.askedBeforeInput] {
            EXPECT_EQ(QThread::currentThread(), qApp->thread()) << "asked on the main thread";
            return (*asked)++ >= limit;
        };
        sounds = 0;
        EXPECT_FALSE(run(request));
        EXPECT_EQ(timeline.events(), c.events);
        EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
        EXPECT_EQ(sounds, 0);
        timeline.clear();
    }
}

TEST_F(TextInjectorTest, AChordWaitsForKeysTheUserHoldsAndStopsPastTheLimit)
{
    TextInjector::Pauses pauses = fastPauses();
    pauses.heldModifiersLimit = 400ms;
    makeInjector(pauses);
    backend.keyPoster().setKeysHeldFor(200ms);
    const double heldSince = InputClock::monotonicNow();
    EXPECT_TRUE(run(textRequest(1, QStringLiteral("a"))));
    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(1, "a") + QStringList{"restore"});
    const QList<std::pair<double, QString>> events = timeline.timedEvents();
    EXPECT_GE((events.at(1).first - heldSince) * 1000, 200 - 0.5) << "the BackSpace waited for the keys to come up";
    timeline.clear();

    // Held past the limit, at the erase or at the paste chord: nothing more goes out.
    backend.keyPoster().setKeysHeldFor(5s);
    EXPECT_FALSE(run(textRequest(1, QStringLiteral("b"))));
    EXPECT_EQ(timeline.events(), (QStringList{"paste:b", "restore"}));
    timeline.clear();
    TextInjector::Request request = textRequest(0, QStringLiteral("c"));
    request.trailingKeys = {QStringLiteral("tab")};
    backend.keyPoster().setKeysHeldFor(5s);
    EXPECT_FALSE(run(request));
    EXPECT_EQ(timeline.events(), (QStringList{"paste:c", "restore"}));
    backend.keyPoster().setKeysHeldFor(0ms);
}

TEST_F(TextInjectorTest, PausingOrAnotherWindowStopsALongInjection)
{
    TextInjector::Request longRun;
    longRun.expectedTarget = editor;
    longRun.segments.emplace();
    for (int i = 0; i < 200; ++i)
        longRun.segments->append(RenderSegment::Key{QStringLiteral("tab")});
    const auto taps = [this] { return int(timeline.events().count(QStringLiteral("+tab"))); };

    const struct {
        const char *name;
        std::function<void()> stop;
    } cases[] = {
        {"paused", [this] { injector->stopAll(); }},
        {"another window", [this] { backend.frontApplication().setFrontApplication(browser); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.frontApplication().setFrontApplication(editor);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        TextInjector::Request request = longRun;
        request.completion = [finished] { *finished = true; };
        injector->expand(request);
        injector->expand(textRequest(0, QStringLiteral("queued")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return taps() >= 3; }, 5000));
        c.stop();
        const int tapsWhenStopped = taps();
        ASSERT_TRUE(waitForInjector(*injector));
        EXPECT_FALSE(*finished);
        EXPECT_LE(taps(), tapsWhenStopped + 1);
        EXPECT_EQ(timeline.events().contains(QStringLiteral("paste:queued")), std::string(c.name) != "paused")
            << "a pause drops the queued injections too";
        timeline.clear();
    }
}

} // namespace

namespace {

// A key the user types on a keyboard the injection holds: 'k' (evdev 37).
Platform::KeyEvent heldK()
{
    Platform::KeyEvent event;
    event.time = InputClock::monotonicNow();
    event.evdevCode = 37;
    event.virtualKeyCode = VirtualKeyTable::virtualKeyCode(37).value_or(-1);
    return event;
}

QString heldKName()
{
    return InjectionTimeline::keyName(VirtualKeyTable::virtualKeyCode(37).value_or(0xFFFF));
}

} // namespace

// The keyboards are held from the settle check on: a key typed at any step waits and goes in
// after the last one, at the cursor the expansion left, and the hold ends with it.
TEST_F(TextInjectorTest, KeysTypedWhileHeldFollowTheLastStep)
{
    Platform::FakeKeyboardGrab &grab = backend.keyboardGrab();
    // The questions: the hold's, the clipboard write's, each BackSpace's, the paste chord's, the
    // Left presses'.
    for (const int typedAtQuestion : {1, 2, 4, 5}) {
        SCOPED_TRACE(typedAtQuestion);
        TextInjector::Request request = textRequest(2, QStringLiteral("hello"));
        request.cursorOffsetFromEnd = 1;
        request.keyboardGrab = &grab;
        auto asked = std::make_shared<int>(0);
        request.interrupted = [asked, typedAtQuestion, &grab] {
            if ((*asked)++ == typedAtQuestion)
                grab.typeHeldKey(heldK());
            return false;
        };
        EXPECT_TRUE(run(request));
        EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(2, "hello") + InjectionTimeline::tap("left")
                                         + InjectionTimeline::tap(heldKName()) + QStringList{"restore"});
        EXPECT_FALSE(grab.isHolding());
        timeline.clear();
    }
    EXPECT_EQ(grab.holds(), 4);
    EXPECT_EQ(grab.releases(), 4);
}

// A key heard as reaching the window before the hold was taken, or while no hold could be had,
// cancels before anything is erased; the hold is given back at once.
TEST_F(TextInjectorTest, AKeyTheWindowGotFirstCancelsWithNothingErased)
{
    Platform::FakeKeyboardGrab &grab = backend.keyboardGrab();
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "another program holds a keyboard" : "the key slipped in before the hold");
        grab.setRefused(refused);
        TextInjector::Request request = textRequest(2, QStringLiteral("hello"));
        request.keyboardGrab = &grab;
        request.interrupted = [] { return true; };
        EXPECT_FALSE(run(request));
        EXPECT_TRUE(timeline.events().isEmpty()) << timeline.events().join(u' ').toStdString();
        EXPECT_EQ(backend.clipboard().text(), QStringLiteral("what the user copied"));
        EXPECT_FALSE(grab.isHolding());
    }
    EXPECT_EQ(grab.holds(), 1);
    EXPECT_EQ(grab.releases(), 1);
}

// A key still down when the hold would begin is waited for: once it is up the injection goes on;
// still down at the modifiers' limit, it cancels with nothing erased and nothing held.
TEST_F(TextInjectorTest, AKeyDownAtTheHoldIsWaitedFor)
{
    Platform::FakeKeyboardGrab &grab = backend.keyboardGrab();
    const struct {
        const char *name;
        int keysDownFor;
        bool expanded;
    } cases[] = {{"released after two looks", 2, true}, {"held past the limit", -1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grab.setKeysDown(c.keysDownFor);
        TextInjector::Request request = textRequest(2, QStringLiteral("hello"));
        request.keyboardGrab = &grab;
        EXPECT_EQ(run(request), c.expanded);
        EXPECT_EQ(timeline.events().isEmpty(), !c.expanded) << timeline.events().join(u' ').toStdString();
        EXPECT_FALSE(grab.isHolding());
        timeline.clear();
    }
    EXPECT_EQ(grab.holds(), 1);
    grab.setKeysDown(0);
}

// Keys typed while held go in after the text the target fetches, however long it takes: a slow
// target within the fetch limit, and a stopped or busy one, or one whose window takes no pings and
// cannot be asked, past it up to the stalled-target limit.
// The wait is progress, so a hold that lets go after a standstill (here a tenth of a second) stays.
// A target still stopped at that limit gets the keys then, and the expansion stays on the clipboard
// for it.
TEST_F(TextInjectorTest, KeysTypedWhileTheTargetIsSlowStoppedOrBusyFollowTheTextItFetches)
{
    using TimePoint = PaceClock::TimePoint;
    Platform::FakeKeyboardGrab &grab = backend.keyboardGrab();
    TextInjector::Pauses pauses = fastPauses();
    pauses.fetchLimit = 300ms;
    pauses.stalledTargetLimit = 900ms;
    const auto holdLimit = 100ms;
    const struct {
        const char *name;
        bool stopped;
        bool busy;
        std::optional<std::chrono::milliseconds> fetchesAfter;
        bool takesPings = true;
    } cases[] = {
        {"slow", false, false, 200ms},
        {"stopped", true, false, 600ms},
        {"busy", false, true, 600ms},
        {"takes no pings", false, false, 600ms, false},
        {"stopped past the stalled-target limit", true, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_unique<SleepTimeClock>();
        SleepTimeClock *time = clock.get();
        injector.reset();
        injector = std::make_unique<TextInjector>(backend.keyPoster(), backend.clipboard(), backend.frontApplication(),
                                                  backend.windowPing(), pauses, [] {}, std::move(clock));
        grab.timeBy([time] { return time->now(); });
        backend.clipboard().setForeignText(QStringLiteral("what the user copied"));
        backend.clipboard().setTargetFetchesAtOnce(false);
        backend.frontApplication().setStopped(*editor.pid, c.stopped);
        backend.windowPing().setBusy(c.busy);
        backend.windowPing().setTakesPings(c.takesPings);

        TextInjector::Request request = textRequest(2, QStringLiteral("hello"));
        request.keyboardGrab = &grab;
        auto asked = std::make_shared<int>(0);
        request.interrupted = [asked, &grab] {
            if ((*asked)++ == 4)  // the paste chord's check
                grab.typeHeldKey(heldK());
            return false;
        };
        // The target fetches once the injector has waited so long past the paste key.
        std::optional<TimePoint> pastedAt;
        qsizetype eventsAtFetch = -1;
        QTimer target;
        target.setInterval(1);
        QObject::connect(&target, &QTimer::timeout, [&] {
            if (!pastedAt && timeline.events().contains(QStringLiteral("-v")))
                pastedAt = time->now();
            if (pastedAt && c.fetchesAfter && eventsAtFetch < 0 && time->now() >= *pastedAt + *c.fetchesAfter) {
                eventsAtFetch = timeline.events().size();
                backend.clipboard().fetchTransientText();
            }
        });
        target.start();
        const bool expanded = run(request);
        target.stop();

        const QStringList events = timeline.events();
        const QStringList typed = InjectionTimeline::erasedAndPasted(2, "hello") + InjectionTimeline::tap(heldKName());
        EXPECT_EQ(expanded, c.fetchesAfter.has_value());
        EXPECT_EQ(events, expanded ? typed + QStringList{"restore"} : typed) << events.join(u' ').toStdString();
        if (expanded)
            EXPECT_GE(events.indexOf(u'+' + heldKName()), eventsAtFetch) << "the key went in before the fetch";
        else
            EXPECT_EQ(backend.clipboard().text(), QStringLiteral("hello")) << "given back to a stopped target";
        EXPECT_LT(grab.longestStandstill(), holdLimit);
        EXPECT_FALSE(grab.isHolding());

        backend.frontApplication().setStopped(*editor.pid, false);
        backend.windowPing().setBusy(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return backend.clipboard().text() == QStringLiteral("what the user copied"); }, 5000));
        timeline.clear();
    }
}

// Stopped halfway (a click) or ended by quitting, the hold is given back and the keys typed so
// far still go in.
TEST_F(TextInjectorTest, AStoppedOrEndedInjectionGivesTheKeyboardsBackWithTheKeys)
{
    Platform::FakeKeyboardGrab &grab = backend.keyboardGrab();
    {
        SCOPED_TRACE("a click after the first BackSpace");
        TextInjector::Request request = textRequest(2, QStringLiteral("hello"));
        request.keyboardGrab = &grab;
        auto asked = std::make_shared<int>(0);
        request.interrupted = [asked, &grab] {
            if (*asked == 2)
                grab.typeHeldKey(heldK());
            return (*asked)++ >= 3;
        };
        EXPECT_FALSE(run(request));
        EXPECT_EQ(timeline.events(), QStringList{"paste:hello"} + InjectionTimeline::tap("bs")
                                         + InjectionTimeline::tap(heldKName()) + QStringList{"restore"});
        EXPECT_FALSE(grab.isHolding());
        timeline.clear();
    }
    {
        SCOPED_TRACE("quitting during the injection");
        TextInjector::Pauses pauses = fastPauses();
        pauses.afterDelete = 10s;
        makeInjector(pauses);
        TextInjector::Request request = textRequest(3, QStringLiteral("hello"));
        request.keyboardGrab = &grab;
        injector->expand(request);
        ASSERT_TRUE(QTest::qWaitFor([&] { return timeline.events().contains(QStringLiteral("-bs")); }, 5000));
        grab.typeHeldKey(heldK());
        injector.reset();
        EXPECT_FALSE(grab.isHolding());
        EXPECT_EQ(timeline.events(), QStringList{"paste:hello"} + InjectionTimeline::tap("bs")
                                         + InjectionTimeline::tap(heldKName()) + QStringList{"restore"});
    }
}
