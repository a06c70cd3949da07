#include "Expansion/ExpansionEngine.h"

#include "Panels/FillInPanel.h"
#include "InjectionTimeline.h"
#include "Matching/InputClock.h"
#include "Keys/KeyStroke.h"
#include "Localization/LocalizationManager.h"
#include "Logging/Log.h"
#include "Platform/Fake/FakeBackend.h"
#include "SnippetFixtures.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "Expansion/TextInjector.h"
#include "Store/UserDefaults.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using Platform::FrontApplication;
using Platform::InputModifier;
using Platform::InputModifiers;
using Platform::KeyEvent;
using Platform::PointerEvent;

namespace {

const FrontApplication editor{QStringLiteral("Gedit"), 4242, 0x1200001};
const FrontApplication browser{QStringLiteral("firefox"), 6161, 0x1600001};

constexpr int backspaceKey = 51;
constexpr int returnKey = 36;

// Stands in for the fill-in panel: shows an empty window and keeps the completion for the test.
struct FakeFillInPanel {
    int presented = 0;
    quint32 serverTime = 0;
    QString title;
    QList<FillField> fields;
    ExpansionEngine::FillInCompletion completion;
    std::unique_ptr<QWidget> window;

    QWidget *present(const QString &panelTitle, const QList<FillField> &panelFields,
                     ExpansionEngine::FillInCompletion panelCompletion, quint32 time)
    {
        ++presented;
        serverTime = time;
        title = panelTitle;
        fields = panelFields;
        completion = std::move(panelCompletion);
        window = std::make_unique<QWidget>();
        window->show();
        return window.get();
    }

    // Insert (values) or Cancel (nothing): the panel closes, then reports.
    void finish(const std::optional<MacroParser::FillValues> &values)
    {
        window->hide();
        completion(values);
    }
};

class ExpansionEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const UserDefaults defaults(QStringLiteral("engine-test"), folder.path());
        store = std::make_unique<Store>(folder.filePath(QStringLiteral("store.json")), defaults);
        loc = std::make_unique<LocalizationManager>(defaults);
        backend.frontApplication().setFrontApplication(editor);
        backend.clipboard().setForeignText(QStringLiteral("the user's clipboard"));
        injector = std::make_unique<TextInjector>(backend.keyPoster(), backend.clipboard(), backend.frontApplication(), backend.windowPing(),
                                                  TextInjector::Pauses().scaled(0.05), [] {});
        engine = std::make_unique<ExpansionEngine>(
            *store, *loc, backend, *injector,
            [this](const QString &title, const QList<FillField> &fields, const LocalizationManager &,
                   ExpansionEngine::FillInCompletion completion, quint32 serverTime) {
                return panel.present(title, fields, std::move(completion), serverTime);
            });
        engine->startIfPossible();
        ASSERT_TRUE(engine->isRunning());
        // The injector's shortest restore wait, so each expansion ends quickly.
        changeSettings([](AppSettings &settings) { settings.clipboardRestoreDelay = 0; });

        setLibrary({Fixtures::snippet(QStringLiteral("sig"), {}, QString(), QStringLiteral("Best regards"))});
    }

    void TearDown() override
    {
        // Everything queued ends before the objects it uses go away.
        engine.reset();
        injector.reset();
    }

    void setLibrary(QList<Snippet> snippets)
    {
        for (Snippet &snippet : snippets)
            snippet.createdAt = snippet.modifiedAt = QDateTime::currentDateTimeUtc();
        store->setGroups({Fixtures::group(snippets)});
    }

    void changeSettings(const std::function<void(AppSettings &)> &change)
    {
        AppSettings settings = store->settings();
        change(settings);
        store->setSettings(settings);
    }

    static KeyEvent keyEvent(const QString &text, int virtualKeyCode = -1, InputModifiers modifiers = {})
    {
        KeyEvent event;
        event.time = InputClock::monotonicNow();
        event.serverTime = quint32(event.time * 1000);
        event.text = text;
        event.modifiers = modifiers;
        event.virtualKeyCode = virtualKeyCode;
        if (virtualKeyCode < 0)
            event.virtualKeyCode = KeyStroke::characterKeys().value(text.toLower(), text == u" " ? 49 : -1);
        return event;
    }

    void type(const QString &text)
    {
        for (const QString &character : Text::graphemes(text)) {
            const KeyEvent event = keyEvent(character);
            lastServerTime = event.serverTime;
            backend.eventSource().typeKey(event);
        }
    }

    void press(int virtualKeyCode, InputModifiers modifiers = {})
    {
        backend.eventSource().typeKey(keyEvent(QString(), virtualKeyCode, modifiers));
    }

    // Lets queued expansions reach the injector, then waits until it has done everything asked.
    bool settle()
    {
        QCoreApplication::processEvents();
        return waitForInjector(*injector);
    }

    bool waitForExpansions(qint64 count)
    {
        return QTest::qWaitFor([&] { return store->expansionCount() == count; }, 10000);
    }

    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    std::unique_ptr<LocalizationManager> loc;
    Platform::FakeBackend backend;
    InjectionTimeline timeline{backend};
    FakeFillInPanel panel;
    std::unique_ptr<TextInjector> injector;
    std::unique_ptr<ExpansionEngine> engine;
    quint32 lastServerTime = 0;
};

TEST_F(ExpansionEngineTest, TypingBuildsTheBufferAndOtherInputClearsIt)
{
    struct Case {
        const char *name;
        std::function<void()> input;
        QString buffer;
    };
    KeyEvent own = keyEvent(QStringLiteral("x"));
    own.isOwnEvent = true;
    KeyEvent shiftAlone = keyEvent(QString(), 56);
    shiftAlone.isModifierKey = true;
    KeyEvent repeat = keyEvent(QString(), 0);
    repeat.isAutoRepeat = true;
    const QList<Case> cases{
        {"typed characters", [] {}, "ab"},
        {"Backspace", [this] { press(backspaceKey); }, "a"},
        {"Backspace twice more", [this] { press(backspaceKey); press(backspaceKey); press(backspaceKey); }, ""},
        {"Return", [this] { press(returnKey); }, ""},
        {"an arrow key", [this] { press(123); }, ""},
        {"Control-C", [this] { backend.eventSource().typeKey(keyEvent("c", 8, InputModifier::control)); }, ""},
        {"Alt-F", [this] { backend.eventSource().typeKey(keyEvent("f", 3, InputModifier::alt)); }, ""},
        {"Super-E", [this] { backend.eventSource().typeKey(keyEvent("e", 14, InputModifier::super)); }, ""},
        {"AltGr types text", [this] { backend.eventSource().typeKey(keyEvent("@", 12, InputModifier::altGr)); }, "ab@"},
        {"Shift types text", [this] { backend.eventSource().typeKey(keyEvent("C", 8, InputModifier::shift)); }, "abC"},
        {"a modifier pressed alone", [&] { backend.eventSource().typeKey(shiftAlone); }, "ab"},
        {"our own key", [&] { backend.eventSource().typeKey(own); }, "ab"},
        {"a dead key", [this] { backend.eventSource().typeKey(keyEvent(QString(), 24)); }, "ab"},
        {"a zero-width space", [this] { type(QStringLiteral("\u200B")); }, "ab"},
        {"a variation selector", [this] { type(QStringLiteral("\uFE0F")); }, "ab"},
        {"a combining accent joins its letter", [this] { type(QStringLiteral("\u0301")); press(backspaceKey); }, "a"},
        {"a held key repeating", [&] { backend.eventSource().pressKey(repeat); }, ""},
        {"a click", [this] { backend.eventSource().pressPointer(PointerEvent{InputClock::monotonicNow(), 1}); }, ""},
        {"another application in front",
         [this] {
             backend.frontApplication().setFrontApplication(browser);
             backend.frontApplication().setFrontApplication(editor);
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        press(returnKey);
        type(QStringLiteral("ab"));
        c.input();
        EXPECT_EQ(engine->buffer(), c.buffer);
    }
}

TEST_F(ExpansionEngineTest, TheBufferKeepsTheLast64Characters)
{
    QString typed;
    for (int i = 0; i < 65; ++i)
        typed += QChar(u'a' + i % 26);
    type(typed);
    EXPECT_EQ(engine->buffer(), typed.right(64));

    type(QStringLiteral("e\u0301"));
    EXPECT_EQ(Text::length(engine->buffer()), 64);
    EXPECT_TRUE(engine->buffer().endsWith(QStringLiteral("e\u0301")));
}

TEST_F(ExpansionEngineTest, TheBufferIsTheLast64CharactersOfWhateverMixWasTyped)
{
    // Plain ASCII is trimmed by code units, anything else by characters: generated typing that
    // goes back and forth between the two must always leave the last 64 characters.
    const QStringList keys{QStringLiteral("a"),      QStringLiteral("z"),      QStringLiteral(" "),
                           QStringLiteral("7"),      QStringLiteral("\u00e9"), QStringLiteral("\u0301"),
                           QStringLiteral("e\u0301"), QStringLiteral("\U0001F600"), QStringLiteral("\u4e2d")};
    std::mt19937 random(15);
    for (int round = 0; round < 12; ++round) {
        press(returnKey);
        // Mostly ASCII, as typing is, with runs long enough to push every other character out.
        const bool mostlyAscii = round % 2 == 0;
        QString typed;
        const int count = std::uniform_int_distribution<int>(60, 160)(random);
        for (int i = 0; i < count; ++i) {
            const int pick = std::uniform_int_distribution<int>(0, int(keys.size()) - 1)(random);
            const QString key = mostlyAscii && pick >= 4 && random() % 4 != 0 ? keys.at(pick % 4) : keys.at(pick);
            typed += key;
            type(key);
            ASSERT_EQ(engine->buffer(), Text::right(typed, 64)) << "round " << round << ", key " << i;
        }
    }
}

TEST_F(ExpansionEngineTest, OnlyTheUsersOwnInputStampsTheClock)
{
    KeyEvent own = keyEvent(QStringLiteral("x"));
    own.isOwnEvent = true;
    backend.eventSource().typeKey(own);
    KeyEvent shift = keyEvent(QString(), 56, InputModifier::shift);
    shift.isModifierKey = true;
    backend.eventSource().typeKey(shift);
    EXPECT_EQ(engine->inputClock().lastInputAt(), std::nullopt);

    changeSettings([](AppSettings &settings) { settings.expansionEnabled = false; });
    const KeyEvent whilePaused = keyEvent(QStringLiteral("y"));
    backend.eventSource().typeKey(whilePaused);
    EXPECT_EQ(engine->inputClock().lastInputAt(), whilePaused.time);

    const PointerEvent click{whilePaused.time + 1, 0};
    backend.eventSource().pressPointer(click);
    EXPECT_EQ(engine->inputClock().lastInputAt(), click.time);
}

TEST_F(ExpansionEngineTest, ATypedTriggerIsErasedAndItsExpansionPasted)
{
    type(QStringLiteral("word\\sig"));
    EXPECT_EQ(engine->buffer(), QString()) << "a trigger that matched can never match again";
    ASSERT_TRUE(waitForExpansions(1));

    EXPECT_EQ(timeline.events(),
              InjectionTimeline::erasedAndPasted(4, "Best regards") + QStringList{"restore"});
    EXPECT_EQ(backend.clipboard().text(), QStringLiteral("the user's clipboard"));
    EXPECT_EQ(engine->pendingUndo(),
              (ExpansionEngine::PendingUndo{ExpansionUndo::Plan{11, QStringLiteral("\\sig")}, editor}));

    // Typing the same trigger again matches again.
    type(QStringLiteral("\\sig"));
    ASSERT_TRUE(waitForExpansions(2));
}

TEST_F(ExpansionEngineTest, TheLogSaysWhatHappenedButNeverWhatWasTyped)
{
    setLibrary({Fixtures::snippet(QStringLiteral("pw"), {}, QString(), QStringLiteral("correct horse battery"))});
    type(QStringLiteral("\\pw"));
    ASSERT_TRUE(waitForExpansions(1));

    QByteArray log;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(Log::fileURL());
            return file.open(QIODevice::ReadOnly) && (log = file.readAll()).contains("inject done");
        },
        5000));
    EXPECT_TRUE(log.contains("] matched a trigger\n"));
    EXPECT_TRUE(log.contains("] inject start\n"));
    EXPECT_FALSE(log.contains("pw")) << log.constData();
    EXPECT_FALSE(log.contains("horse")) << log.constData();
}

TEST_F(ExpansionEngineTest, ATerminatedTriggerTypesItsTerminatorAgainBehindTheCursorMark)
{
    changeSettings([](AppSettings &settings) { settings.expandImmediately = false; });
    setLibrary({Fixtures::snippet(QStringLiteral("sig"), {}, QString(), QStringLiteral("ab%|cd"))});
    type(QStringLiteral("\\sig"));
    EXPECT_EQ(engine->buffer(), QStringLiteral("\\sig"));
    type(QStringLiteral(","));
    ASSERT_TRUE(waitForExpansions(1));

    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(5, "abcd,")
                                     + InjectionTimeline::tap("left", 3) + QStringList{"restore"});
    EXPECT_EQ(engine->pendingUndo(), std::nullopt) << "the cursor was not left at the end";
}

TEST_F(ExpansionEngineTest, TheExpansionFollowsTheCaseOfTheTypedTrigger)
{
    setLibrary({Fixtures::snippet(QStringLiteral("ty"), {Fixtures::AdaptCase}, QString(), QStringLiteral("thank you"))});
    const QList<std::pair<QString, QString>> cases{
        {"\\TY", "THANK YOU"},
        {"\\Ty", "Thank you"},
        {"\\ty", "thank you"},
    };
    qint64 count = 0;
    for (const auto &[typed, pasted] : cases) {
        SCOPED_TRACE(typed.toStdString());
        timeline.clear();
        type(typed);
        ASSERT_TRUE(waitForExpansions(++count));
        EXPECT_TRUE(timeline.events().contains(QStringLiteral("paste:") + pasted)) << timeline.events().join(u' ').toStdString();
    }
}

TEST_F(ExpansionEngineTest, NestedSnippetsAndInlineKeysGoInSegmentBySegmentWithoutAnUndoOffer)
{
    changeSettings([](AppSettings &settings) { settings.expandImmediately = false; });
    setLibrary({Fixtures::snippet(QStringLiteral("sig"), {}, QString(), QStringLiteral("Best regards")),
                Fixtures::snippet(QStringLiteral("mail"), {}, QString(), QStringLiteral("Hi%key:tab%%snippet:sig%"))});
    type(QStringLiteral("\\mail "));
    ASSERT_TRUE(waitForExpansions(1));

    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(6, "Hi")
                                     + InjectionTimeline::tap("tab") + InjectionTimeline::paste("Best regards")
                                     + InjectionTimeline::paste(" ") + QStringList{"restore"});
    EXPECT_EQ(engine->pendingUndo(), std::nullopt);
}

TEST_F(ExpansionEngineTest, BackspaceRightAfterAnExpansionUndoesIt)
{
    struct Case {
        const char *name;
        std::function<void()> backspace;
        bool undoes;
    };
    const QList<Case> cases{
        {"Backspace", [this] { press(backspaceKey); }, true},
        {"Shift-Backspace", [this] { press(backspaceKey, InputModifier::shift); }, true},
        {"AltGr-Backspace", [this] { press(backspaceKey, InputModifier::altGr); }, false},
        {"Control-Backspace", [this] { press(backspaceKey, InputModifier::control); }, false},
        {"another key first",
         [this] {
             type(QStringLiteral("x"));
             press(backspaceKey);
         },
         false},
        {"undo by Backspace turned off",
         [this] {
             changeSettings([](AppSettings &settings) { settings.undoWithBackspace = false; });
             press(backspaceKey);
             changeSettings([](AppSettings &settings) { settings.undoWithBackspace = true; });
         },
         false},
    };
    qint64 count = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        type(QStringLiteral("\\sig"));
        ASSERT_TRUE(waitForExpansions(++count));
        ASSERT_TRUE(engine->pendingUndo().has_value());
        timeline.clear();

        c.backspace();
        EXPECT_EQ(engine->pendingUndo(), std::nullopt) << "every key takes the offer";
        ASSERT_TRUE(settle());
        if (c.undoes) {
            EXPECT_EQ(timeline.events(),
                      InjectionTimeline::erasedAndPasted(11, "\\sig") + QStringList{"restore"});
        } else {
            EXPECT_TRUE(timeline.events().isEmpty()) << timeline.events().join(u' ').toStdString();
        }
        // A second Backspace is an ordinary one, and an undo is neither counted nor undoable.
        timeline.clear();
        press(backspaceKey);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(timeline.events().isEmpty());
        EXPECT_EQ(store->expansionCount(), count);
        EXPECT_EQ(engine->pendingUndo(), std::nullopt);
    }
}

TEST_F(ExpansionEngineTest, InputAfterTheMatchCancelsTheExpansion)
{
    type(QStringLiteral("\\sig"));
    type(QStringLiteral("x"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(timeline.events().isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(store->expansionCount(), 0);
}

TEST_F(ExpansionEngineTest, AKeyQueuedBehindALaggingMainThreadStillCancels)
{
    // The trigger and the next key were both typed before the engine got to them: the next key is
    // stamped before the moment the match is handled, but after the key that completed it.
    const double typedAt = InputClock::monotonicNow() - 0.5;
    const QString trigger = QStringLiteral("\\sigx");
    int index = 0;
    for (const QString &character : Text::graphemes(trigger)) {
        KeyEvent event = keyEvent(character);
        event.time = typedAt + 0.01 * index++;
        backend.eventSource().typeKey(event);
    }
    ASSERT_TRUE(settle());
    QTest::qWait(50);
    EXPECT_TRUE(timeline.events().isEmpty());
    EXPECT_EQ(store->expansionCount(), 0);
}

TEST_F(ExpansionEngineTest, InputWhileTheExpansionGoesInLeavesNoUndoOffer)
{
    changeSettings([](AppSettings &settings) { settings.clipboardRestoreDelay = 0.3; });
    type(QStringLiteral("\\sig"));
    // Typed once the paste chord went out: nothing is left to stop, the clipboard waits to come back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline.events().contains(QStringLiteral("-ctrl")); }, 5000));
    type(QStringLiteral("x"));
    ASSERT_TRUE(waitForExpansions(1));
    EXPECT_EQ(engine->pendingUndo(), std::nullopt) << "a Backspace now would erase the user's own typing";
}

TEST_F(ExpansionEngineTest, PausedExcludedOrSwitchedAwayTheTriggerDoesNotExpand)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const QList<Case> cases{
        {"paused", [this] { changeSettings([](AppSettings &s) { s.expansionEnabled = false; }); }},
        {"an excluded application",
         [this] { changeSettings([](AppSettings &s) { s.excludedWindowClasses = {QStringLiteral("Gedit")}; }); }},
        // The chooser lists the desktop id, which names the window class in another case.
        {"an application excluded by its desktop id",
         [this] { changeSettings([](AppSettings &s) { s.excludedWindowClasses = {QStringLiteral("gedit")}; }); }},
        {"switched away in the middle", [this] { backend.frontApplication().setFrontApplication(browser); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        changeSettings([](AppSettings &s) { s = AppSettings(); });
        backend.frontApplication().setFrontApplication(editor);
        type(QStringLiteral("\\si"));
        c.arrange();
        type(QStringLiteral("g"));
        if (QString(c.name) != u"switched away in the middle") {
            EXPECT_EQ(engine->buffer(), QString());
        }
        ASSERT_TRUE(settle());
        EXPECT_TRUE(timeline.events().isEmpty());
    }
    EXPECT_EQ(store->expansionCount(), 0);
}

TEST_F(ExpansionEngineTest, FillInFieldsAreAskedForAfterTheWaitAndTypedIntoTheTarget)
{
    setLibrary({Fixtures::snippet(QStringLiteral("hi"), {}, QStringLiteral("Greeting"),
                                  QStringLiteral("Hi %filltext:name=who:default=you%!"))});
    type(QStringLiteral("\\hi"));
    EXPECT_EQ(panel.presented, 0) << "the panel waits for input to stay quiet";
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.presented == 1; }, 5000));
    EXPECT_EQ(panel.title, QStringLiteral("Greeting"));
    EXPECT_EQ(panel.serverTime, lastServerTime) << "the panel takes the keyboard with the trigger key's time";
    ASSERT_EQ(panel.fields.size(), 1);
    EXPECT_EQ(panel.fields.first().name, QStringLiteral("who"));
    EXPECT_EQ(engine->activePanel(), panel.window.get());

    // Typing into the panel never builds a trigger; the target went to the back meanwhile.
    backend.frontApplication().setFrontApplication(FrontApplication{QStringLiteral("ortix"), 99, 0x2000001});
    type(QStringLiteral("\\sig"));
    EXPECT_EQ(engine->buffer(), QString());

    panel.finish(MacroParser::FillValues{{0, QStringLiteral("Ann")}});
    EXPECT_EQ(engine->activePanel(), nullptr);
    ASSERT_EQ(backend.frontApplication().activations().size(), 1);
    EXPECT_EQ(backend.frontApplication().activations().first().application, editor);
    ASSERT_TRUE(waitForExpansions(1));
    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(3, "Hi Ann!") + QStringList{"restore"});
    EXPECT_TRUE(engine->pendingUndo().has_value()) << "no input came after the panel closed";
}

TEST_F(ExpansionEngineTest, TheProgramsFillInPanelTakesTheValues)
{
    ExpansionEngine withPanel(*store, *loc, backend, *injector,
                              [this](const QString &title, const QList<FillField> &fields, const LocalizationManager &l,
                                     ExpansionEngine::FillInCompletion completion, quint32 serverTime) {
                                  return FillInPanel::present(title, fields, l, std::move(completion),
                                                              PanelActivation{&backend.frontApplication(), serverTime});
                              });
    engine->stop();
    withPanel.startIfPossible();
    setLibrary({Fixtures::snippet(QStringLiteral("hi"), {}, QString(), QStringLiteral("Hi %filltext:name=who%!"))});
    type(QStringLiteral("\\hi"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return withPanel.activePanel() && withPanel.activePanel()->isVisible(); }, 5000));
    QWidget *shown = withPanel.activePanel();
    shown->findChild<QLineEdit *>(QStringLiteral("field-0"))->setText(QStringLiteral("Ann"));
    shown->findChild<QPushButton *>(QStringLiteral("insert"))->click();

    ASSERT_TRUE(waitForExpansions(1));
    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(3, "Hi Ann!") + QStringList{"restore"});
    EXPECT_EQ(withPanel.activePanel(), nullptr);
}

TEST_F(ExpansionEngineTest, ACancelledPanelBringsTheTargetBackAndTypesNothing)
{
    setLibrary({Fixtures::snippet(QStringLiteral("hi"), {}, QString(), QStringLiteral("Hi %filltext:name=who%"))});
    type(QStringLiteral("\\hi"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.presented == 1; }, 5000));
    EXPECT_EQ(panel.title, QStringLiteral("hi")) << "without a label the abbreviation names the panel";

    panel.finish(std::nullopt);
    EXPECT_EQ(backend.frontApplication().activations().size(), 1);
    QTest::qWait(400);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(timeline.events().isEmpty());
    EXPECT_EQ(store->expansionCount(), 0);
}

TEST_F(ExpansionEngineTest, AKeyWithinTheFillInWaitKeepsThePanelAway)
{
    setLibrary({Fixtures::snippet(QStringLiteral("hi"), {}, QString(), QStringLiteral("Hi %filltext:name=who%"))});
    type(QStringLiteral("\\hi"));
    type(QStringLiteral(" "));
    QTest::qWait(400);
    EXPECT_EQ(panel.presented, 0);
    EXPECT_EQ(store->expansionCount(), 0);
}

TEST_F(ExpansionEngineTest, AnInsertFromSearchErasesNothingAndLeavesNoUndoOffer)
{
    Snippet snippet = Fixtures::snippet(QStringLiteral("ty"), {Fixtures::AdaptCase}, QString(), QStringLiteral("thank you"));
    engine->expandFromSearch(snippet, editor);
    QCoreApplication::processEvents();
    EXPECT_TRUE(timeline.events().isEmpty()) << "the target needs a moment to have the focus back";
    ASSERT_TRUE(waitForExpansions(1));

    EXPECT_EQ(timeline.events(), InjectionTimeline::paste("thank you") + QStringList{"restore"});
    EXPECT_EQ(engine->pendingUndo(), std::nullopt);

    // A snippet with fields shows its panel with no wait for quiet input.
    snippet.content = QStringLiteral("%filltext:name=x%");
    engine->expandFromSearch(snippet, browser);
    type(QStringLiteral("typing on"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.presented == 1; }, 5000));
}

TEST_F(ExpansionEngineTest, TheEngineListensOnlyWhileTheSessionAllowsIt)
{
    engine->stop();
    engine->stop();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(backend.eventSource().isRunning());
    type(QStringLiteral("ab"));
    EXPECT_EQ(engine->buffer(), QString());

    backend.inputAccess().setAvailability(Platform::InputAccessService::Availability::waylandSession);
    engine->startIfPossible();
    EXPECT_FALSE(engine->isRunning());

    backend.inputAccess().setAvailability(Platform::InputAccessService::Availability::available);
    backend.eventSource().setStartRefused(true);
    engine->startIfPossible();
    EXPECT_FALSE(engine->isRunning());

    backend.eventSource().setStartRefused(false);
    engine->startIfPossible();
    engine->startIfPossible();
    EXPECT_TRUE(engine->isRunning());
    type(QStringLiteral("ab"));
    EXPECT_EQ(engine->buffer(), QStringLiteral("ab"));
}

} // namespace

namespace {

KeyEvent heldKey(quint16 evdevCode)
{
    KeyEvent event;
    event.time = InputClock::monotonicNow();
    event.evdevCode = evdevCode;
    event.virtualKeyCode = VirtualKeyTable::virtualKeyCode(evdevCode).value_or(-1);
    return event;
}

QString keyName(quint16 evdevCode)
{
    return InjectionTimeline::keyName(VirtualKeyTable::virtualKeyCode(evdevCode).value_or(0xFFFF));
}

constexpr quint16 kKey = 37;
constexpr quint16 escapeKey = 1;

} // namespace

// A key typed on a held keyboard neither stops the expansion nor is lost: it follows the text,
// and there is no undo offer, the user having typed since.
TEST_F(ExpansionEngineTest, AKeyTypedWhileTheKeyboardsAreHeldFollowsTheExpansion)
{
    Platform::FakeKeyboardGrab &grab = backend.keyboardGrab();
    grab.setOnHold([&] { grab.typeHeldKey(heldKey(kKey)); });
    type(QStringLiteral("\\sig"));
    ASSERT_TRUE(waitForExpansions(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(timeline.events(), InjectionTimeline::erasedAndPasted(4, "Best regards")
                                     + InjectionTimeline::tap(keyName(kKey)) + QStringList{"restore"});
    EXPECT_FALSE(grab.isHolding());
    EXPECT_EQ(engine->pendingUndo(), std::nullopt);
}

// Escape on a held keyboard stops a long run of keys at its next step and goes nowhere.
TEST_F(ExpansionEngineTest, EscapeStopsALongExpansionAndIsNotPassedOn)
{
    QString content;
    for (int i = 0; i < 60; ++i)
        content += QStringLiteral("%key:x%");
    setLibrary({Fixtures::snippet(QStringLiteral("long"), {}, QString(), content)});
    Platform::FakeKeyboardGrab &grab = backend.keyboardGrab();
    const QString x = InjectionTimeline::keyName(7);
    type(QStringLiteral("\\long"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline.events().count(u'+' + x) >= 3; }, 5000));
    grab.typeHeldKey(heldKey(kKey));
    grab.typeHeldKey(heldKey(escapeKey));
    ASSERT_TRUE(settle());
    const QStringList events = timeline.events();
    EXPECT_LT(events.count(u'+' + x), 20);
    EXPECT_EQ(events.mid(events.size() - 2), InjectionTimeline::tap(keyName(kKey))) << "typed before Escape, so kept";
    EXPECT_FALSE(events.contains(u'+' + keyName(escapeKey)));
    EXPECT_FALSE(grab.isHolding());
    EXPECT_EQ(store->expansionCount(), 0);
}
