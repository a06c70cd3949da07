#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of Qt objects (timers, watchers, queued calls) need an application object alive for the
// whole run; the suites that need widgets replace this with their own main.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
