#pragma once

#include "Platform/X11/XcbHeaders.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>
#include <deque>

class QSocketNotifier;

namespace Platform {

// The main thread's own connection to the X display, apart from Qt's so that our event
// selections, grabs and extension versions never disturb the toolkit. Events are read from the
// event loop through a socket notifier and handed to every handler in turn.
class X11Connection : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const xcb_generic_event_t *event)>;

    // Connects to $DISPLAY; isConnected() tells whether that worked.
    explicit X11Connection(QObject *parent = nullptr);
    ~X11Connection() override;

    bool isConnected() const;
    xcb_connection_t *get() const { return m_connection.get(); }
    xcb_window_t root() const { return m_root; }

    // Interned once per name; XCB_ATOM_NONE when the server does not answer.
    xcb_atom_t atom(const char *name) const;

    // XInput 2 with at least 2.1 (raw events during grabs); the major opcode, or nothing.
    std::optional<quint8> xinputOpcode() const { return m_xinputOpcode; }
    // XInput minor version the server agreed to (1 or 2 and up).
    int xinputMinorVersion() const { return m_xinputMinor; }
    bool hasXTest() const { return m_hasXTest; }
    // XKB set up for xkbcommon; its first event code, or nothing.
    std::optional<quint8> xkbFirstEvent() const { return m_xkbFirstEvent; }
    qint32 coreKeyboardId() const { return m_coreKeyboard; }

    // Handlers see every event, in the order they were added, until they are removed. The id
    // removes it again. A handler added while an event is handed out sees the next one; one removed
    // then sees no more.
    int addEventHandler(EventHandler handler);
    void removeEventHandler(int id);

    // Reads the socket once and dispatches whatever has arrived. Requests that wait for a reply
    // read events into xcb's queue without a readable socket, so those already queued are also
    // dispatched before the event loop sleeps (dispatchQueuedEvents, which reads nothing from the
    // socket).
    void dispatchPendingEvents();
    void dispatchQueuedEvents();
    // While set, the event loop leaves the socket alone: what arrives waits there until a
    // catch-up or dispatchPendingEvents() asks for it. For a span in which the main thread asks
    // often anyway, so that every event in between does not wake it once more.
    void setReadOnlyWhenAsked(bool onlyWhenAsked);
    // A round trip, then every event the server made before answering is handed out. Inside a
    // CaughtUp scope only what is queued is handed out: the scope's owner has just had a reply.
    void catchUp();

    // While one lives, the events up to a reply just read count as all there is: whoever waits
    // for a reply has every event the server made before it in xcb's queue, and a catch-up
    // asked for inside (by code that cannot know) would only cost another round trip. Main
    // thread, for the span of one piece of work.
    class CaughtUp {
    public:
        explicit CaughtUp(X11Connection &connection);
        ~CaughtUp();
        CaughtUp(const CaughtUp &) = delete;
        CaughtUp &operator=(const CaughtUp &) = delete;

    private:
        X11Connection &m_connection;
    };

    // The event as an XInput 2 event of any type, or null.
    const xcb_ge_generic_event_t *xinputEvent(const xcb_generic_event_t *event) const;
    // The event as an XInput 2 key press or release of a device (what a keyboard grab of ours
    // brings: raw events are another type), or null. Key codes past 255 are left out.
    const xcb_input_key_press_event_t *deviceKeyEvent(const xcb_generic_event_t *event, bool *press) const;

    void flush();

Q_SIGNALS:
    // The connection broke (the X server ended or went away), seen when the socket was read.
    // Once, on the main thread.
    void lost();

private:
    struct Handler {
        int id = 0;             // 0 once removed while events were being handed out
        EventHandler handle;
    };

    void probeExtensions();
    // Hands out every event already in xcb's queue; with readOnce, reads the socket once first.
    void dispatch(bool readOnce);
    void deliver(const xcb_generic_event_t *event);

    Xcb::Connection m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QSocketNotifier *m_notifier = nullptr;
    mutable QHash<QByteArray, xcb_atom_t> m_atoms;
    std::optional<quint8> m_xinputOpcode;
    int m_xinputMinor = 0;
    bool m_hasXTest = false;
    std::optional<quint8> m_xkbFirstEvent;
    qint32 m_coreKeyboard = -1;
    // A few handlers, each asked for every event, walked in order. A deque keeps the one running in
    // place when a handler adds another.
    std::deque<Handler> m_handlers;
    int m_nextHandlerId = 1;
    bool m_dispatching = false;
    int m_caughtUp = 0;  // CaughtUp scopes alive
    bool m_removedWhileDispatching = false;
    bool m_lostAnnounced = false;
};

} // namespace Platform
