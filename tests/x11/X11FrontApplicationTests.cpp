#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11FrontApplicationService.h"
#include "X11TestSupport.h"

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QWindow>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

TEST(X11FrontApplicationService, ReadsTheActiveWindowsClassAndProcessAndFollowsSwitches)
{
    const std::unique_ptr<X11Test::WindowManager> manager = X11Test::WindowManager::start();
    ASSERT_TRUE(manager);
    X11Connection connection;
    X11FrontApplicationService front(connection);
    QList<FrontApplication> switches;
    QObject::connect(&front, &FrontApplicationService::frontApplicationChanged,
                     [&](const FrontApplication &application) { switches.append(application); });

    const std::unique_ptr<X11Test::TkTarget> editor = X11Test::TkTarget::start(QStringLiteral("ortixeditor"));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(X11Test::waitFor([&] { return front.frontApplication().windowClass == QStringLiteral("Ortixeditor"); }));
    const FrontApplication editorApp = front.frontApplication();
    EXPECT_TRUE(editorApp.isValid());
    EXPECT_FALSE(editorApp.pid);  // Tk does not tell its process
    EXPECT_FALSE(FrontApplicationService::isTerminal(editorApp));
    ASSERT_TRUE(X11Test::waitFor([&] { return !switches.isEmpty() && switches.last() == editorApp; }));

    const std::unique_ptr<X11Test::TkTarget> other = X11Test::TkTarget::start(QStringLiteral("ortixother"));
    ASSERT_TRUE(other);
    ASSERT_TRUE(X11Test::waitFor([&] { return !switches.isEmpty() && switches.last().windowClass == QStringLiteral("Ortixother"); }));

    // A window that tells its process (_NET_WM_PID), as Qt's and GTK's do: this test's own.
    QWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(X11Test::waitFor([&] { return !switches.isEmpty() && switches.last().pid == qint32(getpid()); }));
    EXPECT_FALSE(switches.last().windowClass.isEmpty());
    EXPECT_EQ(front.frontApplication().windowId, quint32(window.winId()));

    // Bringing the first one back, as after a fill-in panel.
    const qsizetype before = switches.size();
    EXPECT_TRUE(front.activate(editorApp, 0));
    ASSERT_TRUE(X11Test::waitFor([&] { return front.frontApplication() == editorApp; }));
    // The reads above queue the server's notices inside xcb; a running program hands them out
    // before its event loop sleeps, which the test's polling loop never does, so it asks itself.
    // Under load the window manager may pass focus around once more before it settles: what
    // matters is that the switch back was reported.
    EXPECT_TRUE(X11Test::waitFor([&] {
        connection.dispatchPendingEvents();
        return switches.mid(before).contains(editorApp);
    }));
}

TEST(X11FrontApplicationService, WithoutAWindowManagerTheFocusWindowCounts)
{
    X11Connection connection;
    X11FrontApplicationService front(connection);
    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start(QStringLiteral("ortixbare"));
    ASSERT_TRUE(target);
    ASSERT_TRUE(X11Test::waitFor([&] { return front.frontApplication().windowClass == QStringLiteral("Ortixbare"); }));
    EXPECT_TRUE(front.frontApplication().isValid());
}

// A window manager that quits leaves its _NET_ACTIVE_WINDOW behind: once it is gone, the window
// with the input focus counts, even though its check window was read while it ran.
TEST(X11FrontApplicationService, FollowsTheFocusOnceTheWindowManagerHasGone)
{
    std::unique_ptr<X11Test::WindowManager> manager = X11Test::WindowManager::start();
    ASSERT_TRUE(manager);
    X11Connection connection;
    X11FrontApplicationService front(connection);
    const std::unique_ptr<X11Test::TkTarget> first = X11Test::TkTarget::start(QStringLiteral("ortixfirst"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(X11Test::waitFor([&] { return front.frontApplication().windowClass == QStringLiteral("Ortixfirst"); }));
    const std::unique_ptr<X11Test::TkTarget> second = X11Test::TkTarget::start(QStringLiteral("ortixsecond"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(X11Test::waitFor([&] { return front.frontApplication().windowClass == QStringLiteral("Ortixsecond"); }));

    manager.reset();
    ASSERT_TRUE(first->eval(QStringLiteral("focus -force .t; update; set _ ok")));
    EXPECT_TRUE(X11Test::waitFor([&] { return front.frontApplication().windowClass == QStringLiteral("Ortixfirst"); }));
}

// The injector's checks before each step: while the window it found stays active, what it knows of
// the application stands (a stale class here shows it was not read again); another window, or a
// window manager that has gone, is read afresh. `meanwhile` runs once each time.
TEST(X11FrontApplicationService, AskedAgainReadsOnlyWhatCanHaveChanged)
{
    std::unique_ptr<X11Test::WindowManager> manager = X11Test::WindowManager::start();
    ASSERT_TRUE(manager);
    X11Connection connection;
    X11FrontApplicationService front(connection);
    const std::unique_ptr<X11Test::TkTarget> first = X11Test::TkTarget::start(QStringLiteral("ortixagainone"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(X11Test::waitFor([&] { return front.frontApplication().windowClass == QStringLiteral("Ortixagainone"); }));
    FrontApplication known = front.frontApplication();
    known.windowClass = QStringLiteral("Stale");
    int ran = 0;
    const auto meanwhile = [&] { ++ran; };
    EXPECT_EQ(front.frontApplicationAgain(known, meanwhile), known);
    EXPECT_EQ(ran, 1);

    const std::unique_ptr<X11Test::TkTarget> second = X11Test::TkTarget::start(QStringLiteral("ortixagaintwo"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(X11Test::waitFor(
        [&] { return front.frontApplicationAgain(known, meanwhile).windowClass == QStringLiteral("Ortixagaintwo"); }));

    // The first window back in front under no window manager: its _NET_ACTIVE_WINDOW is left
    // behind naming the second, and the focus is what counts.
    known = front.frontApplication();
    manager.reset();
    ASSERT_TRUE(first->eval(QStringLiteral("focus -force .t; update; set _ ok")));
    EXPECT_TRUE(X11Test::waitFor(
        [&] { return front.frontApplicationAgain(known, meanwhile).windowClass == QStringLiteral("Ortixagainone"); }));
}

// The windows open now, offered by the settings page as applications to exclude: each class once,
// with a window manager from its client list and without one from the top-level windows.
TEST(X11FrontApplicationService, ListsTheClassesOfTheOpenWindowsOnce)
{
    X11Connection connection;
    X11FrontApplicationService front(connection);
    const std::unique_ptr<X11Test::TkTarget> bare = X11Test::TkTarget::start(QStringLiteral("ortixlisted"));
    ASSERT_TRUE(bare);
    ASSERT_TRUE(X11Test::waitFor([&] { return front.openWindowClasses().contains(QStringLiteral("Ortixlisted")); }));

    const std::unique_ptr<X11Test::WindowManager> manager = X11Test::WindowManager::start();
    ASSERT_TRUE(manager);
    const std::unique_ptr<X11Test::TkTarget> first = X11Test::TkTarget::start(QStringLiteral("ortixtwin"));
    const std::unique_ptr<X11Test::TkTarget> second = X11Test::TkTarget::start(QStringLiteral("ortixtwin"));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(X11Test::waitFor([&] { return front.openWindowClasses().contains(QStringLiteral("Ortixtwin")); }));
    const QStringList classes = front.openWindowClasses();
    EXPECT_EQ(classes.count(QStringLiteral("Ortixtwin")), 1);
    EXPECT_TRUE(classes.contains(QStringLiteral("Ortixlisted")));
}

// What one BackSpace deletes depends on the toolkit: GTK windows are told by their own property.
TEST(X11FrontApplicationService, TellsGtkWindowsFromTheOthers)
{
    const std::unique_ptr<X11Test::WindowManager> manager = X11Test::WindowManager::start();
    ASSERT_TRUE(manager);
    X11Connection connection;
    X11FrontApplicationService front(connection);

    const std::unique_ptr<X11Test::TkTarget> tk = X11Test::TkTarget::start(QStringLiteral("ortixtk"));
    ASSERT_TRUE(tk);
    ASSERT_TRUE(X11Test::waitFor([&] { return front.frontApplication().windowClass == QStringLiteral("Ortixtk"); }));
    EXPECT_EQ(front.frontApplication().backspaceUnit, BackspaceCount::Unit::codePoint);

    // A GTK 3 window with a text entry, from the distribution's Python bindings.
    QProcess gtk;
    gtk.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import gi, sys; gi.require_version('Gtk', '3.0'); from gi.repository import GLib, Gtk; "
                              "w = Gtk.Window(); w.add(Gtk.Entry()); w.show_all(); "
                              "GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda *a: Gtk.main_quit()); "
                              "Gtk.main()")});
    ASSERT_TRUE(gtk.waitForStarted());
    EXPECT_TRUE(X11Test::waitFor([&] { return front.frontApplication().pid == qint32(gtk.processId()); }))
        << gtk.readAllStandardError().toStdString();
    EXPECT_EQ(front.frontApplication().backspaceUnit, BackspaceCount::Unit::gtk);
    gtk.closeWriteChannel();
    if (!gtk.waitForFinished(3000))
        gtk.kill();
    gtk.waitForFinished(3000);
}

} // namespace
