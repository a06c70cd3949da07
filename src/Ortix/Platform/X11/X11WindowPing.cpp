#include "Platform/X11/X11WindowPing.h"

#include "Platform/X11/X11Connection.h"

namespace Platform {
namespace {

// Windows remembered before those with no ping out are forgotten.
constexpr qsizetype maximumWindows = 16;

} // namespace

X11WindowPing::X11WindowPing(X11Connection &connection, QObject *parent)
    : WindowPing(parent)
    , m_connection(connection)
{
    if (!m_connection.isConnected())
        return;
    // Answers go to the root window for the clients that select its substructure (GTK) or its
    // structure (Qt sends them so): only adds to what other parts selected there.
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_connection.root()), nullptr));
    const quint32 mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
        | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_connection.root(), XCB_CW_EVENT_MASK, &mask);
    m_connection.flush();
    m_handlerId = m_connection.addEventHandler([this](const xcb_generic_event_t *event) { handleEvent(event); });
}

X11WindowPing::~X11WindowPing()
{
    if (m_handlerId)
        m_connection.removeEventHandler(m_handlerId);
}

void X11WindowPing::ping(const FrontApplication &application)
{
    Window *entry = window(application.windowId);
    if (!entry || !entry->listsPing || entry->out)
        return;  // takes none, or the last one is still out
    const xcb_window_t id = application.windowId;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = m_connection.atom("WM_PROTOCOLS");
    message.data.data32[0] = m_connection.atom("_NET_WM_PING");
    message.data.data32[1] = ++m_nextSerial;
    message.data.data32[2] = id;
    // No event mask: the message goes to the client that made the window.
    const xcb_void_cookie_t sent =
        xcb_send_event(m_connection.get(), 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    entry->out = Out{m_nextSerial, quint16(sent.sequence), Clock::now()};
    m_connection.flush();
}

bool X11WindowPing::isAnswering(const FrontApplication &application) const
{
    const auto found = m_windows.constFind(application.windowId);
    return found == m_windows.cend() || !found->out || Clock::now() - found->out->sentAt < patience;
}

bool X11WindowPing::takesPings(const FrontApplication &application) const
{
    const Window *entry = window(application.windowId);
    return entry && entry->listsPing;
}

X11WindowPing::Window *X11WindowPing::window(xcb_window_t id) const
{
    if (!m_connection.isConnected() || !id)
        return nullptr;
    const auto found = m_windows.find(id);
    if (found != m_windows.end())
        return &*found;
    // Windows that have nothing out are forgotten now and then: the list stays short.
    if (m_windows.size() >= maximumWindows)
        m_windows.removeIf([](const auto &entry) { return !entry.value().out.has_value(); });
    // Read once a window: it is asked about every few milliseconds while a paste waits.
    return &*m_windows.insert(id, Window{listsPing(id), std::nullopt});
}

void X11WindowPing::handleEvent(const xcb_generic_event_t *event)
{
    const quint8 type = event->response_type & 0x7f;
    if (type == 0) {
        // The window went away before the ping reached it: nobody is left to paste.
        const quint16 sequence = reinterpret_cast<const xcb_generic_error_t *>(event)->sequence;
        for (Window &entry : m_windows) {
            if (entry.out && entry.out->sequence == sequence)
                entry.out.reset();
        }
        return;
    }
    if (type != XCB_CLIENT_MESSAGE)
        return;
    const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (message->format != 32 || message->window != m_connection.root()
        || message->type != m_connection.atom("WM_PROTOCOLS")
        || message->data.data32[0] != m_connection.atom("_NET_WM_PING"))
        return;
    const auto found = m_windows.find(message->data.data32[2]);
    if (found != m_windows.end() && found->out && found->out->serial == message->data.data32[1])
        found->out.reset();
}

bool X11WindowPing::listsPing(xcb_window_t window) const
{
    xcb_connection_t *c = m_connection.get();
    const xcb_atom_t protocols = m_connection.atom("WM_PROTOCOLS");
    const Xcb::Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, protocols, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    const xcb_atom_t ping = m_connection.atom("_NET_WM_PING");
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == ping)
            return true;
    }
    return false;
}

} // namespace Platform
