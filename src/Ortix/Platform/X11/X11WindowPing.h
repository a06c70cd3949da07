#pragma once

#include "Platform/WindowPing.h"
#include "Platform/X11/XcbHeaders.h"

#include <QHash>

#include <chrono>
#include <optional>

namespace Platform {

class X11Connection;

// _NET_WM_PING sent to the window itself: a client that reads its events sends it back to the
// root window, where this connection hears it. Only windows that list _NET_WM_PING in their
// WM_PROTOCOLS are pinged: some programs take any WM_PROTOCOLS message for WM_DELETE_WINDOW (xterm
// closes). A window that does not list it tells nothing and counts as answering, even one that
// would answer (Tk does, unlisted).
class X11WindowPing final : public WindowPing {
    Q_OBJECT

public:
    // How long a ping may stay unanswered before the program counts as busy. Programs that read
    // their events answer within milliseconds; a busy one does not answer for as long as it is.
    static constexpr std::chrono::milliseconds patience{500};

    explicit X11WindowPing(X11Connection &connection, QObject *parent = nullptr);
    ~X11WindowPing() override;

    void ping(const FrontApplication &application) override;
    bool isAnswering(const FrontApplication &application) const override;
    bool takesPings(const FrontApplication &application) const override;

private:
    using Clock = std::chrono::steady_clock;

    void handleEvent(const xcb_generic_event_t *event);
    bool listsPing(xcb_window_t window) const;

    X11Connection &m_connection;
    int m_handlerId = 0;
    // The ping out and unanswered: its number, the request that sent it and when.
    struct Out {
        quint32 serial = 0;
        quint16 sequence = 0;
        Clock::time_point sentAt;
    };
    // A target window asked about lately: whether it lists the ping, read once, and the ping it
    // has out.
    struct Window {
        bool listsPing = false;
        std::optional<Out> out;
    };
    // Its entry, made on the first question (WM_PROTOCOLS is read then); null without a window.
    Window *window(xcb_window_t id) const;

    // The windows asked about lately, the targets of pastes still waiting to be fetched.
    mutable QHash<xcb_window_t, Window> m_windows;
    quint32 m_nextSerial = 0x4f720000;
};

} // namespace Platform
