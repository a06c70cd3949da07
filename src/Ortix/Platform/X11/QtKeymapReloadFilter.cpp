#include "Platform/X11/QtKeymapReloadFilter.h"

#include "Platform/X11/X11Keyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace Platform {

QtKeymapReloadFilter::QtKeymapReloadFilter(X11Keyboard &keyboard)
    : m_keyboard(keyboard)
    // Qt read its keymap when it connected, the same the keyboard read when it was made.
    , m_qtKeymap(keyboard.keymapContents())
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    const xcb_query_extension_reply_t *xkb = connection ? xcb_get_extension_data(connection, &xcb_xkb_id) : nullptr;
    if (!xkb || !xkb->present)
        return;
    m_xkbFirstEvent = xkb->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

QtKeymapReloadFilter::~QtKeymapReloadFilter()
{
    if (m_xkbFirstEvent >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool QtKeymapReloadFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != m_xkbFirstEvent)
        return false;
    const auto *notify = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t *>(event);
    if (notify->xkbType != XCB_XKB_NEW_KEYBOARD_NOTIFY)
        return false;
    const std::optional<std::size_t> now = m_keyboard.keymapAfter(notify->time);
    if (now && *now != 0 && *now == m_qtKeymap)
        return true;
    m_qtKeymap = now.value_or(0);
    return false;
}

} // namespace Platform
