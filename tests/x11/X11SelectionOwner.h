#pragma once

#include "Platform/X11/XcbHeaders.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

// Another program holding the clipboard, as the tests need it: it offers exactly the targets it is
// given with their bytes, hands data larger than `incrAbove` over in INCR pieces, or never answers
// at all. It serves from a thread and a connection of its own, so the test's main thread may block
// reading from it.
class X11SelectionOwner {
public:
    struct Target {
        Target(QByteArray name_, QByteArray data_, QByteArray type_ = {}, quint8 format_ = 8, bool refused_ = false)
            : name(std::move(name_)), data(std::move(data_)), type(std::move(type_)), format(format_), refused(refused_)
        {
        }

        QByteArray name;
        QByteArray data;
        QByteArray type;    // the type the data is given with; empty: the target's own name
        quint8 format = 8;  // 8 or 32 bits per item
        bool refused = false;  // listed among the targets, but asked for it the owner says no
    };
    struct Options {
        qsizetype incrAbove = 1 << 30;
        qsizetype incrPiece = 4096;
        bool answers = true;
        bool answersTargets = true;  // when false, only TARGETS is answered, nothing else
    };

    // Owns CLIPBOARD once this returns; null when it could not take it. TARGETS lists "TARGETS"
    // first, then the targets in the order given.
    static std::unique_ptr<X11SelectionOwner> start(const QList<Target> &targets, const Options &options);
    static std::unique_ptr<X11SelectionOwner> start(const QList<Target> &targets) { return start(targets, Options{}); }
    ~X11SelectionOwner();

    // Requests answered so far, TARGETS included.
    int answered() const { return m_answered.load(); }

private:
    X11SelectionOwner() = default;
    void run();
    void answer(const xcb_selection_request_event_t &request);
    void sendMore(xcb_window_t requestor, xcb_atom_t property);
    xcb_atom_t atom(const QByteArray &name);

    QList<Target> m_targets;
    Options m_options;
    Xcb::Connection m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    int m_stop[2] = {-1, -1};
    std::atomic<int> m_answered{0};
    std::thread m_thread;

    // INCR transfers under way: the rest of the data goes in pieces as the requestor deletes the
    // property.
    struct Pending {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        QByteArray data;
        qsizetype offset = 0;
        bool ended = false;
    };
    QList<Pending> m_pending;
};
