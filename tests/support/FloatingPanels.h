#pragma once

#include "Panels/InlineSearchPanel.h"
#include "Panels/QuickAddPanel.h"

#include <QCoreApplication>
#include <QWidget>

// Closes the floating panels a test left open (the fill-in panel, when given, too), so the next
// test starts with none.
inline void closeFloatingPanels(QWidget *fillIn)
{
    if (InlineSearchPanel *open = InlineSearchPanel::panel())
        open->close();
    if (QWidget *quickAdd = QuickAddPanel::window())
        quickAdd->close();
    if (fillIn)
        fillIn->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
