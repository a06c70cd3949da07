#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running program per user. The first launch takes an exclusive lock on a file beside the
// socket and then listens on the socket; a later launch hands it "reopen" (what clicking the
// program's icon again means) and ends, and the running program then brings its main window back.
// The lock, not the socket, decides who runs: two launches at the same instant cannot both find
// no one answering and both listen, the second removing the first's socket.
//
// The socket lives in $XDG_RUNTIME_DIR, the user's private runtime folder. When that folder is
// missing, not the user's own, or the lock cannot be had there, the lock and the socket go to a
// private folder of the user's (0700) in the temporary folder, else in the user's cache folder:
// every launch of the user walks the same list and meets at the same place, so one program per
// user holds whatever another account did to the shared folders. An answer on the socket counts
// only from a process of this user.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // The one message a later launch sends.
    static const QByteArray reopenMessage;   // "reopen"

    // Where the program's socket may live, in the order tried: $XDG_RUNTIME_DIR/ortix.socket,
    // then "ortix.socket" in the private folders "ortix-<uid>" of the temporary folder and
    // "Ortix" of the user's cache folder.
    static QStringList defaultSocketPaths();

    enum class Claim {
        owner,        // this process holds the lock: it is the one program
        heldElsewhere, // another running program holds it
        unavailable,  // the lock file cannot be used (made by another account, or no folder)
    };

    // What became of a launch that found the lock held.
    enum class Arrival {
        handedOver,   // the running program took the message
        tookOver,     // the program that held the lock ended meanwhile: this one holds it now
        noAnswer,     // the lock stayed held and nobody answered
    };

    // Tries each of `socketPaths` in turn, each with its lock file beside it, skipping a folder
    // that is not the user's own (and making the private ones).
    explicit SingleInstance(const QStringList &socketPaths = defaultSocketPaths(), QObject *parent = nullptr);
    // Only `socketPath`, in a folder the caller chose.
    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `message` to the program of this user listening at `socketPath`; false when none
    // answers, or when what answers belongs to another account.
    static bool handOver(const QString &socketPath, const QByteArray &message);

    // Takes the lock that makes this process the one program, at the first of the socket paths
    // whose folder is the user's own and whose lock file can be used; held until the process
    // ends. socketPath() then names where it was found held, or taken.
    Claim claim();

    // After claim() found the lock held: hands `message` to the program that holds it, trying
    // again for a few seconds while that program has not yet begun to listen, or has stopped
    // listening because it is ending, in which case this process takes the lock once it is free.
    Arrival handOverOrTakeOver(const QByteArray &message);

    // Starts listening, taking over a socket left behind by a program that ended without closing
    // it. False when this process cannot listen (among others, while another program holds the
    // lock); it then runs without receiving later launches.
    bool listen();

    // Stops listening and removes the socket, keeping the lock: the program is ending, and a
    // launch meanwhile waits for the lock instead of handing its window to a program that goes.
    void stopListening();

    QString socketPath() const { return m_socketPath; }
    QString lockPath() const { return m_socketPath + QStringLiteral(".lock"); }

Q_SIGNALS:
    void reopenRequested();

private:
    Claim claimAt(const QString &socketPath);
    void accept();
    void read(QLocalSocket *socket);

    const QStringList m_socketPaths;
    QString m_socketPath;
    const bool m_checksFolders;
    QLocalServer *m_server = nullptr;
    int m_lockDescriptor = -1;
};
