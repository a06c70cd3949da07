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
// The lock and the socket live in a private folder (0700) of the user's home, the state folder
// "~/.local/state/Ortix", else "~/.cache/Ortix" when that one is not the user's own: every launch
// of the user walks the same list, whatever its environment, and meets at the same place, so one
// program per user holds whatever another account did to a folder it can reach. An answer on the
// socket counts only from a process of this user.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // The one message a later launch sends.
    static const QByteArray reopenMessage;   // "reopen"

    // Where the program's socket may live, in the order tried: "ortix.socket" in the home
    // folder's ".local/state/Ortix", then in its ".cache/Ortix".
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
