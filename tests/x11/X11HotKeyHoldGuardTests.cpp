#include "Platform/X11/X11HotKeyHoldGuard.h"
#include "X11TestSupport.h"

#include <QList>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

using namespace Platform;

namespace {

// What the guard handed on, as (kind, key code): a core press or release through a grab, or a raw
// release.
enum class Kind { corePress, coreRelease, rawRelease, other };
struct Handed {
    Kind kind;
    quint32 keycode;
    bool operator==(const Handed &) const = default;
};

xcb_keycode_t keycodeOf(xcb_connection_t *c, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const Xcb::Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(setup->max_keycode - setup->min_keycode + 1)), nullptr));
    if (!map)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int count = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < count; ++i) {
        if (syms[i] == keysym)
            return xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    }
    return 0;
}

// Whether the guard's connection hears the desktop's raw key releases now.
bool hearsReleases(xcb_connection_t *c, xcb_window_t root)
{
    const Xcb::Reply<xcb_input_xi_get_selected_events_reply_t> selected(
        xcb_input_xi_get_selected_events_reply(c, xcb_input_xi_get_selected_events(c, root), nullptr));
    if (!selected)
        return false;
    for (auto it = xcb_input_xi_get_selected_events_masks_iterator(selected.get()); it.rem;
         xcb_input_event_mask_next(&it)) {
        if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len > 0
            && (*xcb_input_event_mask_mask(it.data) & XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE))
            return true;
    }
    return false;
}

// While a key is down for a chord, the guard's connection hears every key release on the desktop
// through raw events, for a chord's key that comes up where no grab sees it; the releases of every
// other key are dropped on the guard's thread, so typing elsewhere never wakes the main thread. A
// key pressed through the guard's own grab, or one the main thread says is down for a chord, has
// its release handed on, even one that came up before the guard listened. With no key down for
// us the desktop's keys do not reach the guard's thread at all.
TEST(X11HotKeyHoldGuard, HandsOnOnlyTheReleasesOfKeysDownForAChord)
{
    std::atomic<int> wakes = 0;
    X11HotKeyHoldGuard guard(std::chrono::milliseconds(2000), std::chrono::milliseconds(250), [&] { ++wakes; });
    xcb_connection_t *c = guard.connection();
    ASSERT_NE(c, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const quint8 xinput = xcb_get_extension_data(c, &xcb_input_id)->major_opcode;
    EXPECT_FALSE(hearsReleases(c, root));
    // F9 is the chord: a passive grab on the guard's connection that leaves the keyboard running.
    const xcb_keycode_t chord = keycodeOf(c, 0xffc6);
    const xcb_keycode_t elsewhere = keycodeOf(c, 'x');
    ASSERT_NE(chord, 0);
    ASSERT_NE(elsewhere, 0);
    xcb_grab_key(c, 1, root, XCB_MOD_MASK_ANY, chord, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    guard.catchUp();

    QList<Handed> handed;
    QList<xcb_timestamp_t> releaseTimes;  // of the raw releases handed on
    const auto take = [&] {
        while (xcb_generic_event_t *event = guard.takeEvent()) {
            const quint8 type = event->response_type & 0x7f;
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
                handed.append({type == XCB_KEY_PRESS ? Kind::corePress : Kind::coreRelease,
                               reinterpret_cast<const xcb_key_press_event_t *>(event)->detail});
            else if (type == XCB_GE_GENERIC && generic->extension == xinput && generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
                const auto *release = reinterpret_cast<const xcb_input_raw_key_release_event_t *>(event);
                handed.append({Kind::rawRelease, release->detail});
                releaseTimes.append(release->time);
            } else
                handed.append({Kind::other, 0});
            std::free(event);
        }
    };
    // The chord's release ends each round: the server sent every earlier release before it.
    const auto typeThenChord = [&](const QStringList &keys) {
        handed.clear();
        EXPECT_TRUE(X11Test::xdotool(keys));
        EXPECT_TRUE(X11Test::xdotool({"key", "F9"}));
        EXPECT_TRUE(X11Test::waitFor([&] {
            take();
            return handed.contains(Handed{Kind::rawRelease, chord});
        }));
    };

    typeThenChord({"type", "--delay", "20", "abc xyz"});
    EXPECT_TRUE(handed.contains(Handed{Kind::corePress, chord}));
    for (const Handed &h : std::as_const(handed))
        EXPECT_EQ(h.keycode, chord) << "a release of a key typed elsewhere was handed on";

    // A key the main thread heard fire as a chord elsewhere: its release is the main thread's too.
    guard.setChordKeyDown(elsewhere, true);
    EXPECT_TRUE(hearsReleases(c, root));
    typeThenChord({"key", "x"});
    EXPECT_TRUE(handed.contains(Handed{Kind::rawRelease, elsewhere}));
    guard.setChordKeyDown(elsewhere, false);
    typeThenChord({"key", "x"});
    EXPECT_FALSE(handed.contains(Handed{Kind::rawRelease, elsewhere}));
    EXPECT_GT(wakes.load(), 0);
    EXPECT_TRUE(X11Test::waitFor([&] { take(); guard.catchUp(); return !hearsReleases(c, root); }));

    // Heard as a chord elsewhere, but up again before the guard listened: its release is handed
    // on all the same, or the chord would never fire again. It carries the time of the press it
    // ends: read after a later press of the chord, it is told apart from that one's release.
    handed.clear();
    releaseTimes.clear();
    constexpr xcb_timestamp_t pressTime = 4242;
    guard.setChordKeyDown(elsewhere, true, pressTime);
    EXPECT_TRUE(X11Test::waitFor([&] {
        guard.catchUp();
        take();
        return handed.contains(Handed{Kind::rawRelease, elsewhere});
    }));
    EXPECT_EQ(releaseTimes, QList<xcb_timestamp_t>{pressTime});
    guard.setChordKeyDown(elsewhere, false);
}

} // namespace
