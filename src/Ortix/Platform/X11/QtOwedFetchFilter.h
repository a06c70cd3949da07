#pragma once

#include "Platform/OwedFetch.h"
#include "Platform/X11/XcbHeaders.h"

#include <QAbstractNativeEventFilter>

#include <functional>

namespace Platform {

// Answers the owed fetch of a selection Qt holds (see OwedFetch) before Qt sees the request: Qt
// would hand out what it holds now, the user's contents, or refuse the request outright as it was
// stamped before Qt took the selection back. Text goes out as UTF8_STRING, text/plain;charset=utf-8,
// TEXT (as UTF-8) or STRING (Latin-1), in one property: a text longer than a request to the server
// may carry is refused rather than sent in pieces, so that paste pastes nothing. Other requests,
// other programs and Qt's own reads go to Qt as ever. Main thread only, on Qt's connection.
class QtOwedFetchFilter final : public QAbstractNativeEventFilter {
public:
    // `selection`: the atom of the selection answered for; `paid` runs once the owed fetch was
    // answered.
    QtOwedFetchFilter(xcb_atom_t selection, std::function<void()> paid);
    ~QtOwedFetchFilter() override;

    void owe(quint32 targetWindow, const QString &text);
    // Whatever was owed is no longer: the selection holds something new.
    void forgive();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void listen(bool on);
    // Puts `data` on the requestor's property and tells it so; `type` XCB_ATOM_NONE refuses instead.
    void answer(const xcb_selection_request_event_t &request, xcb_atom_t type, int format, const QByteArray &data);

    const xcb_atom_t m_selection;
    const std::function<void()> m_paid;
    OwedFetch m_owed;
    bool m_listening = false;
};

} // namespace Platform
