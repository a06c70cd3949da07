#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace X11Test {

// Runs xdotool (or any X client) to its end on the test's display; true when it exited with 0.
bool run(const QString &program, const QStringList &arguments);
bool xdotool(const QStringList &arguments);

// Pumps the event loop until the condition holds or `timeoutMs` have passed.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 15000);

// Runs the event loop for a while, for things that must not happen.
void settle(int ms);

// Locks the keyboard group (the second layout of "us,ru" is group 1), as a layout switch key does.
bool lockGroup(int group);

// Puts `keysym` on a key that has no symbols, for the rest of the server's life, as a layout with
// the character on a key would: xdotool then types it on that key. Without it xdotool remaps a
// spare key for each such character and puts the old map back at once, and a listener that reads
// the keymap after the flip back sees a key that types nothing. False when no key was free.
bool mapKeysymOnSpareKey(quint32 keysym);

// A window manager, for the tests that need _NET_ACTIVE_WINDOW.
class WindowManager {
public:
    static std::unique_ptr<WindowManager> start();
    ~WindowManager();

    // A busy window manager: stopped, it answers nothing (requests wait in its queue) until resumed.
    void setBusy(bool busy);

private:
    QProcess m_process;
};

// A Tk interpreter (`wish`) driven through its standard input: a target window of another toolkit
// whose text and clipboard the tests read back.
class TkTarget {
public:
    // Opens a window with a focused text widget. Its WM_CLASS class is the application name with
    // the first letter capitalised ("wish" gives "Wish").
    static std::unique_ptr<TkTarget> start(const QString &name = QStringLiteral("wish"));
    ~TkTarget();

    // Evaluates a Tcl script and gives its result (UTF-8 round trip); nothing on a Tcl error.
    std::optional<QString> eval(const QString &script);
    QString text();
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// Sets the keyboard layout for the test's lifetime and puts "us" back after it.
class LayoutGuard {
public:
    explicit LayoutGuard(const QStringList &setxkbmapArguments);
    ~LayoutGuard();
    bool isSet() const { return m_set; }

private:
    bool m_set = false;
};

} // namespace X11Test
