#include "ProgramProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The program as a user runs it: drawn offscreen, on a library and defaults of the test's own.
class ProgramLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.environment().insert(QStringLiteral("ORTIX_STORE_DIR"), library());
        QDir().mkpath(program.configHome() + QStringLiteral("/Ortix"));
    }

    QString library() const { return program.home() + QStringLiteral("/library"); }
    QString logFile() const { return program.home() + QStringLiteral("/.local/state/Ortix/Ortix.log"); }
    QString socket() const { return program.home() + QStringLiteral("/run/ortix.socket"); }

    void finishOnboarding() const
    {
        QFile defaults(program.configHome() + QStringLiteral("/Ortix/ortixapp.Ortix.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"Ortix.device.didFinishOnboarding": true})");
    }

    // The log's text once it holds a line ending in `suffix`; empty after ten seconds without.
    QString waitForLogLine(const QString &suffix) const
    {
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(20)) {
            QFile file(logFile());
            if (file.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(file.readAll());
                if (text.contains(suffix + u'\n'))
                    return text;
            }
        }
        return {};
    }

    bool waitForSocket() const
    {
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(20)) {
            if (QFileInfo::exists(socket()))
                return true;
        }
        return false;
    }

    ProgramProcess program;
};

TEST_F(ProgramLifecycleTest, ALaterLaunchReopensTheRunningProgramAndSigtermSavesAndQuits)
{
    finishOnboarding();
    // A login launch opens no window. Qt's own options pass to Qt.
    const std::unique_ptr<QProcess> running =
        program.start({QStringLiteral("--launched-at-login"), QStringLiteral("-style"), QStringLiteral("Fusion")});
    ASSERT_TRUE(running->waitForStarted());
    ASSERT_FALSE(waitForLogLine(QStringLiteral(" \u2014 accessibility trusted: false")).isEmpty());
    ASSERT_TRUE(waitForSocket());
    {
        QFile log(logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_FALSE(log.readAll().contains("manager window"));
    }

    // Another login launch finds it running and ends without showing anything.
    const ProgramProcess::Result login = program.run({QStringLiteral("--launched-at-login")}, 10000);
    EXPECT_EQ(login.exitStatus, 0);

    const ProgramProcess::Result second = program.run({}, 10000);
    EXPECT_EQ(second.exitStatus, 0);
    const QString log = waitForLogLine(QStringLiteral("manager window: made"));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("manager window:")), 1);
    EXPECT_EQ(log.count(QStringLiteral("] launched from ")), 1);

    ::kill(pid_t(running->processId()), SIGTERM);
    ASSERT_TRUE(running->waitForFinished(10000));
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running->exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(library() + QStringLiteral("/store.json")));
    EXPECT_FALSE(QFileInfo::exists(socket()));
}

} // namespace
