#pragma once

#include "Platform/FrontApplicationService.h"
#include "Platform/X11/XcbHeaders.h"

#include <optional>

namespace Platform {

class X11Connection;

// The window manager's _NET_ACTIVE_WINDOW, its WM_CLASS class and _NET_WM_PID; without a window
// manager, the window with the input focus. Switches are noticed from PropertyNotify of
// _NET_ACTIVE_WINDOW on the root window.
class X11FrontApplicationService final : public FrontApplicationService {
    Q_OBJECT

public:
    explicit X11FrontApplicationService(X11Connection &connection, QObject *parent = nullptr);
    ~X11FrontApplicationService() override;

    FrontApplication frontApplication() const override;
    FrontApplication frontApplicationAround(const std::function<void()> &meanwhile) const override;
    // Asks the root's active window and whether the window manager's check window is still there,
    // two properties instead of six, and reads the rest again only when the active window is no
    // longer `known`'s.
    FrontApplication frontApplicationAgain(const FrontApplication &known,
                                           const std::function<void()> &meanwhile) const override;
    bool activate(const FrontApplication &application, quint32 serverTime) override;
    bool focusDirectly(const FrontApplication &application) override;
    // The X input focus is the window or one of its descendants.
    bool hasKeyboardFocus(const FrontApplication &application) const override;
    // The window manager's _NET_CLIENT_LIST; without a window manager, the top-level windows.
    QStringList openWindowClasses() const override;
    // A window without _NET_WM_PID (Tk names none) is looked up through the X server, which
    // knows the process of each local client.
    bool isStopped(const FrontApplication &application) const override;

private:
    void handleEvent(const xcb_generic_event_t *event);
    xcb_window_t activeWindow() const;
    // The window itself or its nearest ancestor that carries WM_CLASS: the focus may sit on a
    // child of the application's top-level window.
    xcb_window_t clientWindow(xcb_window_t window) const;
    std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
    // A property request sent without waiting, and its answer read later: several go out at once.
    xcb_get_property_cookie_t askProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
    std::optional<QByteArray> propertyReply(xcb_get_property_cookie_t cookie) const;
    // What tells a window's application: WM_CLASS, _NET_WM_PID and GTK's _GTK_THEME_VARIANT.
    struct WindowRequests {
        xcb_get_property_cookie_t wmClass;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t gtkVariant;
    };
    struct WindowProperties {
        std::optional<QByteArray> wmClass;
        std::optional<QByteArray> pid;
        std::optional<QByteArray> gtkVariant;
    };
    WindowRequests askWindowProperties(xcb_window_t window) const;
    WindowProperties windowProperties(const WindowRequests &requests) const;
    // The questions of frontApplication(), sent without waiting, and the answer made of their
    // replies (with a second round trip when the windows asked about were not the right ones).
    struct FrontRequests {
        xcb_get_property_cookie_t check;
        xcb_get_property_cookie_t active;
        xcb_window_t guessedCheckWindow = XCB_WINDOW_NONE;
        std::optional<xcb_get_property_cookie_t> guessedCheck;
        xcb_window_t guessedActive = XCB_WINDOW_NONE;
        std::optional<WindowRequests> guessedActiveProperties;
    };
    FrontRequests askFrontApplication() const;
    FrontApplication frontApplicationFrom(const FrontRequests &requests) const;
    bool hasWindowManager() const;
    // The process of the local client that made `window`, from the X-Resource extension.
    std::optional<qint32> clientProcess(xcb_window_t window) const;
    // The class part of a window's WM_CLASS; empty when it has none.
    QString windowClass(xcb_window_t window) const;

    X11Connection &m_connection;
    int m_handlerId = 0;
    FrontApplication m_last;
    // The window manager's check window as last read, asked for together with the root's
    // properties; its answer is used only while the root still names it.
    mutable xcb_window_t m_checkWindow = XCB_WINDOW_NONE;
    // The active window as last read, whose properties are asked for in the same way.
    mutable xcb_window_t m_activeWindow = XCB_WINDOW_NONE;
};

} // namespace Platform
