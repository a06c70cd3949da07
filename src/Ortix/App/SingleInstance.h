#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running program per user. The first launch takes an exclusive lock on a file beside the
// socket and then listens on the socket; a later launch hands it "reopen" (what clicking the
// program's icon again means) and ends, and the running program then brings its main window back.
// The lock, not the socket, decides who runs: two launches at the same instant cannot both find
// no one answering and both listen, the second removing the first's socket.
//
// The socket lives in $XDG_RUNTIME_DIR, the user's private runtime folder. Without it the socket
// is in the shared temporary folder, where another account could put a file or a server of its
// own at our path: an answer counts only from a process of this user.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // The one message a later launch sends.
    static const QByteArray reopenMessage;   // "reopen"

    // $XDG_RUNTIME_DIR/ortix.socket; without that folder, one named after the user's id in the
    // temporary folder.
    static QString defaultSocketPath();

    enum class Claim {
        owner,        // this process holds the lock: it is the one program
        heldElsewhere, // another running program holds it
        unavailable,  // the lock file cannot be used (made by another account, or no folder)
    };

    explicit SingleInstance(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `message` to the program of this user listening at `socketPath`; false when none
    // answers, or when what answers belongs to another account.
    static bool handOver(const QString &socketPath, const QByteArray &message);

    // handOver, tried again for a few seconds while the program that holds the lock has not yet
    // begun to listen.
    static bool handOverWhileStarting(const QString &socketPath, const QByteArray &message);

    // Takes the lock that makes this process the one program; held until the process ends.
    Claim claim();

    // Starts listening, taking over a socket left behind by a program that ended without closing
    // it. False when this process cannot listen (among others, while another program holds the
    // lock); it then runs without receiving later launches.
    bool listen();

    QString socketPath() const { return m_socketPath; }
    QString lockPath() const { return m_socketPath + QStringLiteral(".lock"); }

Q_SIGNALS:
    void reopenRequested();

private:
    void accept();
    void read(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    int m_lockDescriptor = -1;
};
