#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running program per user. The first launch listens on a local socket; a later launch hands
// it "reopen" (what clicking the program's icon again means) and ends, and the running program
// then brings its main window back.
//
// The socket lives in $XDG_RUNTIME_DIR, the user's private runtime folder, so no other account
// can answer in the program's place.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // The one message a later launch sends.
    static const QByteArray reopenMessage;   // "reopen"

    // $XDG_RUNTIME_DIR/ortix.socket; without that folder, one named after the user's id in the
    // temporary folder.
    static QString defaultSocketPath();

    explicit SingleInstance(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `message` to the program already listening at `socketPath`; false when none answers.
    static bool handOver(const QString &socketPath, const QByteArray &message);

    // Starts listening, taking over a socket left behind by a program that ended without closing
    // it. False when this process cannot listen; it then runs without receiving later launches.
    bool listen();

    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    void reopenRequested();

private:
    void accept();
    void read(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};
