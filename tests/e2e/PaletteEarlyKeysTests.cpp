#include "ExpansionRuntime.h"
#include "Panels/InlineSearchPanel.h"
#include "Panels/InlineSearchView.h"
#include "Platform/Backend.h"
#include "Platform/FrontApplicationService.h"
#include "SnippetFixtures.h"
#include "WindowManagerSuite.h"
#include "X11TestSupport.h"

#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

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
            [&] { return m_runtime->backend().frontApplication().frontApplication().bundleIdentifier == QStringLiteral("Wish"); },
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
            [&] { return m_runtime->backend().frontApplication().frontApplication().bundleIdentifier == QStringLiteral("Wish"); },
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

// Escape typed early closes the palette; the keys before it were the palette's and go with it, and
// the keyboard is free again: a key typed then reaches the window underneath.
TEST_F(PaletteEarlyKeys, EscapeTypedEarlyClosesThePaletteAndFreesTheKeyboard)
{
    ASSERT_TRUE(hotKeyThen({QStringLiteral("s"), QStringLiteral("i"), QStringLiteral("Escape")}, 0));
    ASSERT_TRUE(X11Test::waitFor([] { return InlineSearchPanel::panel() == nullptr; }, generousWaitMs))
        << "the palette is still open with: " << paletteQuery().toStdString();
    ASSERT_TRUE(waitForTargetInFront());
    X11Test::settle(300);
    EXPECT_EQ(m_target->text(), QString());

    ASSERT_TRUE(X11Test::xdotool({"key", "k"}));
    EXPECT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("k"); }, generousWaitMs))
        << "the window underneath holds: " << m_target->text().toStdString();
}

} // namespace
