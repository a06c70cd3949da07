#pragma once

#include "Platform/FrontApplication.h"

#include <QObject>

namespace Platform {

// Asks a window whether the program behind it still reads its events, the way a window manager
// tells a busy program from a hung one. A paste key sent to a program that is only busy is read
// later, and the paste then takes whatever the selection holds at that moment. Main thread only.
class WindowPing : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Sends the application's window a ping unless the last one is still unanswered, or the window
    // takes none.
    virtual void ping(const FrontApplication &application) = 0;
    // False while a ping sent to the window has gone unanswered for longer than a program that reads
    // its events takes to answer. True for a window that takes no pings, one never pinged and one
    // that is gone: nothing says it is busy.
    virtual bool isAnswering(const FrontApplication &application) const = 0;
    // Whether the application's window takes pings at all: only then does an answer tell that the
    // program read the events sent before the ping. Others are never asked.
    virtual bool takesPings(const FrontApplication &application) const = 0;
};

} // namespace Platform
