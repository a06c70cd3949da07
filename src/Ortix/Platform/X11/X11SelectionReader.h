#pragma once

#include "Platform/X11/XcbHeaders.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>

namespace Platform {

// Reads what another program holds in a selection, over a connection of its own opened by the
// first read: the owner's TARGETS, then every wanted target at once, each converted into a
// property of its own and collected as the answers come in (large data in INCR steps). That is
// two waits for the owner in all, where a read per target costs a wait and a round trip each.
//
// Blocks the calling thread until the owner has answered or `timeout` passed without a word from
// it; an owner that never answers costs one timeout per read, not one per target. Events of the
// connection are all about the reads: nothing else is selected there.
class X11SelectionReader {
public:
    struct Target {
        QByteArray name;    // the target's atom name
        QByteArray data;    // null when it was not wanted, or the owner refused it or gave no answer
    };

    explicit X11SelectionReader(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    ~X11SelectionReader();

    X11SelectionReader(const X11SelectionReader &) = delete;
    X11SelectionReader &operator=(const X11SelectionReader &) = delete;

    // Decides, given what the owner offers (every target name in its order), which targets to read.
    using Choice = std::function<QList<QByteArray>(const QList<QByteArray> &offered)>;

    // Every target `selection` offers, in the owner's order, with the data of those `choose`
    // picked; empty when nobody owns the selection or the owner does not list its targets.
    // Nothing without a connection to the display.
    std::optional<QList<Target>> read(const QByteArray &selection, const Choice &choose);

private:
    struct Transfer;

    bool ensureConnected();
    xcb_atom_t atom(const QByteArray &name);
    // The names of `atoms`, asked for together; cached, as atoms live as long as the server.
    QList<QByteArray> atomNames(const QList<xcb_atom_t> &atoms);
    // The property that carries the answer for the `index`th target of a read.
    xcb_atom_t transferProperty(int index);
    // Converts every target into its property and collects the answers into `transfers`.
    void convert(xcb_atom_t selection, QList<Transfer> &transfers);
    // The next event of the connection, waiting until `deadline`; null once it has passed.
    xcb_generic_event_t *nextEvent(std::chrono::steady_clock::time_point deadline);

    const std::chrono::milliseconds m_timeout;
    Xcb::Connection m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    bool m_triedToConnect = false;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QByteArray> m_names;
    QList<xcb_atom_t> m_properties;
};

} // namespace Platform
