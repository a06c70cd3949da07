#include "ExpansionRuntime.h"
#include "Panels/InlineSearchPanel.h"
#include "Panels/InlineSearchView.h"
#include "Platform/Backend.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/HotKeyService.h"
#include "Platform/X11/X11Connection.h"
#include "SnippetFixtures.h"
#include "TextTargets.h"
#include "WindowManagerSuite.h"
#include "X11TestSupport.h"
#include "X11Typist.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

// The search palette under a window manager, opened by its hot key over a Tk window, with a user
// who types on right after the hot key, before the palette has come up and taken the keyboard.
class PaletteEarlyKeys : public WindowManagerSuite<>
{
protected:
    void SetUp() override
    {
        WindowManagerSuite::SetUp();
        const auto snippet = [](const QString &abbreviation, const QString &content, int minutesAgo) {
            Snippet s = Fixtures::snippet(abbreviation, {}, QString(), content);
            s.createdAt = s.modifiedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
            return s;
        };
        StoreData library;
        // The newest is listed first before anything is typed: a key that went astray shows.
        library.groups = {Fixtures::group({snippet(QStringLiteral("sig"), QStringLiteral("Best regards"), 5),
                                           snippet(QStringLiteral("addr"), QStringLiteral("42 Harbour Lane"), 1)})};
        library.version = StoreData::requiredVersion(library.groups);
        m_runtime = ExpansionRuntime::start(library);
        ASSERT_TRUE(m_runtime) << "the runtime did not start";
        m_target = X11Test::TkTarget::start();
        ASSERT_TRUE(m_target) << "the Tk target did not start";
        ASSERT_TRUE(X11Test::waitFor(
            [&] { return m_runtime->backend().frontApplication().frontApplication().windowClass == QStringLiteral("Wish"); },
            generousWaitMs))
            << "the target never came to the front";
        ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text().isEmpty(); }, generousWaitMs));
    }

    void TearDown() override
    {
        m_target.reset();
        m_runtime.reset();
    }

    // The hot key, then `keys` (xdotool key names), each `delayMs` after the one before, while the
    // program's event loop runs on: the palette comes up meanwhile.
    static bool hotKeyThen(const QStringList &keys, int delayMs)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs),
                                  QStringLiteral("super+slash")}
                          + keys);
        if (!xdotool.waitForStarted())
            return false;
        return X11Test::waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, generousWaitMs)
            && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

    bool waitForTargetInFront()
    {
        return X11Test::waitFor(
            [&] { return m_runtime->backend().frontApplication().frontApplication().windowClass == QStringLiteral("Wish"); },
            generousWaitMs);
    }

    static QString paletteQuery()
    {
        InlineSearchPanel *palette = InlineSearchPanel::panel();
        return palette ? palette->view()->query() : QStringLiteral("<no palette>");
    }

    std::unique_ptr<ExpansionRuntime> m_runtime;
    std::unique_ptr<X11Test::TkTarget> m_target;
};

// However soon after the hot key the keys come (before the program has even seen the hot key, or
// while the palette is being made and activated), they go into its field in order and the window
// underneath gets none. The keyboard is the palette's own afterwards, and Escape gives it back.
TEST_F(PaletteEarlyKeys, KeysTypedBeforeThePaletteHasTheKeyboardGoIntoItsFieldInOrder)
{
    for (const int delayMs : {0, 30, 200}) {
        SCOPED_TRACE(testing::Message() << "keys " << delayMs << " ms apart");
        ASSERT_TRUE(hotKeyThen({QStringLiteral("s"), QStringLiteral("i"), QStringLiteral("g")}, delayMs));
        ASSERT_TRUE(X11Test::waitFor([] { return paletteQuery() == QStringLiteral("sig"); }, generousWaitMs))
            << "the palette's field holds: " << paletteQuery().toStdString()
            << "\nthe window underneath: " << m_target->text().toStdString();
        X11Test::settle(300);
        EXPECT_EQ(paletteQuery(), QStringLiteral("sig"));
        EXPECT_EQ(m_target->text(), QString()) << "keys for the palette reached the window underneath";

        ASSERT_TRUE(X11Test::xdotool({"key", "x"}));
        EXPECT_TRUE(X11Test::waitFor([] { return paletteQuery() == QStringLiteral("sigx"); }, generousWaitMs))
            << paletteQuery().toStdString();

        ASSERT_TRUE(X11Test::xdotool({"key", "Escape"}));
        ASSERT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() == nullptr; }, generousWaitMs));
        ASSERT_TRUE(waitForTargetInFront());
    }
}

// Return typed with them picks what they found, and the snippet goes where the user was typing.
TEST_F(PaletteEarlyKeys, ReturnTypedEarlyPicksWhatTheEarlyKeysFound)
{
    ASSERT_TRUE(hotKeyThen({QStringLiteral("s"), QStringLiteral("i"), QStringLiteral("g"), QStringLiteral("Return")}, 0));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("Best regards"); }, generousWaitMs))
        << "the window underneath holds: " << m_target->text().toStdString();
    EXPECT_EQ(InlineSearchPanel::panel(), nullptr);
}

// Escape typed early closes the palette; the keys before it were the palette's and go with it,
// and those after it were typed for the window underneath: they reach it once it has the keyboard
// back, in order, and the keyboard is free again afterwards.
TEST_F(PaletteEarlyKeys, KeysAfterAnEarlyEscapeGoToTheWindowUnderneath)
{
    ASSERT_TRUE(hotKeyThen({QStringLiteral("s"), QStringLiteral("i"), QStringLiteral("Escape"), QStringLiteral("o"),
                            QStringLiteral("k")},
                           0));
    ASSERT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() == nullptr; }, generousWaitMs))
        << "the palette is still open with: " << paletteQuery().toStdString();
    ASSERT_TRUE(waitForTargetInFront());
    EXPECT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("ok"); }, generousWaitMs))
        << "the window underneath holds: " << m_target->text().toStdString();

    ASSERT_TRUE(X11Test::xdotool({"key", "k"}));
    EXPECT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("okk"); }, generousWaitMs))
        << "the window underneath holds: " << m_target->text().toStdString();
}

// The hot key freezes the keyboard at its press until the program has seen it. A program too busy
// to look (its main thread blocked for seconds) must not leave the keyboard dead meanwhile: the
// keys typed after the hot key reach the window underneath, and the palette that opens once the
// program wakes up has none of them.
TEST_F(PaletteEarlyKeys, AHotKeyPressedWhileTheProgramIsBlockedLeavesTheKeyboardToTheUser)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                                              QStringLiteral("super+slash"), QStringLiteral("a"), QStringLiteral("b"),
                                              QStringLiteral("c")});
    ASSERT_TRUE(xdotool.waitForStarted());
    // Nothing of the program runs meanwhile: no event loop, no X connection read.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(xdotool.waitForFinished(generousWaitMs));
    EXPECT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("abc"); }, generousWaitMs))
        << "the window underneath holds: " << m_target->text().toStdString()
        << "\nthe palette's field: " << paletteQuery().toStdString();
    X11Test::settle(300);
    if (InlineSearchPanel::panel()) {
        EXPECT_EQ(paletteQuery(), QString());
    }
}

// The hold the hot key starts lasts until the palette has the keys, but never longer than its
// limit, whatever the program is doing: with the main thread blocked right at the hot key, a key
// typed two seconds later reaches the window underneath.
TEST_F(PaletteEarlyKeys, TheHoldEndsByItselfWhileTheProgramIsBlocked)
{
    Platform::HotKeyService &hotKeys = m_runtime->backend().hotKeys();
    bool blocked = false;
    const QMetaObject::Connection block =
        QObject::connect(&hotKeys, &Platform::HotKeyService::hotKeyPressed, &hotKeys, [&](quint32, quint32) {
            if (std::exchange(blocked, true) || !hotKeys.isHoldingKeys())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(Platform::HotKeyService::longestHoldMs + 1500));
        });
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+slash"), QStringLiteral("sleep"),
                                              QStringLiteral("2"), QStringLiteral("key"), QStringLiteral("q")});
    ASSERT_TRUE(xdotool.waitForStarted());
    ASSERT_TRUE(X11Test::waitFor([&] { return blocked; }, generousWaitMs)) << "the hot key did not hold the keyboard";
    QObject::disconnect(block);
    ASSERT_TRUE(xdotool.waitForFinished(generousWaitMs));
    EXPECT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("q"); }, generousWaitMs))
        << "the window underneath holds: " << m_target->text().toStdString()
        << "\nthe palette's field: " << paletteQuery().toStdString();
}

using E2e::Toolkit;
using X11Test::Typist;

// The search hot key typed on the display's own keyboard device (a slave of the core keyboard, as
// a USB keyboard is) with the fingers' own overlaps, over a text widget of each toolkit.
class PaletteKeysBase : public WindowManagerSuite<>
{
protected:
    virtual Toolkit toolkit() const = 0;

    // Evdev codes.
    static constexpr quint16 superKey = 125;
    static constexpr quint16 slashKey = 53;

    void SetUp() override
    {
        WindowManagerSuite::SetUp();
        Snippet steps = Fixtures::snippet(QStringLiteral("five"), {}, QString(),
                                          QStringLiteral("one%key:tab%two%key:tab%three%key:tab%four%key:tab%five"));
        steps.createdAt = steps.modifiedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        StoreData library;
        library.groups = {Fixtures::group({steps})};
        library.version = StoreData::requiredVersion(library.groups);
        m_runtime = ExpansionRuntime::start(library);
        ASSERT_TRUE(m_runtime) << "the runtime did not start";
        m_target = E2e::startTextTarget(toolkit());
        ASSERT_TRUE(m_target) << "the target did not start";
        ASSERT_TRUE(waitForTargetInFront()) << "the target never came to the front";
        ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text().isEmpty(); }, generousWaitMs));
        m_typist = Typist::onCoreKeyboard();
        ASSERT_TRUE(m_typist) << "no keyboard device to type on";
    }

    void TearDown() override
    {
        m_typist.reset();
        m_target.reset();
        m_runtime.reset();
    }

    bool waitForTargetInFront()
    {
        return X11Test::waitFor(
            [&] { return m_target->isFront(m_runtime->backend().frontApplication().frontApplication()); },
            generousWaitMs);
    }

    // Super+/ pressed at `atMs`, the slash held `holdMs`, Super around it.
    static Typist::Stroke searchChord(int atMs, int holdMs)
    {
        Typist::Stroke chord = Typist::key(slashKey, atMs, holdMs);
        chord.with = {superKey};
        return chord;
    }

    // The target's text once it has stood still for a while (or once it is `expected`).
    QString settledText(const QString &expected) { return E2e::settledText(*m_target, {expected}); }

    static QString paletteQuery()
    {
        InlineSearchPanel *palette = InlineSearchPanel::panel();
        return palette ? palette->view()->query() : QString();
    }

    std::unique_ptr<ExpansionRuntime> m_runtime;
    std::unique_ptr<E2e::TextTarget> m_target;
    std::unique_ptr<Typist> m_typist;
};

class PaletteKeysOn : public PaletteKeysBase, public ::testing::WithParamInterface<Toolkit>
{
protected:
    Toolkit toolkit() const override { return GetParam(); }
};

// Cases that do not depend on the toolkit, in Tk.
class PaletteKeys : public PaletteKeysBase
{
protected:
    Toolkit toolkit() const override { return Toolkit::tk; }
};

// Escape soon after the hot key closes the palette, and the user types on at once, the next key
// going down before Escape is up: every key reaches the window underneath, once, in order, and no
// key stays down.
TEST_P(PaletteKeysOn, RolloverAfterAnEarlyEscapeReachesTheWindowInOrder)
{
    const QString typed = QStringLiteral("abc def");
    for (const int escapeAfterMs : {0, 50, 100}) {
        SCOPED_TRACE(testing::Message() << "Escape " << escapeAfterMs << " ms after the chord");
        ASSERT_TRUE(m_target->clear());
        QList<Typist::Stroke> strokes{searchChord(0, 60)};
        const int escapeAt = 60 + escapeAfterMs;
        strokes += Typist::strokes(QStringLiteral("\x1b"), 0, 80, escapeAt);
        // Each key down before the one before it is up (held 70-110 ms, one every 45 ms), the
        // first while Escape is still down.
        QList<Typist::Stroke> keys = Typist::strokes(typed, 45, 0, escapeAt + 40);
        for (qsizetype i = 0; i < keys.size(); ++i)
            keys[i].holdMs = 70 + int((i * 13 + escapeAfterMs) % 41);
        strokes += keys;
        ASSERT_TRUE(m_typist->play(strokes));
        const QString text = settledText(typed);
        EXPECT_EQ(text.toStdString(), typed.toStdString()) << "the palette holds \"" << paletteQuery().toStdString() << '"';
        EXPECT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() == nullptr; }, generousWaitMs));
        EXPECT_EQ(m_typist->keyboardState(), Typist::KeyboardState{}) << "a key was left down";
        ASSERT_TRUE(waitForTargetInFront());
    }
}

// A key pressed while the chord is still down, with the program's main thread away meanwhile (only
// that thread: the others run on): it reaches the palette or the window underneath, once.
TEST_P(PaletteKeysOn, AKeyTypedDuringTheChordWhileTheMainThreadIsAwayIsKept)
{
    for (const int awayMs : {400, 1000}) {
        SCOPED_TRACE(testing::Message() << "main thread away " << awayMs << " ms");
        ASSERT_TRUE(m_target->clear());
        bool away = false;
        QTimer::singleShot(0, [&] {
            away = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(awayMs));
        });
        // The chord once the main thread is away; the key well after the keyboard was thawed.
        ASSERT_TRUE(m_typist->play({searchChord(60, 500), Typist::key(45, 60 + 330, 60)}));
        ASSERT_TRUE(away);
        const QString text = settledText(QStringLiteral("x"));
        E2e::runEventLoop(300);
        const QString query = paletteQuery();
        EXPECT_TRUE((text == QStringLiteral("x") && query.isEmpty()) || (text.isEmpty() && query == QStringLiteral("x")))
            << "the window underneath holds \"" << text.toStdString() << "\", the palette \"" << query.toStdString() << '"';
        if (InlineSearchPanel::panel()) {
            ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\x1b"), 0, 50)));
            ASSERT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() == nullptr; }, generousWaitMs));
        }
        EXPECT_EQ(m_typist->keyboardState(), Typist::KeyboardState{}) << "a key was left down";
        ASSERT_TRUE(waitForTargetInFront());
    }
}

// The search hot key pressed while a snippet of five steps goes in: the snippet goes in whole, and
// the palette opens once it is in.
TEST_P(PaletteKeysOn, TheHotKeyDuringAMultiStepSnippetActsOnceItIsIn)
{
    const QString expanded = QStringLiteral("a one\ttwo\tthree\tfour\tfive");
    QList<Typist::Stroke> strokes = Typist::strokes(QStringLiteral("a \\five"), 80, 50);
    strokes.append(searchChord(strokes.last().atMs + 300, 60));
    ASSERT_TRUE(m_typist->play(strokes));
    EXPECT_EQ(settledText(expanded).toStdString(), expanded.toStdString());
    ASSERT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() != nullptr; }, generousWaitMs))
        << "the hot key did nothing";
    EXPECT_EQ(paletteQuery(), QString());
    ASSERT_TRUE(X11Test::waitFor([] {
        InlineSearchPanel *palette = InlineSearchPanel::panel();
        return palette && palette->isActiveWindow();
    }, generousWaitMs));
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\x1b"), 0, 50)));
    ASSERT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() == nullptr; }, generousWaitMs));
    EXPECT_EQ(settledText(expanded).toStdString(), expanded.toStdString());
}

// The keyboard the hot key froze is thawed within its bound while the main thread is away, even
// when that thread read the hot key's press from the server while it waited for a reply and then
// went on with work that asks the server nothing: keys typed meanwhile reach the window underneath
// before the program is back.
TEST_F(PaletteKeys, TheFreezeIsBoundedWhenAReplyWaitReadTheHotKeysPress)
{
    X11Test::TkTarget &tk = *static_cast<E2e::TkTextTarget &>(*m_target).tk();
    ASSERT_TRUE(tk.eval(QStringLiteral("set ::stamps {}; bind .t <KeyPress-q> {+lappend ::stamps [clock milliseconds]}; set _ ok")));
    Platform::HotKeyService &hotKeys = m_runtime->backend().hotKeys();
    qint64 backAt = 0;
    QTimer::singleShot(0, [&] {
        // Registering a chord asks the server about the keyboard: round trips, until well after
        // the hot key's press came in.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (std::chrono::steady_clock::now() < until) {
            hotKeys.registerHotKey(99, 111, Platform::HotKeyMask::control | Platform::HotKeyMask::option);
            hotKeys.unregisterHotKey(99);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        backAt = QDateTime::currentMSecsSinceEpoch();
    });
    ASSERT_TRUE(m_typist->play({searchChord(60, 60), Typist::key(16, 700, 40), Typist::key(16, 900, 40)}));
    ASSERT_GT(backAt, 0);
    const QStringList stamps = tk.eval(QStringLiteral("set ::stamps")).value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(stamps.size(), 2) << "the keys did not reach the window underneath; the palette holds \""
                                << paletteQuery().toStdString() << '"';
    EXPECT_LT(stamps.constFirst().toLongLong(), backAt) << "the keyboard stayed frozen until the program was back";
    if (InlineSearchPanel::panel()) {
        ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\x1b"), 0, 50)));
        ASSERT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() == nullptr; }, generousWaitMs));
    }
}

// Runs `act` the moment the window it watches gets the first Escape, before anything acts on it.
class OnEscape : public QObject
{
public:
    explicit OnEscape(std::function<void()> act)
        : m_act(std::move(act))
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && event->spontaneous()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_act)
            std::exchange(m_act, nullptr)();
        return false;
    }

private:
    std::function<void()> m_act;
};

// The user types on so soon after Escape that the next keys reach the palette before it has acted
// on Escape, and so before the keyboards are held while it closes: those keys were typed for the
// window underneath and reach it once, in order, and the closing palette acts on none of them
// (Return picks nothing).
TEST_F(PaletteKeys, KeysThatReachThePaletteAfterEscapeGoToTheWindowUnderneath)
{
    Platform::HotKeyService &hotKeys = m_runtime->backend().hotKeys();
    ASSERT_TRUE(m_typist->play({searchChord(0, 60)}));
    ASSERT_TRUE(X11Test::waitFor([&] {
        InlineSearchPanel *palette = InlineSearchPanel::panel();
        return palette && palette->isActiveWindow() && !hotKeys.isHoldingKeys();
    }, generousWaitMs)) << "the palette never took the keyboard";

    // Sent from a connection of the user's, each handled by the server before the palette goes on
    // with Escape: "o" and "k" overlapping, then Return.
    Platform::X11Connection user;
    ASSERT_TRUE(user.isConnected());
    const auto userKey = [&](quint8 type, quint8 keycode) {
        xcb_test_fake_input(user.get(), type, keycode, XCB_CURRENT_TIME, user.root(), 0, 0, 0);
        std::free(xcb_get_input_focus_reply(user.get(), xcb_get_input_focus(user.get()), nullptr));
    };
    constexpr quint8 keyO = 32;
    constexpr quint8 keyK = 45;
    constexpr quint8 keyReturn = 36;
    OnEscape typeOn([&] {
        userKey(XCB_KEY_PRESS, keyO);
        userKey(XCB_KEY_PRESS, keyK);
        userKey(XCB_KEY_RELEASE, keyO);
        userKey(XCB_KEY_RELEASE, keyK);
        userKey(XCB_KEY_PRESS, keyReturn);
        userKey(XCB_KEY_RELEASE, keyReturn);
    });
    InlineSearchPanel::panel()->windowHandle()->installEventFilter(&typeOn);
    ASSERT_TRUE(m_typist->play(Typist::strokes(QStringLiteral("\x1b"), 0, 50)));

    ASSERT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() == nullptr; }, generousWaitMs));
    ASSERT_TRUE(waitForTargetInFront());
    const QString expected = QStringLiteral("ok\n");
    EXPECT_EQ(settledText(expected).toStdString(), expected.toStdString());
    EXPECT_EQ(m_typist->keyboardState(), Typist::KeyboardState{}) << "a key was left down";
}

INSTANTIATE_TEST_SUITE_P(Targets, PaletteKeysOn,
                         ::testing::Values(Toolkit::tk, Toolkit::gtk, Toolkit::qt, Toolkit::xterm),
                         [](const ::testing::TestParamInfo<Toolkit> &param) { return E2e::toolkitLabel(param.param); });

} // namespace
