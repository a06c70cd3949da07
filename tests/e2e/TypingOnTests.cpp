#include "Expansion/ExpansionEngine.h"
#include "ExpansionRuntime.h"
#include "Logging/Log.h"
#include "Platform/Backend.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/KeyboardGrab.h"
#include "Platform/X11/XServerTime.h"
#include "SnippetFixtures.h"
#include "Store/Store.h"
#include "TextTargets.h"
#include "WindowManagerSuite.h"
#include "X11TestSupport.h"
#include "SelectionKeeper.h"
#include "X11Typist.h"

#include <QMap>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace {

using E2e::TextTarget;
using E2e::TkTextTarget;
using E2e::Toolkit;
using E2e::toolkitLabel;
using X11Test::Typist;

// Keys typed on a keyboard of their own while an expansion goes in, in a Tk text widget, a GTK 3
// text view, a Qt text edit and (for steady typing and the hold's traces) xterm and urxvt: either
// nothing was expanded and every key stands as typed, or the whole expansion is in, with every key
// typed meanwhile after it (at its cursor mark), in order.
class TypingOnBase : public WindowManagerSuite<> {
protected:
    void TearDown() override
    {
        m_typist.reset();
        m_target.reset();
        m_runtime.reset();
    }

    virtual Toolkit toolkit() const = 0;

    static Snippet snippet(const QString &abbreviation, const QString &content)
    {
        Snippet s = Fixtures::snippet(abbreviation, {}, QString(), content);
        s.createdAt = s.modifiedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        return s;
    }

    void startWith(const QList<Snippet> &snippets)
    {
        StoreData library;
        library.groups = {Fixtures::group(snippets)};
        library.version = StoreData::requiredVersion(library.groups);
        m_runtime = ExpansionRuntime::start(library);
        ASSERT_TRUE(m_runtime) << "the runtime did not start";

        m_target = E2e::startTextTarget(toolkit());
        ASSERT_TRUE(m_target) << "the target did not start";
        ASSERT_TRUE(X11Test::waitFor(
            [&] { return m_target->isFront(m_runtime->backend().frontApplication().frontApplication()); },
            generousWaitMs))
            << "the target never came to the front";
        // The window has the focus once its own widget answers.
        ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text().isEmpty(); }, generousWaitMs));
        m_typist = Typist::create();
        ASSERT_TRUE(m_typist) << "no keyboard of its own for the typist";
        // The front window must have the core keyboard first: a toolkit may hand its focus on
        // a moment after its window came to the front.
        ASSERT_TRUE(X11Test::waitFor(
            [&] { return m_typist->followCoreFocus(m_runtime->backend().frontApplication().frontApplication().windowId); },
            generousWaitMs))
            << "the front window never got the keyboard";
    }

    // Waits until the target's text is one of `accepted` and stays so for a moment, or until it
    // has stood still for a while; the text then.
    QString outcome(const QStringList &accepted, int stillMs = 1500)
    {
        return E2e::settledText(*m_target, accepted, stillMs);
    }

    // Types the strokes on `typist` (the test's own by default) until their keys reach the server at
    // their pace. A run typed again starts on a cleared line once the last one is over: the
    // keyboards are no longer held and the line stood still.
    Typist::PacedPlay typeAtPace(const QList<Typist::Stroke> &strokes, Typist *typist = nullptr)
    {
        return (typist ? *typist : *m_typist).playAtPace(strokes, [&] { return lastRunIsOver() && m_target->clear(); });
    }

    bool lastRunIsOver()
    {
        outcome({}, 1000);
        if (!X11Test::waitFor([&] { return !m_runtime->backend().keyboardGrab().isHolding(); }, generousWaitMs))
            return false;
        outcome({}, 1000);
        return true;
    }

    // Whether the program, since the last call, cancelled an expansion because a key came before it
    // held the keyboards (its log says so: the key was typed after the match, or was still down when
    // the hold was to begin). With the keys at their pace, that key came after the program's own
    // pauses before the hold had run out: the busy machine held the program back, and the run tells
    // nothing of how it answers a steady typist.
    bool programWasHeldBack()
    {
        Log::waitUntilWritten();
        QFile file(Log::fileURL());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        if (file.size() < m_logRead)
            m_logRead = 0;  // the log started a new generation
        file.seek(m_logRead);
        const QByteArray lines = file.readAll();
        m_logRead = file.pos();
        return lines.contains(QStringLiteral("expansion cancelled \u2014 user input after the match").toUtf8())
            || lines.contains(QStringLiteral("expansion cancelled \u2014 keys held").toUtf8());
    }

    // A run of keys typed at their pace on a cleared line, and the line it left (`read`). A run
    // that did not give the line the case asks about (`asked`) because the program was held back
    // is typed again, up to five times; `programOnTime` tells whether the last one was judged.
    struct TypedRun {
        Typist::PacedPlay played;
        bool programOnTime = true;
        QString text;
    };
    TypedRun typeAndRead(const QList<Typist::Stroke> &strokes, const std::function<QString()> &read,
                         const std::function<bool(const QString &)> &asked)
    {
        TypedRun run;
        int heldBack = 0;
        for (;;) {
            if (!m_target->clear())
                return run;
            programWasHeldBack();
            const Typist::PacedPlay played = typeAtPace(strokes);
            run.played.sent = played.sent;
            run.played.atPace = played.atPace;
            run.played.retyped += played.retyped;
            if (!played.sent)
                return run;
            run.text = read();
            if (asked(run.text) || !played.atPace || !programWasHeldBack())
                return run;
            if (++heldBack == 5) {
                run.programOnTime = false;
                std::printf("[ retyped  ] the program was held back in %d runs, the last one not judged\n", heldBack);
                return run;
            }
            ++run.played.retyped;
            std::printf("[ retyped  ] run typed again: a key came before the program held the keyboards, the "
                        "machine held the program back\n");
            if (!lastRunIsOver())
                return run;
        }
    }

    // How many runs a pace gets: one in the suite, which runs on small machines in a time limit;
    // the outcome table wants more, e.g.
    //   ORTIX_TYPING_RUNS=10 build/tests/ortix_e2e_tests --gtest_filter='Paces/SteadyTyping.*'
    static int runsPerPace()
    {
        bool ok = false;
        const int runs = qEnvironmentVariableIntValue("ORTIX_TYPING_RUNS", &ok);
        return ok && runs > 0 ? runs : 1;
    }

    // The steady sentence at `paceMs` a key, some runs of it; prints the line of the outcome table.
    void typeTheSentence(int paceMs)
    {
        ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("<Sig-OK>")),
                                           snippet(QStringLiteral("ty"), QStringLiteral("<Ty-OK>"))}));
        const QString sentence = QStringLiteral("Hi \\sig and ok \\ty so");
        const QString sig = QStringLiteral("<Sig-OK>");
        const QString ty = QStringLiteral("<Ty-OK>");
        const auto line = [&](bool first, bool second) {
            return QStringLiteral("Hi %1 and ok %2 so").arg(first ? sig : QStringLiteral("\\sig"), second ? ty : QStringLiteral("\\ty"));
        };
        const QStringList accepted{line(true, true), line(true, false), line(false, true), line(false, false)};
        const int runs = runsPerPace();
        int expanded = 0;
        int lost = 0;
        int retyped = 0;
        int heldBack = 0;
        int offPace = 0;
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(run);
            QList<Typist::Stroke> strokes = Typist::strokes(sentence, paceMs, 0);
            for (qsizetype i = 0; i < strokes.size(); ++i)
                strokes[i].holdMs = 80 + int((i * 13 + run * 7) % 41);  // 80-120 ms, as a finger holds
            // Below 200 ms a key the next key comes within the program's own pauses before the hold:
            // a trigger it cancels then is the answer asked about, not a program held back.
            const TypedRun typed = typeAndRead(strokes, [&] { return outcome(accepted); }, [&](const QString &text) {
                return paceMs < 200 || text == accepted.first();
            });
            ASSERT_TRUE(typed.played.sent);
            retyped += typed.played.retyped;
            offPace += int(!typed.played.atPace);
            heldBack += int(!typed.programOnTime);
            // Text is never lost; whether a trigger expands is judged only at the pace meant and
            // with the program on time.
            const QString &text = typed.text;
            if (accepted.contains(text)) {
                if (typed.played.atPace && typed.programOnTime)
                    expanded += int(text.contains(sig)) + int(text.contains(ty));
                if (text != accepted.first())
                    std::printf("[ outcome  ] not expanded: \"%s\"\n", qPrintable(text));
            } else {
                ++lost;
                ADD_FAILURE() << "at " << paceMs << " ms a key the line reads \"" << text.toStdString() << '"';
            }
        }
        const int triggers = 2 * (runs - offPace - heldBack);
        std::printf("[ outcome  ] %s, %d ms a key: %d of %d triggers expanded, %d of %d lines lost or moved text; "
                    "%d runs typed again, %d kept off their pace and %d with the program held back, their "
                    "triggers not counted\n",
                    toolkitLabel(toolkit()).c_str(), paceMs, expanded, triggers, lost, runs, retyped, offPace, heldBack);
        if (paceMs >= 200) {
            // 95 in 100: one trigger of a few runs may find the next key in the settle check.
            EXPECT_GE(expanded, int(0.95 * triggers)) << "at " << paceMs << " ms a key";
        }
    }

    std::unique_ptr<ExpansionRuntime> m_runtime;
    std::unique_ptr<TextTarget> m_target;
    std::unique_ptr<Typist> m_typist;
    qint64 m_logRead = 0;
};

class TypingOn : public TypingOnBase, public ::testing::WithParamInterface<Toolkit> {
protected:
    Toolkit toolkit() const override { return GetParam(); }
};

// What the hold leaves behind, in the toolkits and in the terminals.
class KeyboardHoldOn : public TypingOn {};

// One case a toolkit and a pace, so they run side by side.
class SteadyTyping : public TypingOnBase, public ::testing::WithParamInterface<std::tuple<Toolkit, int>> {
protected:
    Toolkit toolkit() const override { return std::get<0>(GetParam()); }
};

// The next key at every moment from at once to well after the paste: the trigger and the keys as
// typed, or the expansion and then the keys; never a part of either.
TEST_P(TypingOn, TheNextKeyAtAnyMomentAfterTheTrigger)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("<Sig-OK>"))}));
    const QString cancelled = QStringLiteral("\\sigxy");
    const QString expanded = QStringLiteral("<Sig-OK>xy");
    QMap<QString, int> outcomes;
    for (int gapMs = 0; gapMs <= 500; gapMs += 20) {
        SCOPED_TRACE(gapMs);
        ASSERT_TRUE(m_target->clear());
        const int holdMs = 80 + (gapMs * 7) % 71;  // 80-150 ms
        QList<Typist::Stroke> strokes = Typist::strokes(QStringLiteral("\\sig"), 60, 90);
        strokes.last().holdMs = holdMs;
        const int lastKeyAt = strokes.last().atMs;
        strokes += Typist::strokes(QStringLiteral("xy"), 60, 90, lastKeyAt + gapMs);
        ASSERT_TRUE(typeAtPace(strokes).sent);
        const QString text = outcome({cancelled, expanded});
        EXPECT_TRUE(text == cancelled || text == expanded)
            << "next key " << gapMs << " ms after the trigger: the line reads \"" << text.toStdString() << '"';
        ++outcomes[text == cancelled ? QStringLiteral("cancelled") : text == expanded ? QStringLiteral("expanded") : text];
    }
    QStringList table;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        table.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
    std::printf("[ outcome  ] %s sweep: %s\n", toolkitLabel(toolkit()).c_str(), qPrintable(table.join(u", ")));
    EXPECT_GE(outcomes.value(QStringLiteral("expanded")), 1) << "a late enough key must find the expansion in";
}

// Steady typing of a sentence with two triggers: no run loses or moves text, and from 200 ms a
// key on nearly every trigger expands.
TEST_P(SteadyTyping, NoTextIsLostAndTheTriggersExpand)
{
    ASSERT_NO_FATAL_FAILURE(typeTheSentence(std::get<1>(GetParam())));
}

// Keys typed while a long paste goes in and the cursor walks back to its mark, and while a text,
// a Tab and a text go in one after the other: all of them at the cursor, after the expansion.
TEST_P(TypingOn, KeysTypedDuringAMultiStepSnippetGoInAtItsCursor)
{
    const QString body(3000, u'y');
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("far"), body + QStringLiteral("%|END")),
                                       snippet(QStringLiteral("tab"), QStringLiteral("Name%key:tab%Rest"))}));
    const struct {
        QString trigger;
        QString expected;
    } cases[] = {
        {QStringLiteral("\\far"), body + QStringLiteral("kkkkkkEND")},
        {QStringLiteral("\\tab"), QStringLiteral("Name\tRestkkkkkk")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trigger.toStdString());
        QList<Typist::Stroke> strokes = Typist::strokes(c.trigger, 60, 90);
        // Past the settle check, and on through the steps.
        strokes += Typist::strokes(QStringLiteral("kkkkkk"), 70, 60, strokes.last().atMs + 250);
        // The program is through with the snippet once it counted it: the keys it held went in
        // before. A busy target may take a while to show them.
        int counted = m_runtime->store().expansionCount();
        const auto read = [&] {
            X11Test::waitFor([&] { return m_runtime->store().expansionCount() > counted; }, generousWaitMs);
            counted = m_runtime->store().expansionCount();
            return outcome({c.expected}, 2500);
        };
        const TypedRun typed = typeAndRead(strokes, read, [&](const QString &text) { return text == c.expected; });
        ASSERT_TRUE(typed.played.sent);
        EXPECT_EQ(typed.text.toStdString(), c.expected.toStdString());
    }
}

// Escape, or the pause hot key, stops a long run of keys and goes nowhere; the keyboard is free
// again afterwards.
TEST_P(TypingOn, EscapeStopsALongSnippetAndTheKeyboardIsFreeAfterwards)
{
    QString content;
    for (int i = 0; i < 60; ++i)
        content += QStringLiteral("%key:x%");
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("long"), content)}));
    const auto xs = [](const QString &text) { return int(text.count(u'x')); };

    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\\long"), 60, 50)));
    ASSERT_TRUE(X11Test::waitFor([&] { return xs(m_target->text()) >= 3; }, generousWaitMs))
        << "the snippet did not start: \"" << m_target->text().toStdString() << '"';
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\x1b"), 0, 50)));
    const QString stopped = outcome({}, 1500);
    EXPECT_LT(xs(stopped), 60) << "the run went on to its end";
    EXPECT_FALSE(stopped.contains(QStringLiteral("<ESC>"))) << "Escape reached the window";
    EXPECT_EQ(m_runtime->store().expansionCount(), 0);

    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("z"), 0, 50)));
    EXPECT_TRUE(X11Test::waitFor([&] { return m_target->text().endsWith(u'z'); }, 5000))
        << "the key after the stop did not reach the window: \"" << m_target->text().toStdString() << '"';

    // The pause hot key (Control+Alt+Super+P) on the held keyboard: it pauses expansion, which
    // stops the run, and types nothing.
    ASSERT_TRUE(m_target->clear());
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\\long"), 60, 50)));
    ASSERT_TRUE(X11Test::waitFor([&] { return xs(m_target->text()) >= 3; }, generousWaitMs));
    Typist::Stroke pause = Typist::strokes(QStringLiteral("p"), 0, 50).constFirst();
    pause.with = {29, 56, 125};
    ASSERT_TRUE(m_typist->play({pause}));
    EXPECT_TRUE(X11Test::waitFor([&] { return !m_runtime->store().settings().expansionEnabled; }, 5000));
    const QString paused = outcome({}, 1500);
    EXPECT_LT(xs(paused), 60) << "the run went on to its end";
    EXPECT_FALSE(paused.contains(u'p')) << "the hot key reached the window";
}

// The hold leaves no trace in the server: typed on the display's own keyboard (a slave of the core
// keyboard) and on a keyboard of its own, the trigger's last key held from a tap to a second gives
// one of the two outcomes, and afterwards no key is down and no modifier in force.
TEST_P(KeyboardHoldOn, ATriggersLastKeyHeldLongLeavesNoKeyDown)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("<Sig-OK>"))}));
    const std::unique_ptr<Typist> core = Typist::onCoreKeyboard();
    ASSERT_TRUE(core);
    const struct {
        const char *name;
        Typist *typist;
    } keyboards[] = {{"core", core.get()}, {"own", m_typist.get()}};
    const QString expanded = QStringLiteral("x <Sig-OK> ok");
    const QString typed = QStringLiteral("x \\sig ok");
    // Held past the keyboard's repeat delay, the key repeats as it would without the program.
    const QRegularExpression repeated(QStringLiteral("^x \\\\sig+ ok$"));
    const Typist::KeyboardState nothingDown;
    QStringList table;
    for (const auto &keyboard : keyboards) {
        for (const int holdMs : {50, 100, 160, 200, 250, 400, 1000}) {
            SCOPED_TRACE(std::string(keyboard.name) + " keyboard, last key held " + std::to_string(holdMs) + " ms");
            ASSERT_TRUE(m_target->clear());
            QList<Typist::Stroke> strokes = Typist::strokes(QStringLiteral("x \\sig"), 150, 90);
            strokes.last().holdMs = holdMs;
            strokes += Typist::strokes(QStringLiteral(" ok"), 150, 90, strokes.last().atMs + holdMs + 150);
            ASSERT_TRUE(typeAtPace(strokes, keyboard.typist).sent);
            const QString text = outcome({expanded, typed});
            const bool asTyped = text == typed || (holdMs >= 600 && repeated.match(text).hasMatch());
            EXPECT_TRUE(text == expanded || asTyped) << "the line reads \"" << text.toStdString() << '"';
            EXPECT_EQ(core->keyboardState(), nothingDown) << "left down on the core keyboard";
            EXPECT_EQ(m_typist->keyboardState(), nothingDown) << "left down on the typist's keyboard";
            table.append(QStringLiteral("%1/%2ms:%3").arg(QLatin1String(keyboard.name)).arg(holdMs)
                             .arg(text == expanded ? QStringLiteral("expanded") : asTyped ? QStringLiteral("typed") : text));
        }
    }
    std::printf("[ outcome  ] %s held last key: %s\n", toolkitLabel(toolkit()).c_str(), qPrintable(table.join(u' ')));
}

// A modifier the user presses during the expansion and still holds when it ends stays in force
// for the keys after it, on the display's own keyboard; released, it leaves nothing down.
TEST_P(KeyboardHoldOn, AModifierHeldAcrossTheEndStaysInForce)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("<Sig-OK>"))}));
    m_typist = Typist::onCoreKeyboard();
    ASSERT_TRUE(m_typist);
    // Control and AltGr type nothing of their own in a text widget: they are looked for in the
    // server's state while held.
    const struct {
        const char *name;
        quint16 key;
        quint8 mask;
        QString typedMeanwhile;
        QString held;
    } cases[] = {
        {"Shift", 42, 0x01, QStringLiteral("abcdef"), QStringLiteral("<Sig-OK>ABCDEF")},
        {"Control", 29, 0x04, QString(), QStringLiteral("<Sig-OK>")},
        {"AltGr", 100, 0x08, QString(), QStringLiteral("<Sig-OK>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_target->clear());
        // The modifier goes down once the program holds the keyboards, however long a busy machine
        // keeps it from getting there (pressed before, the program waits for it to go up and then
        // gives up: the other outcome), and the keys after it follow at a typist's pace.
        ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\\sig"), 80, 50)));
        ASSERT_TRUE(X11Test::waitFor([&] { return m_runtime->backend().keyboardGrab().isHolding(); }, generousWaitMs))
            << "the program never held the keyboards: \"" << m_target->text().toStdString() << '"';
        QList<Typist::Stroke> strokes{Typist::key(c.key, 0, 0, Typist::Part::pressOnly)};
        strokes += Typist::strokes(c.typedMeanwhile, 80, 50, 50);
        ASSERT_TRUE(m_typist->play(strokes));
        // The trigger as typed is also what shows until the expansion is in.
        const QString text = outcome({c.held}, 2500);
        EXPECT_EQ(text.toStdString(), c.held.toStdString());
        const std::optional<Typist::KeyboardState> held = m_typist->keyboardState();
        ASSERT_TRUE(held);
        EXPECT_EQ(held->modifiers & c.mask, c.mask) << c.name << " is no longer in force";

        QList<Typist::Stroke> after{Typist::key(c.key, 0, 0, Typist::Part::releaseOnly)};
        after += Typist::strokes(QStringLiteral("def"), 80, 50, 100);
        ASSERT_TRUE(m_typist->play(after));
        const QString expected = c.held + QStringLiteral("def");
        EXPECT_EQ(outcome({expected}).toStdString(), expected.toStdString());
        EXPECT_EQ(m_typist->keyboardState(), Typist::KeyboardState{}) << "left down after the release";
    }
}

// A key pressed during the expansion repeats as it would without the program: the repeats the
// server made during the hold go in with the other keys, a key still held afterwards repeats on in
// its own rhythm (not from the moment the replay pressed it again), and it stops with its release.
TEST_P(KeyboardHoldOn, AKeyHeldThroughTheExpansionRepeatsAsWithoutIt)
{
    QString keySteps;
    for (int i = 0; i < 25; ++i)
        keySteps += QStringLiteral("%key:x%");
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("tab"), QStringLiteral("Name%key:tab%Rest")),
                                       snippet(QStringLiteral("long"), keySteps)}));
    m_typist = Typist::onCoreKeyboard();
    ASSERT_TRUE(m_typist);
    // How many times "k" stands after `lead` once the trigger and a "k" held `holdMs` from 250 ms
    // after it are typed; -1 when the line has another shape.
    const auto typedKs = [&](const QString &trigger, const QString &lead, int holdMs) -> qsizetype {
        QList<Typist::Stroke> strokes = Typist::strokes(trigger, 80, 50);
        strokes += Typist::strokes(QStringLiteral("k"), 0, holdMs, strokes.last().atMs + 250);
        const QRegularExpression shape(QStringLiteral("^%1(k+)$").arg(QRegularExpression::escape(lead)));
        const QString text = typeAndRead(strokes, [&] { return outcome({}, 1000); },
                                         [&](const QString &line) { return shape.match(line).hasMatch(); }).text;
        const QRegularExpressionMatch match = shape.match(text);
        if (!match.hasMatch()) {
            ADD_FAILURE() << "the line reads \"" << text.toStdString() << '"';
            return -1;
        }
        return match.capturedLength(1);
    };
    const struct {
        const char *name;
        QString trigger;
        QString expansion;
        int holdMs;
        // The program's main thread away this long from the moment the hold ends, past the start
        // of the key's repeat: a busy machine's worst case for the repeats typed after the end.
        int awayMs = 0;
    } cases[] = {
        // The hold is over before the key's repeat delay: it repeats after the end only.
        {"held on past the end", QStringLiteral("\\tab"), QStringLiteral("Name\tRest"), 2000},
        {"held on past the end, the program away", QStringLiteral("\\tab"), QStringLiteral("Name\tRest"), 2000, 900},
        // Twenty-five key steps hold the keyboard for about three seconds: the key repeats and is
        // let go within the hold.
        {"let go within the hold", QStringLiteral("\\long"), QString(25, u'x'), 1200},
    };
    QStringList table;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same keys with the program expanding nothing: a trigger of no snippet.
        const qsizetype without = typedKs(QStringLiteral("\\tax"), QStringLiteral("\\tax"), c.holdMs);
        QTimer away;
        bool held = false;
        if (c.awayMs > 0) {
            away.setInterval(5);
            QObject::connect(&away, &QTimer::timeout, [&] {
                if (m_runtime->backend().keyboardGrab().isHolding()) {
                    held = true;
                } else if (held) {
                    held = false;
                    away.stop();
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.awayMs));
                }
            });
            away.start();
        }
        const qsizetype with = typedKs(c.trigger, c.expansion, c.holdMs);
        away.stop();
        ASSERT_GT(without, 0);
        ASSERT_GT(with, 0);
        // Either run may have a repeat more or less, the server's repeat timer firing late on a
        // busy machine; a key that also repeated on the program's device, whose repeat began anew
        // at the replay, or whose repeats during the hold were dropped, is several off.
        EXPECT_NEAR(double(with), double(without), std::max(2.0, 0.1 * double(without))) << "a key held " << c.holdMs << " ms";
        EXPECT_EQ(m_typist->keyboardState(), Typist::KeyboardState{}) << "left down after the release";
        table.append(QStringLiteral("%1 %2 ms: %3 with, %4 without").arg(QLatin1String(c.name)).arg(c.holdMs).arg(with).arg(without));
    }
    std::printf("[ outcome  ] %s, a key held through the expansion typed: %s\n", toolkitLabel(toolkit()).c_str(),
                qPrintable(table.join(QStringLiteral("; "))));
}

// The target stops (SIGSTOP, as a debugger or a job-control stop does) 100 ms after the trigger,
// keys are typed on the display's keyboard while it is stopped, and it goes on 3 s later: it
// pastes the expansion and then takes the keys, or (stopped before the program's check) takes
// the trigger and the keys as typed. A key never goes in ahead of the text it pastes.
TEST_P(KeyboardHoldOn, KeysTypedWhileTheTargetIsStoppedComeAfterTheExpansion)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("<Sig-OK>"))}));
    m_typist = Typist::onCoreKeyboard();
    ASSERT_TRUE(m_typist);
    const QString expanded = QStringLiteral("a <Sig-OK>bbbbb");
    const QString cancelled = QStringLiteral("a \\sigbbbbb");
    const pid_t pid = pid_t(m_target->pid());
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("a \\sig"), 60, 50)));
    X11Test::settle(100);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QElapsedTimer stopped;
    stopped.start();
    const bool typed = m_typist->play(Typist::strokes(QStringLiteral("bbbbb"), 80, 50, 100));
    X11Test::settle(int(std::max<qint64>(0, 3000 - stopped.elapsed())));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(typed);
    const QString text = outcome({expanded, cancelled}, 2500);
    EXPECT_TRUE(text == expanded || text == cancelled) << "the line reads \"" << text.toStdString() << '"';
    EXPECT_EQ(m_typist->keyboardState(), Typist::KeyboardState{}) << "left down after the hold";
}

// A keyboard plugged in while a multi-step snippet goes in, typing at once: its keys are held as
// the others are and go in after the expansion.
TEST_P(TypingOn, AKeyboardAddedDuringAMultiStepSnippetIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("tab"), QStringLiteral("Name%key:tab%Rest%key:tab%More"))}));
    const QString expanded = QStringLiteral("Name\tRest\tMorekkk");
    const QString cancelled = QStringLiteral("\\tabkkk");
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\\tab"), 60, 40)));
    X11Test::settle(200);
    const std::unique_ptr<Typist> plugged = Typist::create();
    ASSERT_TRUE(plugged);
    ASSERT_TRUE(plugged->followCoreFocus());
    // The first key 30 ms after the keyboard appeared: one that reaches a window before the
    // program has heard of its keyboard cannot be held.
    ASSERT_TRUE(plugged->play(Typist::strokes(QStringLiteral("kkk"), 60, 40, 30)));
    const QString text = outcome({expanded, cancelled}, 2500);
    EXPECT_TRUE(text == expanded || text == cancelled) << "the line reads \"" << text.toStdString() << '"';
    std::printf("[ outcome  ] %s, a keyboard added during the snippet: %s\n", toolkitLabel(toolkit()).c_str(),
                text == expanded ? "expanded" : text == cancelled ? "cancelled" : "lost text");
}

INSTANTIATE_TEST_SUITE_P(Toolkits, TypingOn, ::testing::Values(Toolkit::tk, Toolkit::gtk, Toolkit::qt),
                         [](const ::testing::TestParamInfo<Toolkit> &param) { return toolkitLabel(param.param); });

INSTANTIATE_TEST_SUITE_P(Targets, KeyboardHoldOn,
                         ::testing::Values(Toolkit::tk, Toolkit::gtk, Toolkit::qt, Toolkit::xterm, Toolkit::urxvt),
                         [](const ::testing::TestParamInfo<Toolkit> &param) { return toolkitLabel(param.param); });

std::string paceLabel(const ::testing::TestParamInfo<std::tuple<Toolkit, int>> &param)
{
    return toolkitLabel(std::get<0>(param.param)) + "At" + std::to_string(std::get<1>(param.param)) + "ms";
}

INSTANTIATE_TEST_SUITE_P(Paces, SteadyTyping,
                         ::testing::Combine(::testing::Values(Toolkit::tk, Toolkit::gtk, Toolkit::qt),
                                            ::testing::Values(100, 150, 200, 250, 300, 400)),
                         paceLabel);

// A terminal pastes its own way (Shift+Insert through PRIMARY for xterm): the sentence there too,
// at the paces a user types.
INSTANTIATE_TEST_SUITE_P(TerminalPaces, SteadyTyping,
                         ::testing::Combine(::testing::Values(Toolkit::xterm), ::testing::Values(150, 200, 250, 300, 400)),
                         paceLabel);

// A target busy for 3 s from 100 ms on when the paste key reaches it, with a secret on the user's
// clipboard and keys typed on while it is busy: it reads the paste key once it is free again, well
// past the two seconds a paste may take, and pastes the expansion, never the secret, with the keys
// after it; the secret is back on the clipboard afterwards. Qt windows list the window manager's
// ping, by which a busy program is told from one that will never paste; Tk windows do not, and
// are busy in a blocking `after` or in a loop of Tcl. Busy for 7 s, past the longest the keyboards
// are held for it, a Tk window gets the secret back on the clipboard before it pastes, and its
// paste still gets the expansion (no keys typed on there: they go in when the hold ends).
struct BusySpell {
    const char *label;
    Toolkit toolkit;
    // Makes a Tk target busy; none: the target's own way.
    const char *tkScript = nullptr;
    bool typesOn = true;
};

void PrintTo(const BusySpell &spell, std::ostream *out)
{
    *out << spell.label;
}

class BusyTarget : public TypingOnBase, public ::testing::WithParamInterface<BusySpell> {
protected:
    Toolkit toolkit() const override { return GetParam().toolkit; }

    X11Test::TkTarget &tk() { return *static_cast<TkTextTarget &>(*m_target).tk(); }
    bool makeBusy()
    {
        const char *script = GetParam().tkScript;
        return script ? tk().eval(QString::fromLatin1(script)).has_value() : m_target->makeBusy();
    }
};

TEST_P(BusyTarget, PastesTheExpansionAndNeverTheUsersClipboard)
{
    const QString secret = QStringLiteral("correct horse battery staple");
    const std::unique_ptr<X11Test::TkTarget> keeper = X11Test::TkTarget::start(QStringLiteral("keeper"));
    ASSERT_TRUE(keeper) << "wish did not start";
    ASSERT_TRUE(X11Test::keepSelections(*keeper, secret, QStringLiteral("selected")));
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("<Sig-OK>"))}));
    m_typist = Typist::onCoreKeyboard();
    ASSERT_TRUE(m_typist);
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("x "), 60, 50)));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("x "); }, generousWaitMs));
    ASSERT_TRUE(makeBusy());
    // The trigger, and keys on at a typist's pace through the busy spell and past the time a
    // paste may take.
    QList<Typist::Stroke> strokes = Typist::strokes(QStringLiteral("\\sig"), 60, 50);
    const QString typedOn = GetParam().typesOn ? QStringLiteral(" ok") : QString();
    if (!typedOn.isEmpty())
        strokes += Typist::strokes(typedOn, 300, 120, strokes.last().atMs + 2200);
    ASSERT_TRUE(m_typist->play(strokes));
    // A Tk window reads its commands once the spell is over.
    if (GetParam().tkScript) {
        ASSERT_TRUE(tk().eval(QStringLiteral("set _ ok")));
    }
    const QString expanded = QStringLiteral("x <Sig-OK>") + typedOn;
    const QString cancelled = QStringLiteral("x \\sig") + typedOn;
    const QString text = outcome({expanded, cancelled}, 2500);
    EXPECT_TRUE(text == expanded || text == cancelled) << "the line reads \"" << text.toStdString() << '"';
    EXPECT_FALSE(text.contains(secret)) << "the target pasted the user's clipboard";
    std::optional<QString> seen;
    EXPECT_TRUE(X11Test::waitFor(
        [&] {
            seen = X11Test::selectionText(*keeper, QStringLiteral("CLIPBOARD"));
            return seen == secret;
        },
        generousWaitMs))
        << "the clipboard holds " << seen.value_or(QStringLiteral("nothing (no owner)")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Spells, BusyTarget,
                         ::testing::Values(BusySpell{"qt", Toolkit::qt},
                                           BusySpell{"tkAfter", Toolkit::tk, "after 100 {after 3000}; set _ ok"},
                                           BusySpell{"tkLoop", Toolkit::tk,
                                                     "after 100 {set ::until [expr {[clock milliseconds] + 3000}];"
                                                     " while {[clock milliseconds] < $::until} {}}; set _ ok"},
                                           BusySpell{"tkPastTheHold", Toolkit::tk, "after 100 {after 7000}; set _ ok", false}),
                         [](const ::testing::TestParamInfo<BusySpell> &spell) { return std::string(spell.param.label); });

// Cases that do not depend on the toolkit, in Tk.
class KeyboardHold : public TypingOnBase {
protected:
    Toolkit toolkit() const override { return Toolkit::tk; }

    // The key names the Tk window was given, in order.
    QStringList keysSeen() { return tk().eval(QStringLiteral("set ::keys")).value_or(QString()).split(u' ', Qt::SkipEmptyParts); }

    X11Test::TkTarget &tk() { return *static_cast<TkTextTarget &>(*m_target).tk(); }
};

// The main thread stands still for 5 s in the middle of a long snippet: the keyboards come free
// within 2 s all the same, and keys typed then reach the window while the program still sleeps.
TEST_F(KeyboardHold, TheKeyboardsComeFreeWhileTheMainThreadIsBlocked)
{
    QString content;
    for (int i = 0; i < 60; ++i)
        content += QStringLiteral("%key:x%");
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("long"), content)}));
    // The server's time stamps of the keys (its monotonic clock in milliseconds): when Tk gets
    // round to its binding on a busy machine does not count.
    ASSERT_TRUE(tk().eval(QStringLiteral("set ::stamps {}; bind .t <KeyPress-q> {+lappend ::stamps %t}; set _ ok")));
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\\long"), 60, 50)));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_runtime->backend().keyboardGrab().isHolding(); }, generousWaitMs));

    quint64 blockedAt = 0;
    QTimer::singleShot(0, [&] {
        blockedAt = XServerTime::nowMillis();
        std::this_thread::sleep_for(std::chrono::seconds(5));
    });
    // Typed on their own thread while the main thread sleeps: a q every 100 ms from 0.3 s to 4 s.
    QList<Typist::Stroke> keys;
    for (int at = 300; at <= 4000; at += 100)
        keys.append(Typist::key(16, at, 30));
    ASSERT_TRUE(m_typist->play(keys));
    ASSERT_GT(blockedAt, 0u);
    const QStringList stamps =
        tk().eval(QStringLiteral("set ::stamps")).value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    ASSERT_FALSE(stamps.isEmpty()) << "no key reached the window";
    const qint64 firstMs = qint32(stamps.constFirst().toUInt() - quint32(blockedAt));
    std::printf("[ measured ] main thread blocked: the first key reached the window %lld ms into the block\n",
                static_cast<long long>(firstMs));
    EXPECT_LT(firstMs, 2500) << "the keyboards stayed held while the main thread was blocked";
    EXPECT_FALSE(m_runtime->backend().keyboardGrab().isHolding());
}

// A hot key chord pressed during the hold acts (the pause key) and leaves no modifier of it to be
// typed again on its own: a lone Super is a desktop shortcut of its own.
TEST_F(KeyboardHold, AHotKeyChordDuringTheHoldLeavesNoLoneModifier)
{
    QString content;
    for (int i = 0; i < 60; ++i)
        content += QStringLiteral("%key:x%");
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("long"), content)}));
    ASSERT_TRUE(tk().eval(QStringLiteral("set ::keys {}; bind .t <KeyPress> {+lappend ::keys %K}; set _ ok")));
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\\long"), 60, 50)));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text().count(u'x') >= 3; }, generousWaitMs));
    Typist::Stroke pause = Typist::strokes(QStringLiteral("p"), 0, 50).constFirst();
    pause.with = {29, 56, 125};
    ASSERT_TRUE(m_typist->play({pause}));
    EXPECT_TRUE(X11Test::waitFor([&] { return !m_runtime->store().settings().expansionEnabled; }, 5000));
    outcome({}, 1500);
    const QStringList seen = keysSeen();
    for (const QString &modifier : {QStringLiteral("Control_L"), QStringLiteral("Alt_L"), QStringLiteral("Super_L")})
        EXPECT_FALSE(seen.contains(modifier)) << modifier.toStdString() << " was typed on its own: " << seen.join(u' ').toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("p"))) << "the hot key's key reached the window";
}

} // namespace
