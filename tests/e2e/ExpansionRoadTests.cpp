#include "Expansion/ExpansionEngine.h"
#include "ExpansionRuntime.h"
#include "Platform/Backend.h"
#include "Platform/ClipboardService.h"
#include "Platform/FrontApplicationService.h"
#include "Store/Store.h"
#include "WindowManagerSuite.h"
#include "X11TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// What a window manager too busy to answer leaves behind: when the panel it watches hides, the
// window manager stops answering for a while, the keyboard focus goes to the root window, and
// the closed panel stays named active until the window manager catches up.
class BusyWindowManager : public QObject {
public:
    static constexpr int busyMs = 700;

    explicit BusyWindowManager(X11Test::WindowManager &manager)
        : m_manager(manager)
        , m_connection(xcb_connect(nullptr, &m_screen))
    {
    }
    ~BusyWindowManager() override
    {
        m_manager.setBusy(false);
        xcb_disconnect(m_connection);
    }

    bool isConnected() const { return !xcb_connection_has_error(m_connection); }
    bool happened() const { return m_happened; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !m_happened) {
            m_happened = true;
            m_manager.setBusy(true);
            focusRoot();
            QTimer::singleShot(busyMs, this, [this] { m_manager.setBusy(false); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void focusRoot()
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screen && screens.rem; ++i)
            xcb_screen_next(&screens);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, screens.data->root, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    X11Test::WindowManager &m_manager;
    int m_screen = 0;
    xcb_connection_t *m_connection;
    bool m_happened = false;
};

// The whole road of a typed abbreviation on a real X server: a library file on disk, keys typed
// with xdotool into another program (a Tk text widget), the engine hearing them through raw
// input, the injector at the program's own pace, and the target's text read back. Every wait
// polls generously, so a loaded machine is slow but not wrong.
class ExpansionRoad : public WindowManagerSuite<> {
protected:
    // How long a thing that must not happen is given to happen anyway: well over an injection.
    static constexpr int quietMs = 2000;

    void TearDown() override
    {
        m_targets.clear();
        m_runtime.reset();
    }

    static Snippet snippet(const QString &abbreviation, const QString &content)
    {
        Snippet s;
        s.id = QUuid::createUuid();
        s.abbreviation = abbreviation;
        s.content = content;
        s.createdAt = s.modifiedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        return s;
    }

    // Writes the library, starts the runtime on it and opens the Tk target in front.
    void startWith(const QList<Snippet> &snippets, const AppSettings &settings = {})
    {
        SnippetGroup group;
        group.id = QUuid::createUuid();
        group.name = QStringLiteral("Group");
        group.snippets = snippets;
        StoreData library;
        library.groups = {group};
        library.version = StoreData::requiredVersion(library.groups);
        library.settings = settings;
        m_runtime = ExpansionRuntime::start(library);
        ASSERT_TRUE(m_runtime) << "the runtime did not start";
        ASSERT_EQ(m_runtime->store().groups().size(), 1);
        ASSERT_TRUE(openTarget(QStringLiteral("wish")));
    }

    // A Tk window of its own class ("wish" gives "Wish"), brought to the front with the keyboard.
    // Nothing when wish did not start.
    X11Test::TkTarget *openTarget(const QString &name)
    {
        auto target = X11Test::TkTarget::start(name);
        EXPECT_TRUE(target) << "wish did not start";
        if (!target)
            return nullptr;
        X11Test::TkTarget *added = target.get();
        m_targets.push_back(std::move(target));
        // Tk sets no _NET_WM_PID, so the window is known by its class.
        const QString windowClass = name.left(1).toUpper() + name.mid(1);
        EXPECT_TRUE(X11Test::waitFor(
            [&] {
                return m_runtime->backend().frontApplication().frontApplication().windowClass == windowClass;
            },
            generousWaitMs))
            << "the target never came to the front";
        return added;
    }

    X11Test::TkTarget &target() { return *m_targets.front(); }
    Store &store() { return m_runtime->store(); }
    ExpansionEngine &engine() { return m_runtime->engine(); }

    static void type(const QString &text)
    {
        ASSERT_TRUE(X11Test::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}));
    }

    static void key(const QString &keys)
    {
        ASSERT_TRUE(X11Test::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"), keys}));
    }

    void expectText(X11Test::TkTarget &in, const QString &expected)
    {
        QString seen;
        const bool reached = X11Test::waitFor(
            [&] {
                seen = in.text();
                return seen == expected;
            },
            generousWaitMs);
        EXPECT_TRUE(reached) << "expected \"" << expected.toStdString() << "\", the target holds \""
                             << seen.toStdString() << '"';
    }

    void expectText(const QString &expected) { expectText(target(), expected); }

    // An injection has run to its end (clipboard restored, undo offered) once it is counted.
    void expectExpansions(qint64 count)
    {
        EXPECT_TRUE(X11Test::waitFor([&] { return store().expansionCount() == count; }, generousWaitMs))
            << "expansions counted: " << store().expansionCount();
    }

    void expectNothingHappens(const QString &text)
    {
        X11Test::settle(quietMs);
        EXPECT_EQ(target().text(), text);
        EXPECT_EQ(store().expansionCount(), 0);
    }

    // Types the trigger of a snippet with one text field, waits for the panel to take the keyboard,
    // types `value` and Return. `onClose`, when given, watches the panel from then on.
    void fillInThePanel(const QString &value, QObject *onClose = nullptr)
    {
        type(QStringLiteral("\\hi"));
        ASSERT_TRUE(X11Test::waitFor(
            [&] {
                QWidget *panel = m_runtime->panel();
                // The cursor goes into the field once the panel has settled; the user waits for it.
                const QWidget *focus = QApplication::focusWidget();
                return panel && panel->isVisible() && focus && focus->window() == panel
                    && focus->inherits("QLineEdit");
            },
            generousWaitMs))
            << "the panel never put the cursor into its field";
        EXPECT_EQ(target().text(), QStringLiteral("\\hi")) << "nothing typed before the form is done";
        if (onClose)
            m_runtime->panel()->installEventFilter(onClose);
        type(value);
        key(QStringLiteral("Return"));
    }

    std::unique_ptr<ExpansionRuntime> m_runtime;
    std::vector<std::unique_ptr<X11Test::TkTarget>> m_targets;
};

TEST_F(ExpansionRoad, AnImmediateTriggerIsReplacedByItsText)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("Best regards"))}));

    type(QStringLiteral("Hi \\sig"));
    expectText(QStringLiteral("Hi Best regards"));
    expectExpansions(1);
    EXPECT_EQ(engine().buffer(), QString()) << "the program's own keys are not typing";

    // The typing goes on after an expansion as before it.
    type(QStringLiteral(", \\sig"));
    expectText(QStringLiteral("Hi Best regards, Best regards"));
    expectExpansions(2);
}

TEST_F(ExpansionRoad, ATerminatedTriggerGetsItsTerminatorTypedBack)
{
    AppSettings settings;
    settings.expandImmediately = false;
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("Best regards"))}, settings));

    type(QStringLiteral("\\sig"));
    X11Test::settle(quietMs);
    EXPECT_EQ(target().text(), QStringLiteral("\\sig")) << "no expansion before the terminator";
    type(QStringLiteral(" "));
    expectText(QStringLiteral("Best regards "));
    expectExpansions(1);

    type(QStringLiteral("\\sig."));
    expectText(QStringLiteral("Best regards Best regards."));
    expectExpansions(2);
}

TEST_F(ExpansionRoad, TheCursorMarkLeavesTheCursorInsideTheTextBeforeTheTerminator)
{
    AppSettings settings;
    settings.expandImmediately = false;
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("tag"), QStringLiteral("<b>%|</b>"))}, settings));

    type(QStringLiteral("\\tag "));
    expectText(QStringLiteral("<b></b> "));
    expectExpansions(1);
    type(QStringLiteral("bold"));
    expectText(QStringLiteral("<b>bold</b> "));
}

TEST_F(ExpansionRoad, AKeyTokenIsPressedBetweenTheTexts)
{
    ASSERT_NO_FATAL_FAILURE(
        startWith({snippet(QStringLiteral("addr"), QStringLiteral("Name%key:tab%Street%key:return%City"))}));

    type(QStringLiteral("\\addr"));
    expectText(QStringLiteral("Name\tStreet\nCity"));
    expectExpansions(1);
}

TEST_F(ExpansionRoad, TheClipboardPlaceholderTypesTheUsersClipboardWhichComesBackAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("cb"), QStringLiteral("[%clipboard]"))}));
    ASSERT_TRUE(target().eval(QStringLiteral("clipboard clear; clipboard append {the user's copy}; set _ ok")));
    ASSERT_TRUE(X11Test::waitFor(
        [&] { return m_runtime->backend().clipboard().text() == QStringLiteral("the user's copy"); },
        generousWaitMs));

    type(QStringLiteral("\\cb"));
    expectText(QStringLiteral("[the user's copy]"));
    expectExpansions(1);
    EXPECT_TRUE(X11Test::waitFor(
        [&] { return target().eval(QStringLiteral("clipboard get")) == QStringLiteral("the user's copy"); },
        generousWaitMs))
        << "the user's clipboard holds " << target().eval(QStringLiteral("clipboard get")).value_or("nothing").toStdString();
}

TEST_F(ExpansionRoad, TheExpansionFollowsTheCaseOfTheTypedTrigger)
{
    Snippet adapted = snippet(QStringLiteral("br"), QStringLiteral("best regards"));
    adapted.adaptCase = true;
    ASSERT_NO_FATAL_FAILURE(startWith({adapted}));

    const struct {
        QString typed;
        QString expected;
    } cases[] = {
        {QStringLiteral("\\br"), QStringLiteral("best regards")},
        {QStringLiteral(" \\Br"), QStringLiteral("best regards Best regards")},
        {QStringLiteral(" \\BR"), QStringLiteral("best regards Best regards BEST REGARDS")},
    };
    qint64 count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(c.typed);
        expectText(c.expected);
        expectExpansions(++count);
    }
}

TEST_F(ExpansionRoad, BackspaceRightAfterAnExpansionBringsTheTriggerBack)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("Best regards"))}));
    ASSERT_TRUE(target().eval(QStringLiteral("clipboard clear; clipboard append {kept}; set _ ok")));

    type(QStringLiteral("Hi \\sig"));
    expectText(QStringLiteral("Hi Best regards"));
    expectExpansions(1);
    ASSERT_TRUE(engine().pendingUndo().has_value());

    key(QStringLiteral("BackSpace"));
    expectText(QStringLiteral("Hi \\sig"));
    X11Test::settle(quietMs);
    EXPECT_EQ(target().text(), QStringLiteral("Hi \\sig")) << "the undo is typed once";
    EXPECT_EQ(target().eval(QStringLiteral("clipboard get")), QStringLiteral("kept"));
    EXPECT_EQ(store().expansionCount(), 1);

    // A second Backspace is only a Backspace.
    key(QStringLiteral("BackSpace"));
    expectText(QStringLiteral("Hi \\si"));
}

TEST_F(ExpansionRoad, AFillInFormCompletedInThePanelGoesIntoTheTarget)
{
    ASSERT_NO_FATAL_FAILURE(
        startWith({snippet(QStringLiteral("hi"), QStringLiteral("Dear %filltext:name=who%, thanks."))}));
    ASSERT_NO_FATAL_FAILURE(fillInThePanel(QStringLiteral("Ann")));
    expectText(QStringLiteral("Dear Ann, thanks."));
    expectExpansions(1);
    EXPECT_FALSE(m_runtime->panel() && m_runtime->panel()->isVisible());
}

// A busy window manager can leave the focus on the root window once the panel is gone, with the
// closed panel still named active: the target gets the keyboard back all the same, and the text.
TEST_F(ExpansionRoad, TheTargetGetsTheKeyboardBackWhenTheWindowManagerIsBusyAndTheFocusOnTheRoot)
{
    ASSERT_NO_FATAL_FAILURE(
        startWith({snippet(QStringLiteral("hi"), QStringLiteral("Dear %filltext:name=who%, thanks."))}));
    BusyWindowManager busy(*s_windowManager);
    ASSERT_TRUE(busy.isConnected());
    ASSERT_NO_FATAL_FAILURE(fillInThePanel(QStringLiteral("Ann"), &busy));
    EXPECT_TRUE(busy.happened()) << "the panel never hid";
    expectText(QStringLiteral("Dear Ann, thanks."));
    expectExpansions(1);
}

TEST_F(ExpansionRoad, NothingExpandsInAnExcludedApplication)
{
    AppSettings settings;
    settings.excludedWindowClasses = {QStringLiteral("Wish")};
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("Best regards"))}, settings));

    type(QStringLiteral("\\sig"));
    expectNothingHappens(QStringLiteral("\\sig"));

    // The same keys in a program of another class expand.
    X11Test::TkTarget *other = openTarget(QStringLiteral("other"));
    ASSERT_TRUE(other);
    type(QStringLiteral("\\sig"));
    expectText(*other, QStringLiteral("Best regards"));
    expectExpansions(1);
}

TEST_F(ExpansionRoad, InputRightAfterTheMatchCancelsTheExpansion)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("Best regards"))}));

    // The key after the trigger comes 30 ms after it, well inside the injector's settle time.
    type(QStringLiteral("\\sigX"));
    expectNothingHappens(QStringLiteral("\\sigX"));
    EXPECT_FALSE(engine().pendingUndo().has_value());
}

TEST_F(ExpansionRoad, ThePauseHotKeyStopsAndResumesExpansion)
{
    ASSERT_NO_FATAL_FAILURE(startWith({snippet(QStringLiteral("sig"), QStringLiteral("Best regards"))}));
    X11Test::settle(500);
    const QByteArray fileBefore = [&] {
        QFile file(m_runtime->libraryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(fileBefore.isEmpty());

    key(QStringLiteral("ctrl+alt+super+p"));
    ASSERT_TRUE(X11Test::waitFor([&] { return !store().settings().expansionEnabled; }, generousWaitMs));
    type(QStringLiteral("\\sig"));
    expectNothingHappens(QStringLiteral("\\sig"));

    key(QStringLiteral("ctrl+alt+super+p"));
    ASSERT_TRUE(X11Test::waitFor([&] { return store().settings().expansionEnabled; }, generousWaitMs));
    X11Test::settle(500);
    QFile file(m_runtime->libraryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fileBefore) << "the switch is this device's: the library file is not rewritten for it";

    type(QStringLiteral(" \\sig"));
    expectText(QStringLiteral("\\sig Best regards"));
    expectExpansions(1);
}

} // namespace
