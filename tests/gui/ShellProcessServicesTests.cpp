#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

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
