#include "PendingExitReset.h"
#include "TestHome.h"
#include "XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// The suites that drive a real X server (the X11 backend's and the end-to-end ones) run against a
// virtual X server of their own, started here before the application connects to it, so they pass
// on a machine without a display. The fill-in panel is a widget, so the application is a full one.
int main(int argc, char **argv)
{
    TestHome home;
    if (!home.isValid())
        return 2;
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;

    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    std::unique_ptr<XvfbServer> server;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        server = XvfbServer::start();
        if (!server) {
            std::fprintf(stderr, "could not start Xvfb\n");
            return 1;
        }
        qputenv("DISPLAY", server->display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new PendingExitReset);
        result = RUN_ALL_TESTS();
    }
    return result;
}
