#include "ProgramProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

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
    // Nothing was edited, so quitting wrote no library.
    EXPECT_FALSE(QFileInfo::exists(library() + QStringLiteral("/store.json")));
    EXPECT_FALSE(QFileInfo::exists(socket()));
}

// One program per user whatever another account did to the shared folders: a runtime folder that
// is not the user's, or none while another account has taken the lock file, the socket and the
// private folder's names in the temporary folder. The program runs as an ordinary user here, as
// root may write anywhere.
TEST_F(ProgramLifecycleTest, OneProgramPerUserWhenTheRuntimeFolderCannotBeUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two accounts";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    constexpr uid_t user = 65534;
    const QString account = QString::number(user);
    finishOnboarding();
    const QString shared = program.home() + QStringLiteral("/tmp");
    const QString foreignRuntime = program.home() + QStringLiteral("/foreign-run");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(library()));
    QProcess owning;
    owning.start(QStringLiteral("chown"), {QStringLiteral("-R"), account + u':' + account, program.home()});
    ASSERT_TRUE(owning.waitForFinished() && owning.exitCode() == 0);
    // Another account's (root's): the runtime folder, and in the shared temporary folder the
    // names this user's program would take there.
    ASSERT_TRUE(QDir().mkpath(foreignRuntime));
    ASSERT_EQ(::chmod(QFile::encodeName(foreignRuntime).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/ortix-") + account));
    for (const QString &name : {QStringLiteral("/ortix-%1.socket"), QStringLiteral("/ortix-%1.socket.lock")}) {
        QFile squatted(shared + name.arg(account));
        ASSERT_TRUE(squatted.open(QIODevice::WriteOnly));
    }
    program.environment().insert(QStringLiteral("TMPDIR"), shared);

    const auto launch = [&] {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(program.environment());
        process->start(setpriv, {QStringLiteral("--reuid=") + account, QStringLiteral("--regid=") + account,
                                 QStringLiteral("--clear-groups"), ProgramProcess::program(),
                                 QStringLiteral("--launched-at-login")});
        return process;
    };
    const struct {
        const char *name;
        bool runtimeFolder;
    } cases[] = {{"a runtime folder of another account", true}, {"no runtime folder", false}};
    int launches = 0;
    for (const auto &step : cases) {
        SCOPED_TRACE(step.name);
        if (step.runtimeFolder)
            program.environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), foreignRuntime);
        else
            program.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const std::unique_ptr<QProcess> first = launch();
        ASSERT_TRUE(first->waitForStarted());
        ++launches;
        const auto launched = [&] {
            QFile log(logFile());
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).count(QStringLiteral("] launched from ")) : 0;
        };
        for (QDeadlineTimer deadline(15000); launched() < launches && !deadline.hasExpired(); QThread::msleep(20)) {
        }
        ASSERT_EQ(launched(), launches) << first->readAllStandardError().toStdString();

        const std::unique_ptr<QProcess> second = launch();
        EXPECT_TRUE(second->waitForFinished(15000)) << "a second program runs beside the first";
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        EXPECT_EQ(first->state(), QProcess::Running);
        if (second->state() != QProcess::NotRunning) {
            second->kill();
            second->waitForFinished();
        }
        ::kill(pid_t(first->processId()), SIGTERM);
        ASSERT_TRUE(first->waitForFinished(10000));
    }
}

} // namespace
