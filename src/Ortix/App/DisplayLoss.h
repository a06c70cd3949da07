#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace Platform {
class X11Connection;
} // namespace Platform

// The end of the X display the program shows on: the session ended, or the server died. Left to
// Qt, the process either ends at once with status 1 (the last edit unsaved) or, with nothing but
// the tray icon, may never notice and lives on without a display, holding the single-instance
// lock that the next session's launch then hands its windows to. Two things tell of the end,
// whichever comes first: a connection of our own that selects no events, so that its socket
// wakes the event loop only when the server ends, and the warning Qt gives just before it ends
// the process. Either runs the handler, once, on the main thread; the handler ends the process.
class DisplayLoss final : public QObject
{
    Q_OBJECT

public:
    // Watches the display of $DISPLAY. `end` must not return. One instance at a time.
    explicit DisplayLoss(std::function<void()> end, QObject *parent = nullptr);
    ~DisplayLoss() override;

    // Whether Qt's message says that its connection to the X server broke.
    static bool isConnectionBrokenMessage(const QString &message);

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void happened();

    std::function<void()> m_end;
    std::unique_ptr<Platform::X11Connection> m_connection;
    bool m_ending = false;
};
