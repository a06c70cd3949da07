#include "Platform/X11/XcbHeaders.h"
#include "X11Typist.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using X11Test::Typist;

// The typist judges its pace by the server's time stamps of its keys, on its own master keyboard
// and on the display's keyboard alike: a run the server took in bunched (held back by another
// client's grab of the whole server) is off its pace, and one left alone keeps it.
TEST(X11Typist, ARunTheServerTookInBunchedIsOffItsPace)
{
    xcb_window_t root = XCB_WINDOW_NONE;
    const Xcb::Connection other = Xcb::connectToScreen(nullptr, &root);
    ASSERT_TRUE(other);
    const QList<Typist::Stroke> strokes = Typist::strokes(QStringLiteral("abcdefgh"), 100, 40);
    for (const bool onCore : {false, true}) {
        SCOPED_TRACE(onCore ? "the display's keyboard" : "a master keyboard of its own");
        const std::unique_ptr<Typist> typist = onCore ? Typist::onCoreKeyboard() : Typist::create();
        ASSERT_TRUE(typist);

        // From the third key to the seventh the server answers no one else.
        QTimer::singleShot(250, [&] {
            xcb_grab_server(other.get());
            xcb_flush(other.get());
        });
        QTimer::singleShot(650, [&] {
            xcb_ungrab_server(other.get());
            xcb_flush(other.get());
        });
        ASSERT_TRUE(typist->play(strokes));
        EXPECT_TRUE(typist->lastRunOffPace().contains(QStringLiteral("reached the server")))
            << "judged: \"" << typist->lastRunOffPace().toStdString() << '"';

        const Typist::PacedPlay alone = typist->playAtPace(strokes, [] { return true; });
        EXPECT_TRUE(alone.sent);
        EXPECT_TRUE(alone.atPace) << typist->lastRunOffPace().toStdString();
    }
}

} // namespace
