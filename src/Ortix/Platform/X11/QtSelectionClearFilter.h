#pragma once

#include "Platform/X11/XcbHeaders.h"

#include <QAbstractNativeEventFilter>

#include <functional>

namespace Platform {

// Keeps from Qt the notice that it lost a selection it had already given up. Qt hears of every
// change of owner, its own giving up included, and answers each notice with a round trip to ask
// the server who owns the selection now; when Qt no longer holds the selection that answer
// changes nothing it keeps, and the round trip wakes Qt's event thread and the main thread for
// nothing, once for every clipboard emptied after an expansion. A notice that comes while Qt
// still holds the selection (another program took it) goes to Qt as ever. Main thread only, on
// Qt's connection.
class QtSelectionClearFilter final : public QAbstractNativeEventFilter {
public:
    // `selection`: the atom of the selection watched; `qtHolds` tells whether Qt holds it now, as
    // Qt itself knows without asking the server.
    QtSelectionClearFilter(xcb_atom_t selection, std::function<bool()> qtHolds);
    ~QtSelectionClearFilter() override;

    QtSelectionClearFilter(const QtSelectionClearFilter &) = delete;
    QtSelectionClearFilter &operator=(const QtSelectionClearFilter &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    const xcb_atom_t m_selection;
    const std::function<bool()> m_qtHolds;
};

} // namespace Platform
