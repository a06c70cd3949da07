#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (a session manager, systemd, kill, Control-C in a terminal) end the program
// the same way the Quit command does, so the library is saved on the way out instead of the
// process dying with a save still pending. A signal handler may do almost nothing, so it only
// writes the signal's number into a pipe; the event loop reads it and announces it here.
//
// One instance per process; while it lives, the two signals no longer end the process by
// themselves. Its destruction puts the default handling back.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up; the signals then keep their
    // default effect.
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // On the main thread, once per signal delivered.
    void received(int signalNumber);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
