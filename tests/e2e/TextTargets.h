#pragma once

#include "Platform/FrontApplication.h"
#include "X11TestSupport.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace E2e {

// A text widget of some toolkit in a process of its own, in front with the keyboard focus.
class TextTarget {
public:
    virtual ~TextTarget() = default;
    virtual QString text() = 0;
    virtual bool clear() = 0;
    virtual bool isFront(const Platform::FrontApplication &front) const = 0;
    // The process behind the window.
    virtual qint64 pid() const = 0;
    // Blocks the target's event loop for 3 s from 100 ms on; false where the target cannot.
    virtual bool makeBusy() { return false; }
};

// A Tk text widget; Escape leaves the mark "<ESC>" in it, so one that reached the window shows.
class TkTextTarget final : public TextTarget {
public:
    explicit TkTextTarget(std::unique_ptr<X11Test::TkTarget> tk);
    QString text() override { return m_tk->text(); }
    qint64 pid() const override { return m_tk->pid(); }
    X11Test::TkTarget *tk() { return m_tk.get(); }
    bool clear() override;
    // Tk names no process on its window: its class tells it.
    bool isFront(const Platform::FrontApplication &front) const override
    {
        return front.windowClass == QStringLiteral("Wish");
    }

private:
    std::unique_ptr<X11Test::TkTarget> m_tk;
};

// Tk, a GTK 3 text view, a Qt text edit, and the terminal emulators xterm and urxvt running a
// program that reads the terminal raw and keeps the line as a user sees it.
enum class Toolkit { tk, gtk, qt, xterm, urxvt };

std::string toolkitLabel(Toolkit toolkit);

// The target started, or nothing when it did not start.
std::unique_ptr<TextTarget> startTextTarget(Toolkit toolkit);

// Runs the event loop for `ms` as the program's runs, sleeping whenever it has nothing to do.
void runEventLoop(int ms);

// Waits until the target's text is one of `accepted` and stays so for a moment, or until it has
// stood still for `stillMs`; the text then. The event loop runs meanwhile.
QString settledText(TextTarget &target, const QStringList &accepted, int stillMs = 1500);

} // namespace E2e
