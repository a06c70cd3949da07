#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11InputAccessService.h"
#include "X11TestSupport.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

TEST(X11InputAccessService, AnX11DisplayWithTheExtensionsIsUsable)
{
    X11Connection connection;
    const X11InputAccessService access(connection);
    EXPECT_EQ(access.availability(), InputAccessService::Availability::available);

    qputenv("XDG_SESSION_TYPE", "wayland");
    EXPECT_EQ(access.availability(), InputAccessService::Availability::waylandSession);
    qunsetenv("XDG_SESSION_TYPE");

    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4095");
    X11Connection nowhere;
    EXPECT_EQ(X11InputAccessService(nowhere).availability(), InputAccessService::Availability::noDisplay);
    qputenv("DISPLAY", display);
}

TEST(X11InputAccessService, AKeyboardHeldByAnotherProgramIsNoted)
{
    X11Connection connection;
    const X11InputAccessService access(connection);
    EXPECT_FALSE(access.isKeyboardGrabbedElsewhere());
    EXPECT_FALSE(access.isKeyboardGrabbedElsewhere());  // the test's own grab was let go

    // A password prompt grabs the keyboard.
    const std::unique_ptr<X11Test::TkTarget> prompt = X11Test::TkTarget::start();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->eval(QStringLiteral("grab -global .; update; grab status .")) == QStringLiteral("global"));
    EXPECT_TRUE(access.isKeyboardGrabbedElsewhere());
    ASSERT_TRUE(prompt->eval(QStringLiteral("grab release .; update; set _ ok")));
    EXPECT_TRUE(X11Test::waitFor([&] { return !access.isKeyboardGrabbedElsewhere(); }));
}

} // namespace
