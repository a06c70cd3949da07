#include "Platform/OwnEventLedger.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11InputEventSource.h"
#include "X11TestSupport.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(X11Connection, HandlersAddedOrRemovedByAHandlerTakeEffectFromTheNextEvent)
{
    OwnEventLedger ledger;
    X11Connection connection;
    // The listener selects the raw key events: each typed key brings a press and a release.
    X11InputEventSource source(connection, ledger);
    ASSERT_TRUE(source.start());

    int first = 0;
    int removed = 0;
    int added = 0;
    int removedId = 0;
    const int firstId = connection.addEventHandler([&](const xcb_generic_event_t *) {
        if (++first == 1) {
            // The handler after this one goes before it sees this event; the new one starts with
            // the next. Neither may disturb the handler that is running.
            connection.removeEventHandler(removedId);
            connection.addEventHandler([&](const xcb_generic_event_t *) { ++added; });
        }
    });
    removedId = connection.addEventHandler([&](const xcb_generic_event_t *) { ++removed; });

    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "20", "abc"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return added >= 5; }));
    X11Test::settle(100);
    connection.dispatchPendingEvents();
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(added, first - 1);

    // Removing a handler outside dispatch ends it at once; the others keep their order.
    connection.removeEventHandler(firstId);
    const int addedBefore = added;
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "20", "d"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return added >= addedBefore + 2; }));
    EXPECT_EQ(first, addedBefore + 1);
}
