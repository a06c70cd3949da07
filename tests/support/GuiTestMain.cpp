#include "Snapshot/OffscreenNotices.h"
#include "PendingExitReset.h"
#include "TestHome.h"

#include <QApplication>
#include <QStyleFactory>
#include <gtest/gtest.h>

// The widget suite needs a full application object. It draws offscreen unless told otherwise
// (test discovery runs it outside ctest's environment too), and in Fusion, which draws the same
// on every machine, so sampled pixels do not depend on the desktop the suite runs under. Like
// every suite it runs with a home of its own (see TestHome). The offscreen platform's notices about
// window management it lacks are dropped, as in snapshot mode, so a failing test's output is read.
int main(int argc, char **argv)
{
    TestHome home;
    if (!home.isValid())
        return 2;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        OffscreenNotices::silence();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PendingExitReset);
    return RUN_ALL_TESTS();
}
