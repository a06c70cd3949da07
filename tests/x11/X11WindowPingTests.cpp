#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11WindowPing.h"
#include "X11TestSupport.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <thread>

using namespace Platform;

namespace {

// Only a window that lists the ping among its protocols is asked: this test's own Qt window does,
// a Tk window does not and counts as answering. The Qt window answers from its event loop only:
// held away from it past the patience it counts as busy, and answering once the loop ran again.
TEST(X11WindowPing, AsksOnlyWindowsThatListThePingAndHearsTheirAnswers)
{
    X11Connection connection;
    X11WindowPing ping(connection);

    const std::unique_ptr<X11Test::TkTarget> tk = X11Test::TkTarget::start();
    ASSERT_TRUE(tk);
    bool ok = false;
    // Without a window manager: the wrapper, the window that carries the protocols.
    FrontApplication tkApp;
    tkApp.windowId = tk->eval(QStringLiteral("wm frame .")).value_or(QString()).toUInt(&ok, 0);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ping.takesPings(tkApp));
    ping.ping(tkApp);
    std::this_thread::sleep_for(X11WindowPing::patience * 2);
    EXPECT_TRUE(ping.isAnswering(tkApp));

    QWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(X11Test::waitFor([&] { return window.isExposed(); }));
    FrontApplication qtApp;
    qtApp.windowId = quint32(window.winId());
    EXPECT_TRUE(ping.takesPings(qtApp));
    ping.ping(qtApp);
    // This thread's event loop, which would answer, does not run.
    std::this_thread::sleep_for(X11WindowPing::patience * 2);
    connection.dispatchPendingEvents();
    EXPECT_FALSE(ping.isAnswering(qtApp));
    EXPECT_TRUE(X11Test::waitFor([&] {
        connection.dispatchPendingEvents();
        return ping.isAnswering(qtApp);
    })) << "the answer was never heard";
}

} // namespace
