#include "Platform/BackendFactory.h"
#include "Keys/VirtualKeyTable.h"
#include "X11TestSupport.h"

#include <QList>

#include <gtest/gtest.h>

#include <thread>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// The road of an expansion through the shipped backend: the clipboard holds the text, the injector
// thread erases the trigger and presses the paste chord, the listener skips all of it as ours,
// and the user's clipboard comes back afterwards.
TEST(X11Backend, PastesIntoAnotherProgramWithoutHearingItself)
{
    const std::unique_ptr<Backend> backend = makeBackend();
    ASSERT_EQ(backend->inputAccess().availability(), InputAccessService::Availability::available);
    EXPECT_FALSE(backend->inputAccess().isKeyboardGrabbedElsewhere());
    ASSERT_TRUE(backend->eventSource().start());
    QList<KeyEvent> userKeys;
    QList<KeyEvent> ownKeys;
    QObject::connect(&backend->eventSource(), &InputEventSource::keyPressed, [&](const KeyEvent &event) {
        (event.isOwnEvent ? ownKeys : userKeys).append(event);
    });

    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->eval(QStringLiteral("clipboard clear; clipboard append {the user's copy}; set _ ok")));
    ASSERT_TRUE(X11Test::waitFor([&] { return backend->clipboard().text() == QStringLiteral("the user's copy"); }));

    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "20", "tyx"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("tyx"); }));
    ASSERT_TRUE(X11Test::waitFor([&] { return userKeys.size() == 3; }));

    const ClipboardSnapshot saved = backend->clipboard().snapshot();
    backend->clipboard().writeTransientText(QStringLiteral("Thank you"));
    const bool terminal = FrontApplicationService::isTerminal(backend->frontApplication().frontApplication());
    EXPECT_FALSE(terminal);

    KeyPoster &poster = backend->keyPoster();
    std::thread injector([&] {
        EXPECT_TRUE(poster.waitForModifiersReleased(500ms));
        for (int i = 0; i < 3; ++i) {
            poster.postKey(51, true);
            poster.postKey(51, false);
        }
        poster.postKey(VirtualKeyTable::control, true);
        poster.postKey(9, true);
        poster.postKey(9, false);
        poster.postKey(VirtualKeyTable::control, false);
    });
    // The main thread keeps serving the clipboard while the keys go out.
    ASSERT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("Thank you"); })) << target->text().toStdString();
    injector.join();
    ASSERT_TRUE(X11Test::waitFor([&] { return ownKeys.size() == 5; }));
    EXPECT_EQ(userKeys.size(), 3);

    backend->clipboard().restore(saved);
    EXPECT_EQ(target->eval(QStringLiteral("clipboard get")), QStringLiteral("the user's copy"));
}

} // namespace
