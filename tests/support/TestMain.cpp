#include "TestHome.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of Qt objects (timers, watchers, queued calls) need an application object alive for the
// whole run, and every test process gets a home of its own (see TestHome).
int main(int argc, char **argv)
{
    TestHome home;
    if (!home.isValid())
        return 2;

    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
