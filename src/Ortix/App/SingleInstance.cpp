#include "App/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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
// The lock is taken just before listening, so the owner answers within moments of starting.
constexpr int startingOwnerPatienceMs = 5000;
constexpr int startingOwnerRetryMs = 50;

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

} // namespace

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return runtime + QStringLiteral("/ortix.socket");
    return QDir::tempPath() + QStringLiteral("/ortix-%1.socket").arg(::getuid());
}

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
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

bool SingleInstance::handOverWhileStarting(const QString &socketPath, const QByteArray &message)
{
    QDeadlineTimer patience(startingOwnerPatienceMs);
    while (!handOver(socketPath, message)) {
        if (patience.hasExpired())
            return false;
        QThread::msleep(startingOwnerRetryMs);
    }
    return true;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lockDescriptor >= 0)
        return Claim::owner;
    const QByteArray path = QFile::encodeName(lockPath());
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return Claim::unavailable;
    // A lock file another account made in the shared temporary folder proves nothing about our
    // programs, and taking it would let that account keep us from running.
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
    return Claim::owner;
}

bool SingleInstance::listen()
{
    if (claim() == Claim::heldElsewhere)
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
