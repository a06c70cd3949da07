#include "Platform/X11/X11FrontApplicationService.h"

#include "Platform/X11/X11Connection.h"

#include <cstring>
#include <limits>

namespace Platform {
namespace {

// Source indication of a _NET_ACTIVE_WINDOW request sent for the user, as a task bar does. Window
// managers apply their focus-stealing rules to requests from applications, which would keep the
// user's own window from coming back after a panel closes.
constexpr quint32 activationFromPager = 2;

// Walking up from a focus window stops after this many levels (a loop in a broken tree).
constexpr int maximumWindowDepth = 32;

xcb_window_t windowIn(const QByteArray &value)
{
    xcb_window_t window = XCB_WINDOW_NONE;
    std::memcpy(&window, value.constData(), sizeof window);
    return window;
}

// WM_CLASS holds the instance name and the class name, each ended by a NUL.
QString classIn(const QByteArray &wmClass)
{
    const QList<QByteArray> parts = wmClass.split('\0');
    return parts.size() >= 2 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

} // namespace

X11FrontApplicationService::X11FrontApplicationService(X11Connection &connection, QObject *parent)
    : FrontApplicationService(parent)
    , m_connection(connection)
{
    if (!m_connection.isConnected())
        return;
    // Property changes of the root window: only adds to what other parts may have selected there.
    const Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_connection.get(), xcb_get_window_attributes(m_connection.get(), m_connection.root()), nullptr));
    const quint32 mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection.get(), m_connection.root(), XCB_CW_EVENT_MASK, &mask);
    m_connection.atom("_NET_ACTIVE_WINDOW");
    m_connection.flush();
    m_handlerId = m_connection.addEventHandler([this](const xcb_generic_event_t *event) { handleEvent(event); });
    m_last = frontApplication();
}

X11FrontApplicationService::~X11FrontApplicationService()
{
    if (m_handlerId)
        m_connection.removeEventHandler(m_handlerId);
}

void X11FrontApplicationService::handleEvent(const xcb_generic_event_t *event)
{
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (notify->window != m_connection.root() || notify->atom != m_connection.atom("_NET_ACTIVE_WINDOW"))
        return;
    const FrontApplication now = frontApplication();
    const bool switched = now.windowClass != m_last.windowClass || now.pid != m_last.pid;
    m_last = now;
    if (switched)
        Q_EMIT frontApplicationChanged(now);
}

xcb_get_property_cookie_t X11FrontApplicationService::askProperty(xcb_window_t window, xcb_atom_t name,
                                                                xcb_atom_t type) const
{
    return xcb_get_property(m_connection.get(), 0, window, name, type, 0, 1024);
}

std::optional<QByteArray> X11FrontApplicationService::propertyReply(xcb_get_property_cookie_t cookie) const
{
    const Xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection.get(), cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

X11FrontApplicationService::WindowRequests X11FrontApplicationService::askWindowProperties(xcb_window_t window) const
{
    return {askProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
            askProperty(window, m_connection.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL),
            askProperty(window, m_connection.atom("_GTK_THEME_VARIANT"), XCB_ATOM_ANY)};
}

X11FrontApplicationService::WindowProperties X11FrontApplicationService::windowProperties(const WindowRequests &requests) const
{
    WindowProperties properties;
    properties.wmClass = propertyReply(requests.wmClass);
    properties.pid = propertyReply(requests.pid);
    properties.gtkVariant = propertyReply(requests.gtkVariant);
    return properties;
}

std::optional<QByteArray> X11FrontApplicationService::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
{
    return propertyReply(askProperty(window, name, type));
}

bool X11FrontApplicationService::hasWindowManager() const
{
    // A window manager that has gone leaves its check property behind; a live one's check window
    // exists and names itself.
    const xcb_atom_t check = m_connection.atom("_NET_SUPPORTING_WM_CHECK");
    const std::optional<QByteArray> fromRoot = property(m_connection.root(), check, XCB_ATOM_WINDOW);
    if (!fromRoot || fromRoot->size() < 4)
        return false;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::memcpy(&window, fromRoot->constData(), sizeof window);
    const std::optional<QByteArray> fromWindow = property(window, check, XCB_ATOM_WINDOW);
    return fromWindow && fromWindow->left(4) == fromRoot->left(4);
}

xcb_window_t X11FrontApplicationService::activeWindow() const
{
    if (hasWindowManager()) {
        const std::optional<QByteArray> active = property(m_connection.root(), m_connection.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        if (!active || active->size() < 4)
            return XCB_WINDOW_NONE;
        xcb_window_t window = XCB_WINDOW_NONE;
        std::memcpy(&window, active->constData(), sizeof window);
        return window;
    }
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == m_connection.root())
        return XCB_WINDOW_NONE;
    return focus->focus;
}

xcb_window_t X11FrontApplicationService::clientWindow(xcb_window_t window) const
{
    xcb_connection_t *c = m_connection.get();
    for (int depth = 0; depth < maximumWindowDepth && window != XCB_WINDOW_NONE && window != m_connection.root(); ++depth) {
        if (property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING))
            return window;
        const Xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            break;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

QString X11FrontApplicationService::windowClass(xcb_window_t window) const
{
    if (const std::optional<QByteArray> wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING))
        return classIn(*wmClass);
    return {};
}

QStringList X11FrontApplicationService::openWindowClasses() const
{
    QStringList classes;
    if (!m_connection.isConnected())
        return classes;
    QList<xcb_window_t> windows;
    const std::optional<QByteArray> clients =
        hasWindowManager() ? property(m_connection.root(), m_connection.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)
                           : std::nullopt;
    if (clients) {
        for (qsizetype offset = 0; offset + 4 <= clients->size(); offset += 4) {
            xcb_window_t window = XCB_WINDOW_NONE;
            std::memcpy(&window, clients->constData() + offset, sizeof window);
            windows.append(window);
        }
    } else {
        xcb_connection_t *c = m_connection.get();
        const Xcb::Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, m_connection.root()), nullptr));
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
                windows.append(children[i]);
        }
    }
    for (const xcb_window_t window : std::as_const(windows)) {
        const QString name = windowClass(window);
        if (!name.isEmpty() && !classes.contains(name))
            classes.append(name);
    }
    return classes;
}

FrontApplication X11FrontApplicationService::frontApplication() const
{
    if (!m_connection.isConnected())
        return {};
    return frontApplicationFrom(askFrontApplication());
}

FrontApplication X11FrontApplicationService::frontApplicationAround(const std::function<void()> &meanwhile) const
{
    if (!m_connection.isConnected()) {
        meanwhile();
        return {};
    }
    // The questions wait in the output buffer until `meanwhile` flushes its own, and their replies
    // arrive ahead of its answer: reading them afterwards costs no wait. Events `meanwhile` hands
    // out may make a nested call here; that one asks and reads on its own cookies.
    const FrontRequests requests = askFrontApplication();
    meanwhile();
    return frontApplicationFrom(requests);
}

FrontApplication X11FrontApplicationService::frontApplicationAgain(const FrontApplication &known,
                                                                  const std::function<void()> &meanwhile) const
{
    // Known only under a window manager whose check window was read; the focus alone names a
    // window without telling whether it is still the application's.
    const xcb_window_t checkWindow = m_checkWindow;
    if (!m_connection.isConnected() || !known.isValid() || checkWindow == XCB_WINDOW_NONE)
        return frontApplicationAround(meanwhile);
    const xcb_atom_t check = m_connection.atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_get_property_cookie_t stillManaged = askProperty(checkWindow, check, XCB_ATOM_WINDOW);
    const xcb_get_property_cookie_t active =
        askProperty(m_connection.root(), m_connection.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    meanwhile();
    // A window manager that has gone took its check window along.
    const std::optional<QByteArray> fromWindow = propertyReply(stillManaged);
    const std::optional<QByteArray> activeValue = propertyReply(active);
    if (fromWindow && fromWindow->size() >= 4 && windowIn(*fromWindow) == checkWindow && activeValue
        && activeValue->size() >= 4 && windowIn(*activeValue) == known.windowId) {
        m_activeWindow = known.windowId;
        return known;
    }
    return frontApplication();
}

X11FrontApplicationService::FrontRequests X11FrontApplicationService::askFrontApplication() const
{
    // The injector asks before every key it sends, so the questions go out together: the root's
    // check window and active window, and with them the properties of the check window and of the
    // active window as read last time (almost always the same windows). When the root still names
    // those windows, one round trip answers all; otherwise a second one asks the right window.
    FrontRequests requests;
    const xcb_window_t root = m_connection.root();
    const xcb_atom_t check = m_connection.atom("_NET_SUPPORTING_WM_CHECK");
    requests.check = askProperty(root, check, XCB_ATOM_WINDOW);
    requests.active = askProperty(root, m_connection.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    requests.guessedCheckWindow = m_checkWindow;
    if (requests.guessedCheckWindow != XCB_WINDOW_NONE)
        requests.guessedCheck = askProperty(requests.guessedCheckWindow, check, XCB_ATOM_WINDOW);
    requests.guessedActive = m_activeWindow;
    if (requests.guessedActive != XCB_WINDOW_NONE)
        requests.guessedActiveProperties = askWindowProperties(requests.guessedActive);
    return requests;
}

FrontApplication X11FrontApplicationService::frontApplicationFrom(const FrontRequests &requests) const
{
    FrontApplication front;
    const xcb_atom_t check = m_connection.atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t guessedCheckWindow = requests.guessedCheckWindow;
    const xcb_window_t guessedActive = requests.guessedActive;
    const std::optional<QByteArray> fromRoot = propertyReply(requests.check);
    const std::optional<QByteArray> activeValue = propertyReply(requests.active);
    const std::optional<QByteArray> fromGuessed =
        requests.guessedCheck ? propertyReply(*requests.guessedCheck) : std::nullopt;
    const std::optional<WindowProperties> guessedActiveProperties = requests.guessedActiveProperties
        ? std::optional(windowProperties(*requests.guessedActiveProperties))
        : std::nullopt;

    // A window manager that has gone leaves its check property behind; a live one's check window
    // exists and names itself.
    bool managed = false;
    if (fromRoot && fromRoot->size() >= 4) {
        const xcb_window_t checkWindow = windowIn(*fromRoot);
        m_checkWindow = checkWindow;
        const std::optional<QByteArray> fromWindow =
            checkWindow == guessedCheckWindow ? fromGuessed : property(checkWindow, check, XCB_ATOM_WINDOW);
        managed = fromWindow && fromWindow->left(4) == fromRoot->left(4);
    }

    xcb_window_t active = XCB_WINDOW_NONE;
    if (managed) {
        if (activeValue && activeValue->size() >= 4)
            active = windowIn(*activeValue);
    } else {
        active = activeWindow();
    }
    m_activeWindow = active;
    if (active == XCB_WINDOW_NONE)
        return front;

    WindowProperties properties = active == guessedActive && guessedActiveProperties
        ? *guessedActiveProperties
        : windowProperties(askWindowProperties(active));
    std::optional<QByteArray> &wmClass = properties.wmClass;
    std::optional<QByteArray> &pid = properties.pid;
    std::optional<QByteArray> &gtkVariant = properties.gtkVariant;

    front.windowId = active;
    if (!wmClass) {
        // The focus sits on a child of the application's top-level window: its own properties
        // are read instead.
        const xcb_window_t client = clientWindow(active);
        if (client != XCB_WINDOW_NONE) {
            front.windowId = client;
            wmClass = property(client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            pid = property(client, m_connection.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            gtkVariant = property(client, m_connection.atom("_GTK_THEME_VARIANT"), XCB_ATOM_ANY);
        }
    }

    front.windowClass = wmClass ? classIn(*wmClass) : QString();
    if (pid && pid->size() >= 4) {
        quint32 value = 0;
        std::memcpy(&value, pid->constData(), sizeof value);
        if (value > 0 && value <= 0x7fffffff)
            front.pid = static_cast<qint32>(value);
    }
    // GTK marks every top-level window with its theme variant (empty for the default); no other
    // toolkit sets its properties. Qt programs that borrow GTK's look load GTK, but make no GTK
    // windows.
    if (gtkVariant)
        front.backspaceUnit = BackspaceCount::Unit::gtk;
    return front;
}

bool X11FrontApplicationService::activate(const FrontApplication &application, quint32 serverTime)
{
    if (!m_connection.isConnected() || !application.isValid())
        return false;
    xcb_connection_t *c = m_connection.get();
    if (hasWindowManager()) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = application.windowId;
        message.type = m_connection.atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = activationFromPager;
        message.data.data32[1] = serverTime;
        message.data.data32[2] = XCB_WINDOW_NONE;
        xcb_send_event(c, 0, m_connection.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    } else {
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, application.windowId, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, application.windowId, serverTime);
    }
    m_connection.flush();
    return !xcb_connection_has_error(c);
}

bool X11FrontApplicationService::isStopped(const FrontApplication &application) const
{
    if (application.pid || !application.windowId)
        return FrontApplicationService::isStopped(application);
    FrontApplication named = application;
    named.pid = clientProcess(application.windowId);
    return FrontApplicationService::isStopped(named);
}

std::optional<qint32> X11FrontApplicationService::clientProcess(xcb_window_t window) const
{
    xcb_connection_t *connection = m_connection.get();
    if (!connection)
        return std::nullopt;
    // Client ids with processes came with version 1.2 of the extension.
    const Xcb::Reply<xcb_res_query_version_reply_t> version(
        xcb_res_query_version_reply(connection, xcb_res_query_version(connection, 1, 2), nullptr));
    if (!version || (version->server_major == 1 && version->server_minor < 2))
        return std::nullopt;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const Xcb::Reply<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr));
    if (!ids)
        return std::nullopt;
    for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            || xcb_res_client_id_value_value_length(it.data) < 1)
            continue;
        const quint32 pid = *xcb_res_client_id_value_value(it.data);
        if (pid > 0 && pid <= quint32(std::numeric_limits<qint32>::max()))
            return qint32(pid);
    }
    return std::nullopt;
}

bool X11FrontApplicationService::focusDirectly(const FrontApplication &application)
{
    if (!m_connection.isConnected() || !application.isValid())
        return false;
    xcb_connection_t *c = m_connection.get();
    // A window manager that is there but busy learns of the change from the window's FocusIn, as
    // it does when an application moves the focus between its own windows. A window that is gone
    // or unmapped meanwhile makes the request fail on the server, which leaves the focus as it was.
    const quint32 above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, application.windowId, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, application.windowId, XCB_CURRENT_TIME);
    m_connection.flush();
    return !xcb_connection_has_error(c);
}

bool X11FrontApplicationService::hasKeyboardFocus(const FrontApplication &application) const
{
    if (!m_connection.isConnected() || !application.isValid())
        return false;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus)
        return false;
    // The focus may sit on a child of the application's window (a toolkit's focus proxy).
    xcb_window_t window = focus->focus;
    for (int depth = 0; depth < maximumWindowDepth; ++depth) {
        if (window == application.windowId)
            return true;
        if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == m_connection.root())
            return false;
        const Xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return false;
        window = tree->parent;
    }
    return false;
}

} // namespace Platform
