#include "Platform/X11/QtOwedFetchFilter.h"

#include "Platform/X11/QtXcbConnection.h"
#include "Platform/X11/X11SelectionNotify.h"

#include <QCoreApplication>
#include <QList>

namespace Platform {

QtOwedFetchFilter::QtOwedFetchFilter(xcb_atom_t selection, std::function<void()> paid)
    : m_selection(selection)
    , m_paid(std::move(paid))
{
}

QtOwedFetchFilter::~QtOwedFetchFilter()
{
    listen(false);
}

void QtOwedFetchFilter::owe(quint32 targetWindow, const QString &text)
{
    xcb_connection_t *connection = QtXcbConnection::get();
    if (!connection || !targetWindow)
        return;
    m_owed = OwedFetch(targetWindow, xcb_get_setup(connection)->resource_id_mask, text);
    listen(true);
}

void QtOwedFetchFilter::forgive()
{
    m_owed = OwedFetch();
    listen(false);
}

void QtOwedFetchFilter::listen(bool on)
{
    if (on == m_listening || !QCoreApplication::instance())
        return;
    m_listening = on;
    if (on)
        QCoreApplication::instance()->installNativeEventFilter(this);
    else
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool QtOwedFetchFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return false;
    const auto &request = *reinterpret_cast<const xcb_selection_request_event_t *>(event);
    if (request.selection != m_selection || !m_owed.isOwedTo(request.requestor))
        return false;

    const xcb_atom_t utf8 = QtXcbConnection::atom("UTF8_STRING");
    const xcb_atom_t mimeUtf8 = QtXcbConnection::atom("text/plain;charset=utf-8");
    const xcb_atom_t text = QtXcbConnection::atom("TEXT");
    const xcb_atom_t targets = QtXcbConnection::atom("TARGETS");
    if (request.target == targets) {
        // Asking what there is comes before the paste itself, which is still owed.
        const QList<xcb_atom_t> offered{targets, utf8, mimeUtf8, text, XCB_ATOM_STRING};
        const qsizetype bytes = offered.size() * qsizetype(sizeof(xcb_atom_t));
        answer(request, XCB_ATOM_ATOM, 32, QByteArray(reinterpret_cast<const char *>(offered.constData()), bytes));
        return true;
    }
    const bool asText = request.target == utf8 || request.target == mimeUtf8 || request.target == text;
    if (!asText && request.target != XCB_ATOM_STRING) {
        // Not a text: refused, and the program may ask again for one.
        answer(request, XCB_ATOM_NONE, 8, {});
        return true;
    }
    const QString owed = m_owed.pay();
    listen(false);
    const QByteArray data = asText ? owed.toUtf8() : owed.toLatin1();
    answer(request, asText ? (request.target == text ? utf8 : request.target) : xcb_atom_t(XCB_ATOM_STRING), 8, data);
    m_paid();
    return true;
}

void QtOwedFetchFilter::answer(const xcb_selection_request_event_t &request, xcb_atom_t type, int format,
                               const QByteArray &data)
{
    xcb_connection_t *connection = QtXcbConnection::get();
    if (!connection)
        return;
    // Programs of the oldest conventions name no property: the target's name is used then.
    xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    // One ChangeProperty carries at most the server's request length, less its own header.
    const qsizetype room =
        qsizetype(xcb_get_maximum_request_length(connection)) * 4 - qsizetype(sizeof(xcb_change_property_request_t));
    if (type == XCB_ATOM_NONE || data.size() > room) {
        property = XCB_ATOM_NONE;
    } else {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, type, uint8_t(format),
                            uint32_t(data.size() / (format / 8)), data.constData());
    }
    notifySelectionRequest(connection, request, property);
    xcb_flush(connection);
}

} // namespace Platform
