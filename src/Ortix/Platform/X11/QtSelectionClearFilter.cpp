#include "Platform/X11/QtSelectionClearFilter.h"

#include <QCoreApplication>

#include <utility>

namespace Platform {

QtSelectionClearFilter::QtSelectionClearFilter(xcb_atom_t selection, std::function<bool()> qtHolds)
    : m_selection(selection)
    , m_qtHolds(std::move(qtHolds))
{
    if (m_selection != XCB_ATOM_NONE && QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

QtSelectionClearFilter::~QtSelectionClearFilter()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool QtSelectionClearFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_CLEAR)
        return false;
    const auto *clear = reinterpret_cast<const xcb_selection_clear_event_t *>(event);
    // Given up by Qt already, the selection has nothing of Qt's left to drop.
    return clear->selection == m_selection && !m_qtHolds();
}

} // namespace Platform
