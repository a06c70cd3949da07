#pragma once

#include "Text/BackspaceCount.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace Platform {

// The application whose window is active.
struct FrontApplication {
    // The class part of the window's WM_CLASS ("XTerm", "firefox"): what the library's excluded
    // applications list holds. Empty when the window has none.
    QString windowClass;
    // _NET_WM_PID; nothing when the window does not tell.
    std::optional<qint32> pid;
    quint32 windowId = 0;
    // What one BackSpace deletes there: GTK programs delete whole characters where the others
    // delete code points.
    BackspaceCount::Unit backspaceUnit = BackspaceCount::Unit::codePoint;

    // False when no window is active.
    bool isValid() const { return windowId != 0; }

    bool operator==(const FrontApplication &) const = default;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::FrontApplication)
