#include "TestHome.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of Qt objects (timers, watchers, queued calls) need an application object alive for the
// whole run.
int main(int argc, char **argv)
{
    const auto home = isolateTestHome();
    if (!home)
        return 2;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
