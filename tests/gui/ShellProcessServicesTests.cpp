#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

TEST(SingleInstance, ALaterLaunchHandsReopenToTheRunningProgram)
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("ortix.socket"));
    EXPECT_FALSE(SingleInstance::handOver(path, SingleInstance::reopenMessage));

    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    // Only the user may connect.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());

    QSignalSpy reopened(&running, &SingleInstance::reopenRequested);
    EXPECT_TRUE(SingleInstance::handOver(path, SingleInstance::reopenMessage));
    EXPECT_TRUE(reopened.wait(5000));
    EXPECT_EQ(reopened.count(), 1);

    // A probe without a message, and anything else, reopens nothing.
    EXPECT_TRUE(SingleInstance::handOver(path, QByteArray()));
    EXPECT_TRUE(SingleInstance::handOver(path, QByteArrayLiteral("reopen please")));
    EXPECT_FALSE(reopened.wait(300));
    EXPECT_EQ(reopened.count(), 1);
}

TEST(SingleInstance, ASocketLeftBehindIsTakenOver)
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("ortix.socket"));
    {
        // A program that ended without closing its socket leaves the file in place.
        QFile leftover(path);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy reopened(&running, &SingleInstance::reopenRequested);
    EXPECT_TRUE(SingleInstance::handOver(path, SingleInstance::reopenMessage));
    EXPECT_TRUE(reopened.wait(5000));
}

TEST(SingleInstance, TheLockDecidesTheOneProgramSoASecondLaunchCannotTakeTheSocket)
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("ortix.socket"));
    auto first = std::make_unique<SingleInstance>(path);
    ASSERT_TRUE(first->listen());
    QSignalSpy reopened(first.get(), &SingleInstance::reopenRequested);

    // A launch at the same instant found no one answering yet; listening must still not take
    // the first program's socket away.
    SingleInstance second(path);
    EXPECT_FALSE(second.listen());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldElsewhere);
    EXPECT_EQ(second.handOverOrTakeOver(SingleInstance::reopenMessage), SingleInstance::Arrival::handedOver);
    EXPECT_TRUE(reopened.wait(5000));

    // The lock goes with the program that held it.
    first.reset();
    EXPECT_EQ(second.claim(), SingleInstance::Claim::owner);
    EXPECT_TRUE(second.listen());
}

// A program whose display went stops listening at once and keeps the lock until its library is
// saved: a launch of the next session meanwhile must neither hand its window to it nor run
// beside it, but run once the lock is free.
TEST(SingleInstance, ALaunchTakesOverFromAProgramThatIsEnding)
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("ortix.socket"));
    {
        SingleInstance ending(path);
        ASSERT_TRUE(ending.listen());
        ending.stopListening();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(SingleInstance(path).claim(), SingleInstance::Claim::heldElsewhere)
            << "stopping listening let the lock go";
    }

    // The ending program, as another process holds it: a lock on the file, no socket.
    SingleInstance next(path);
    const int held = ::open(QFile::encodeName(next.lockPath()).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(next.claim(), SingleInstance::Claim::heldElsewhere);
    std::thread saved([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::close(held);
    });
    EXPECT_EQ(next.handOverOrTakeOver(SingleInstance::reopenMessage), SingleInstance::Arrival::tookOver);
    saved.join();
    EXPECT_TRUE(next.listen());
}

// Every launch walks the same folders: one that is not the user's own (a folder of another
// account, a link planted in its place, even one to a folder of the user's) is passed over for the
// next, which is made private.
TEST(SingleInstance, AFolderNotOurOwnSendsTheLockToTheNextPrivateFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another account";
    constexpr uid_t otherAccount = 65534;
    QTemporaryDir root;
    const QString foreign = root.filePath(QStringLiteral("state/Ortix"));
    ASSERT_TRUE(QDir().mkpath(foreign));
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), otherAccount, otherAccount), 0);
    const QString linked = root.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("elsewhere")), linked));
    const QString ours = root.filePath(QStringLiteral("cache/Ortix/ortix.socket"));
    const QStringList paths{foreign + QStringLiteral("/ortix.socket"), linked + QStringLiteral("/ortix.socket"), ours};

    SingleInstance first(paths);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::owner);
    EXPECT_EQ(first.socketPath(), ours);
    ASSERT_TRUE(first.listen());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(ours).path()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    SingleInstance second(paths);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldElsewhere);
    EXPECT_EQ(second.socketPath(), ours);
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(SingleInstance::handOver(second.socketPath(), SingleInstance::reopenMessage));
    EXPECT_TRUE(reopened.wait(5000));
    for (const QString &folder : {foreign, linked})
        EXPECT_TRUE(QDir(folder).isEmpty()) << folder.toStdString();
}

// In the shared temporary folder another account can be first at our paths. Only root can
// play that account here.
TEST(SingleInstance, AnotherAccountsSocketOrLockFileIsNotOurProgram)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another account";
    constexpr uid_t otherAccount = 65534;
    // A folder every account may write to, as the temporary folder is.
    QTemporaryDir shared(QStringLiteral("/tmp/ortix-shared-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString path = shared.filePath(QStringLiteral("ortix.socket"));
    const QByteArray socketPath = QFile::encodeName(path);

    // Another account's server at our socket path, accepting and reading whatever comes.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        ::alarm(20);
        if (::setgid(otherAccount) != 0 || ::setuid(otherAccount) != 0)
            ::_exit(1);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
        ::umask(0);
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0)
            ::_exit(1);
        const char one = 1;
        (void)!::write(ready[1], &one, 1);
        for (;;) {
            const int client = ::accept(listener, nullptr, nullptr);
            char buffer[64];
            while (client >= 0 && ::read(client, buffer, sizeof buffer) > 0) {
            }
            ::close(client);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    EXPECT_FALSE(SingleInstance::handOver(path, SingleInstance::reopenMessage));

    // A lock file made by that account is no proof of a program of ours either.
    SingleInstance launch(path);
    {
        QFile foreign(launch.lockPath());
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chown(QFile::encodeName(launch.lockPath()).constData(), otherAccount, otherAccount), 0);
    EXPECT_EQ(launch.claim(), SingleInstance::Claim::unavailable);

    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
}

TEST(SingleInstance, AnEndlessMessageIsCutOff)
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("ortix.socket"));
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy reopened(&running, &SingleInstance::reopenRequested);

    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write(QByteArray(4096, 'x'));
    client.flush();
    QSignalSpy disconnected(&client, &QLocalSocket::disconnected);
    EXPECT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(reopened.count(), 0);
}

TEST(TerminationSignals, TermAndIntArriveOnTheEventLoopInsteadOfEndingTheProcess)
{
    {
        TerminationSignals termination;
        ASSERT_TRUE(termination.isActive());
        QSignalSpy spy(&termination, &TerminationSignals::received);
        std::raise(SIGTERM);
        std::raise(SIGINT);
        EXPECT_TRUE(spy.wait(5000));
        if (spy.count() < 2)
            spy.wait(1000);
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(spy.at(1).at(0).toInt(), SIGINT);
    }
    // Gone with the object: the default action is back.
    struct sigaction current = {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

} // namespace
