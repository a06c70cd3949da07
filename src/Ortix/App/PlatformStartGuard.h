#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Making the GUI application object connects to the display. Where there is none, or the session
// offers none the program can use, Qt prints a few lines of its own and aborts with advice to
// reinstall the program. While a guard lives, Qt's messages are held back; should Qt give up,
// the guard prints one line that says what is missing and ends the process with exit status 1.
// When the guard ends (the application object exists), the held messages go out as usual.
class PlatformStartGuard final
{
public:
    // The exit status of a start without a usable display.
    static constexpr int failureStatus = 1;

    PlatformStartGuard(const QStringList &arguments, const QProcessEnvironment &environment);
    ~PlatformStartGuard();

    PlatformStartGuard(const PlatformStartGuard &) = delete;
    PlatformStartGuard &operator=(const PlatformStartGuard &) = delete;

    // The line printed when Qt finds no usable display, for the platform the arguments or the
    // environment ask for (X11 by default) and the DISPLAY it would open. No line feed.
    static QString failureLine(const QStringList &arguments, const QProcessEnvironment &environment);
};
