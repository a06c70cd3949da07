#include "Platform/X11/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <utility>

namespace Platform {

X11Connection::X11Connection(QObject *parent)
    : QObject(parent)
{
    int screenNumber = 0;
    m_connection.reset(xcb_connect(nullptr, &screenNumber));
    if (!m_connection || xcb_connection_has_error(m_connection.get()))
        return;

    m_root = Xcb::screenRoot(m_connection.get(), screenNumber);
    if (m_root == XCB_WINDOW_NONE)
        return;

    probeExtensions();

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::dispatchPendingEvents);
    // Events a round trip read while waiting for its reply are queued in xcb and the socket has
    // nothing more to say about them: they are handed out before the thread sleeps. Only the queue
    // is looked at there, so an idle pass of the event loop costs no read from the socket.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11Connection::dispatchQueuedEvents);
}

X11Connection::~X11Connection() = default;

bool X11Connection::isConnected() const
{
    return m_connection && m_root != XCB_WINDOW_NONE && !xcb_connection_has_error(m_connection.get());
}

void X11Connection::probeExtensions()
{
    xcb_connection_t *c = m_connection.get();

    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (xinput && xinput->present) {
        // Announcing 2.2 lets the server send touch events; a 2.1 server answers 2.1.
        const Xcb::Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1))) {
            m_xinputOpcode = xinput->major_opcode;
            m_xinputMinor = version->major_version > 2 ? 2 : version->minor_version;
        }
    }

    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (xtest && xtest->present) {
        const Xcb::Reply<xcb_test_get_version_reply_t> version(
            xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr));
        m_hasXTest = version != nullptr;
    }

    quint8 firstEvent = 0;
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr)) {
        m_coreKeyboard = xkb_x11_get_core_keyboard_device_id(c);
        if (m_coreKeyboard >= 0)
            m_xkbFirstEvent = firstEvent;
    }
}

xcb_atom_t X11Connection::atom(const char *name) const
{
    const QByteArray key(name);
    if (const auto it = m_atoms.constFind(key); it != m_atoms.cend())
        return *it;
    if (!isConnected())
        return XCB_ATOM_NONE;
    const Xcb::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        get(), xcb_intern_atom(get(), 0, static_cast<quint16>(key.size()), key.constData()), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    m_atoms.insert(key, reply->atom);
    return reply->atom;
}

int X11Connection::addEventHandler(EventHandler handler)
{
    const int id = m_nextHandlerId++;
    m_handlers.push_back(Handler{id, std::move(handler)});
    return id;
}

void X11Connection::removeEventHandler(int id)
{
    const auto it = std::find_if(m_handlers.begin(), m_handlers.end(), [id](const Handler &h) { return h.id == id; });
    if (it == m_handlers.end())
        return;
    // A handler may remove itself or another one while it runs: the entry is only marked then and
    // goes once the event has been handed out.
    if (m_dispatching) {
        it->id = 0;
        m_removedWhileDispatching = true;
        return;
    }
    m_handlers.erase(it);
}

void X11Connection::dispatchPendingEvents()
{
    dispatch(true);
}

void X11Connection::catchUp()
{
    if (!isConnected())
        return;
    if (m_caughtUp > 0) {
        dispatchQueuedEvents();
        return;
    }
    xcb_connection_t *c = get();
    const Xcb::Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    dispatchPendingEvents();
}

X11Connection::CaughtUp::CaughtUp(X11Connection &connection)
    : m_connection(connection)
{
    m_connection.dispatchQueuedEvents();
    ++m_connection.m_caughtUp;
}

X11Connection::CaughtUp::~CaughtUp()
{
    --m_connection.m_caughtUp;
}

const xcb_ge_generic_event_t *X11Connection::xinputEvent(const xcb_generic_event_t *event) const
{
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
        return nullptr;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    return generic->extension == m_xinputOpcode ? generic : nullptr;
}

const xcb_input_key_press_event_t *X11Connection::deviceKeyEvent(const xcb_generic_event_t *event, bool *press) const
{
    const xcb_ge_generic_event_t *generic = xinputEvent(event);
    if (!generic || (generic->event_type != XCB_INPUT_KEY_PRESS && generic->event_type != XCB_INPUT_KEY_RELEASE))
        return nullptr;
    const auto *key = reinterpret_cast<const xcb_input_key_press_event_t *>(event);
    if (key->detail > 255)
        return nullptr;
    *press = generic->event_type == XCB_INPUT_KEY_PRESS;
    return key;
}

void X11Connection::setReadOnlyWhenAsked(bool onlyWhenAsked)
{
    // A broken connection keeps its notifier off (see dispatch()).
    if (m_notifier && !m_lostAnnounced)
        m_notifier->setEnabled(!onlyWhenAsked);
}

void X11Connection::dispatchQueuedEvents()
{
    dispatch(false);
}

void X11Connection::deliver(const xcb_generic_event_t *event)
{
    // Handlers added by a handler start with the next event.
    const std::size_t count = m_handlers.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_handlers[i].id != 0)
            m_handlers[i].handle(event);
    }
}

void X11Connection::dispatch(bool readOnce)
{
    // A handler that asks the server something re-enters through the dispatcher's aboutToBlock
    // only if it spins an event loop; the flag keeps events in order either way.
    if (!isConnected() || m_dispatching)
        return;
    m_dispatching = true;
    xcb_connection_t *c = get();
    // The socket is read once per wake-up: what the read brought is queued, and a second read
    // would only learn at the cost of a system call that there is nothing more. Data that arrives
    // meanwhile leaves the socket readable, so the notifier comes straight back for it.
    bool mayRead = readOnce;
    for (;;) {
        xcb_generic_event_t *raw = xcb_poll_for_queued_event(c);
        if (!raw && mayRead) {
            mayRead = false;
            raw = xcb_poll_for_event(c);
        }
        if (!raw)
            break;
        const Xcb::Reply<xcb_generic_event_t> event(raw);
        deliver(event.get());
    }
    m_dispatching = false;
    if (m_removedWhileDispatching) {
        m_removedWhileDispatching = false;
        std::erase_if(m_handlers, [](const Handler &h) { return h.id == 0; });
    }
    if (xcb_connection_has_error(c)) {
        // A socket at its end stays readable: the notifier would wake the event loop for ever.
        if (m_notifier)
            m_notifier->setEnabled(false);
        if (!std::exchange(m_lostAnnounced, true))
            Q_EMIT lost();
    }
}

void X11Connection::flush()
{
    if (isConnected())
        xcb_flush(get());
}

} // namespace Platform
