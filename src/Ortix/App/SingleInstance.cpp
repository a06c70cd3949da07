#include "App/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

const QByteArray SingleInstance::reopenMessage = QByteArrayLiteral("reopen");

namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int writeTimeoutMs = 1000;
// A message is one short line; anything longer is not from a launch of this program.
constexpr qint64 longestMessage = 64;
// The lock is taken just before listening, so the owner answers within moments of starting; a
// program that is ending has stopped listening and lets the lock go once its library is saved,
// which quitting bounds to a few seconds whatever the folder does.
constexpr int ownerPatienceMs = 10000;
constexpr int ownerRetryMs = 50;

const QString socketName = QStringLiteral("ortix.socket");

// True when the process at the other end of the connected local socket `descriptor` runs as this
// user.
bool peerIsThisUser(qintptr descriptor)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

// A folder only this user can change: a directory (not a link to one) of theirs, writable by no
// one else. Made, private, when `make` and it does not exist.
bool isOwnFolder(const QString &folder, bool make)
{
    const QByteArray path = QFile::encodeName(folder);
    if (make && !QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).path());
        ::mkdir(path.constData(), 0700);
    }
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid()
        && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

QStringList SingleInstance::defaultSocketPaths()
{
    // Only the home folder decides: a desktop session and a shell of the same user differ in
    // their XDG_RUNTIME_DIR, TMPDIR and at times their XDG_*_HOME, and a place read from any of
    // them would let each launch meet a program of its own.
    const QString home = QDir::homePath();
    return {QDir(home).filePath(QStringLiteral(".local/state/Ortix/") + socketName),
            QDir(home).filePath(QStringLiteral(".cache/Ortix/") + socketName)};
}

SingleInstance::SingleInstance(const QStringList &socketPaths, QObject *parent)
    : QObject(parent)
    , m_socketPaths(socketPaths)
    , m_socketPath(socketPaths.value(0))
    , m_checksFolders(true)
{
}

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPaths{socketPath}
    , m_socketPath(socketPath)
    , m_checksFolders(false)
{
}

SingleInstance::~SingleInstance()
{
    if (m_lockDescriptor >= 0)
        ::close(m_lockDescriptor);
}

bool SingleInstance::handOver(const QString &socketPath, const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(message + '\n');
    const bool written = socket.waitForBytesWritten(writeTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(writeTimeoutMs);
    return written;
}

SingleInstance::Arrival SingleInstance::handOverOrTakeOver(const QByteArray &message)
{
    QDeadlineTimer patience(ownerPatienceMs);
    for (;;) {
        if (handOver(m_socketPath, message))
            return Arrival::handedOver;
        if (claimAt(m_socketPath) == Claim::owner)
            return Arrival::tookOver;
        if (patience.hasExpired())
            return Arrival::noAnswer;
        QThread::msleep(ownerRetryMs);
    }
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lockDescriptor >= 0)
        return Claim::owner;
    for (const QString &path : m_socketPaths) {
        if (m_checksFolders && !isOwnFolder(QFileInfo(path).path(), true))
            continue;
        const Claim claimed = claimAt(path);
        if (claimed != Claim::unavailable) {
            m_socketPath = path;
            return claimed;
        }
    }
    return Claim::unavailable;
}

SingleInstance::Claim SingleInstance::claimAt(const QString &socketPath)
{
    if (m_lockDescriptor >= 0)
        return Claim::owner;
    const QByteArray path = QFile::encodeName(socketPath + QStringLiteral(".lock"));
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return Claim::unavailable;
    // A lock file another account made in a shared folder proves nothing about our programs, and
    // taking it would let that account keep us from running.
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || status.st_uid != ::getuid() || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return Claim::unavailable;
    }
    int locked;
    do
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(descriptor);
        return held ? Claim::heldElsewhere : Claim::unavailable;
    }
    m_lockDescriptor = descriptor;
    m_socketPath = socketPath;
    return Claim::owner;
}

bool SingleInstance::listen()
{
    // Only the holder of the lock may take a socket over: removing one without it could take the
    // running program's away.
    if (claim() != Claim::owner)
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    }
    if (m_server->listen(m_socketPath))
        return true;
    // Nobody answered before this call, so the socket file is a leftover (with the lock held,
    // no other program of ours can be listening on it).
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

void SingleInstance::stopListening()
{
    // Closing the server removes its socket file; the lock stays until the process ends.
    if (m_server)
        m_server->close();
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > longestMessage)
            socket->abort();
        return;
    }
    const QByteArray message = socket->readLine(longestMessage + 1).trimmed();
    socket->disconnectFromServer();
    if (message == reopenMessage)
        Q_EMIT reopenRequested();
}
