#include "ExpansionRuntime.h"
#include "Panels/InlineSearchPanel.h"
#include "Panels/InlineSearchView.h"
#include "Platform/Backend.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/HotKeyService.h"
#include "SnippetFixtures.h"
#include "WindowManagerSuite.h"
#include "X11TestSupport.h"

#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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

} // namespace
