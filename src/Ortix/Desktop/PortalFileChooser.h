#pragma once

#include "Desktop/FileChooser.h"

#include <QDBusConnection>

// The desktop's own file chooser, through the desktop portal's FileChooser interface on the
// session bus: the chooser the user knows from every other program, with its places and its
// sizes, and one that sandboxed desktops allow. The request is answered later by a Response
// signal on the request object the call returns; the window waits for it in an event loop of its
// own, as a modal dialog does.
class PortalFileChooser final
{
public:
    enum class Outcome {
        chosen,
        cancelled,
        // No portal answered the call (none runs, the bus is gone, it failed): another chooser
        // has to ask instead.
        unavailable,
    };
    struct Answer
    {
        Outcome outcome = Outcome::unavailable;
        QString path;
    };

    static const QString serviceName; // "org.freedesktop.portal.Desktop"
    static const QString objectPath;  // "/org/freedesktop/portal/desktop"
    static const QString interfaceName; // "org.freedesktop.portal.FileChooser"

    explicit PortalFileChooser(const QDBusConnection &bus);

    Answer choose(QWidget *parent, const FileRequest &request);

    // How the portal knows which window the chooser belongs to: "x11:" and the window's id in
    // hexadecimal on X11, nothing elsewhere.
    static QString parentHandle(const QWidget *parent);

private:
    QDBusConnection m_bus;
    bool m_asking = false;
};
