#include "Snapshot/OffscreenNotices.h"

#include <gtest/gtest.h>

namespace {

TEST(OffscreenNotices, OnlyThePlatformsWindowManagementNoticesAreDropped)
{
    const struct {
        const char *message;
        bool dropped;
    } cases[] = {
        {"This plugin does not support propagateSizeHints()", true},
        {"This plugin does not support raise()", true},
        {"This plugin does not support grabbing the keyboard", true},
        {"This plugin does not support setParent!", true},
        {"QObject::connect: No such signal QPlatformNativeInterface::systemTrayWindowChanged(QScreen*)", true},
        {"QObject::connect: No such signal StatusBarController::gone()", false},
        // Fonts and services can explain a wrong picture: they stay.
        {"This plugin does not support loading system fonts.", false},
        {"This plugin does not support QPlatformServices::openUrl() for 'x'.", false},
        {"This plugin does not support raise() twice", false},
        {"QPainter::begin: Paint device returned engine == 0, type: 2", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OffscreenNotices::isWindowManagementNotice(QString::fromLatin1(c.message)), c.dropped) << c.message;
}

} // namespace
