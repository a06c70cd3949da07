#include "Desktop/PortalFileChooser.h"
#include "LibraryFixture.h"
#include "Library/LibraryAlert.h"
#include "Onboarding/OnboardingLibrarySetup.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindow.h"
#include "UI/AppearanceSettings.h"
#include "WindowManagerSuite.h"
#include "X11TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Return and Tab typed on a real X server into windows that openbox manages, as a user types them:
// Return presses the button the focus ring is on, and a question that deletes for good starts on
// Cancel.
class WindowKeys : public WindowManagerSuite<LibraryFixture> {
protected:
    WindowKeys()
        : appearance(defaults())
    {
    }

    static QString focusedName()
    {
        const QWidget *focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }

    static void key(const char *name)
    {
        ASSERT_TRUE(X11Test::xdotool({QStringLiteral("key"), QString::fromLatin1(name)}));
    }

    AppearanceSettings appearance;
};

TEST_F(WindowKeys, ReturnPressesTheFocusedButtonAndADeleteQuestionStartsOnCancel)
{
    store.setGroups({});
    std::unique_ptr<QWidget> window =
        OnboardingWindow::make(store, loc, appearance, 2, std::nullopt, [] {}, OnboardingView::Services{});
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), generousWaitMs));
    ASSERT_TRUE(X11Test::waitFor([] { return focusedName() == QStringLiteral("continue"); }));

    // The window the desktop's file chooser is told to sit over is the one openbox made active.
    QProcess active;
    active.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    ASSERT_TRUE(active.waitForFinished(5000));
    const qulonglong activeId = QString::fromLatin1(active.readAllStandardOutput()).trimmed().toULongLong();
    EXPECT_EQ(PortalFileChooser::parentHandle(window.get()), QStringLiteral("x11:") + QString::number(activeId, 16));

    for (int step = 0; step < 8 && focusedName() != QStringLiteral("examples"); ++step) {
        key("Tab");
        X11Test::settle(50);
    }
    ASSERT_EQ(focusedName(), QStringLiteral("examples"));
    key("Return");
    ASSERT_TRUE(X11Test::waitFor([this] { return OnboardingLibrarySetup::hasStarterGroup(store, loc); }));
    EXPECT_EQ(OnboardingWindow::view(window.get())->step(), 2) << "Return went on instead of adding";

    // Return in a question that deletes for good, over the same window, presses Cancel.
    bool typed = false;
    bool closedByTheTest = false;
    // Closes the question should Return not answer it, so the test ends either way.
    const auto closeLeftOpen = [&closedByTheTest] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            closedByTheTest = true;
            modal->close();
        }
    };
    QWidget *parent = window.get();
    QTimer::singleShot(0, parent, [parent, &typed, closeLeftOpen] {
        const bool asked = X11Test::waitFor([] {
            const QWidget *modal = QApplication::activeModalWidget();
            return modal && modal->isActiveWindow();
        });
        if (asked)
            typed = X11Test::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTimer::singleShot(asked ? 3000 : 0, parent, closeLeftOpen);
    });
    const bool confirmed = LibraryAlert::ask(parent, QStringLiteral("Delete “Work”?"),
                                             QStringLiteral("Its 500 snippets go too."), QStringLiteral("Delete"),
                                             QStringLiteral("Cancel"), nullptr, LibraryAlert::Stakes::irreversible);
    EXPECT_TRUE(typed);
    EXPECT_FALSE(closedByTheTest) << "Return did not answer the question";
    EXPECT_FALSE(confirmed);
}

} // namespace
