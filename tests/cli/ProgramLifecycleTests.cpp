#include "ProgramProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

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
    QString socket() const { return program.home() + QStringLiteral("/.local/state/Ortix/ortix.socket"); }

    void finishOnboarding() const
    {
        QFile defaults(program.configHome() + QStringLiteral("/Ortix/ortixapp.Ortix.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"Ortix.device.didFinishOnboarding": true})");
    }

    // The log's text once it holds a line ending in `suffix`; empty after ten seconds without.
    QString waitForLogLine(const QString &suffix) const
    {
        return waitForLogLines(suffix, 1);
    }

    // The log's text once `count` of its lines end in `suffix`; empty after fifteen seconds without.
    QString waitForLogLines(const QString &suffix, qsizetype count) const
    {
        for (QDeadlineTimer deadline(15000); !deadline.hasExpired(); QThread::msleep(20)) {
            QFile file(logFile());
            if (file.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(file.readAll());
                if (text.count(suffix + u'\n') >= count)
                    return text;
            }
        }
        return {};
    }

    // Two launches of the user, one made in a desktop session (with XDG_RUNTIME_DIR) and one from
    // a shell without it, `runtimeFirst` deciding which comes first; each through `launch`. The
    // later one hands "reopen" to the first, whose window opens, and ends; the first runs on.
    void launchWithAndWithoutTheRuntimeFolder(bool runtimeFirst,
                                              const std::function<std::unique_ptr<QProcess>(const QStringList &)> &launch,
                                              qsizetype launchesBefore)
    {
        const QString runtime = program.environment().value(QStringLiteral("XDG_RUNTIME_DIR"));
        const auto withRuntime = [&](bool with) {
            if (with)
                program.environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            else
                program.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
        };
        withRuntime(runtimeFirst);
        const std::unique_ptr<QProcess> first = launch({QStringLiteral("--launched-at-login")});
        ASSERT_TRUE(first->waitForStarted());
        ASSERT_FALSE(waitForLogLines(QStringLiteral(" \u2014 accessibility trusted: false"), launchesBefore + 1).isEmpty())
            << first->readAllStandardError().toStdString();

        withRuntime(!runtimeFirst);
        const std::unique_ptr<QProcess> second = launch({});
        EXPECT_TRUE(second->waitForFinished(15000)) << "a second program runs beside the first";
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        EXPECT_FALSE(waitForLogLines(QStringLiteral("manager window: made"), launchesBefore + 1).isEmpty())
            << "the running program was not reopened";
        EXPECT_EQ(first->state(), QProcess::Running);
        if (second->state() != QProcess::NotRunning) {
            second->kill();
            second->waitForFinished();
        }
        withRuntime(true);
        ::kill(pid_t(first->processId()), SIGTERM);
        ASSERT_TRUE(first->waitForFinished(10000));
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

// One program per user whatever the launch's environment: a desktop session has a runtime folder,
// a shell or a service started outside it may have none, and the two still meet, in either order.
TEST_F(ProgramLifecycleTest, OneProgramPerUserWithAndWithoutARuntimeFolderInEitherOrder)
{
    finishOnboarding();
    qsizetype launches = 0;
    for (const bool runtimeFirst : {true, false}) {
        SCOPED_TRACE(runtimeFirst ? "the desktop's launch first" : "the shell's launch first");
        launchWithAndWithoutTheRuntimeFolder(runtimeFirst, [this](const QStringList &arguments) {
            return program.start(arguments);
        }, launches++);
        if (HasFatalFailure())
            return;
    }
}

// The same whatever another account did to the lock's place: a folder of its own there, or a link
// planted there to a folder it can change, is passed over, and both launches meet at the next
// place. The program runs as an ordinary user here, as root may write anywhere.
TEST_F(ProgramLifecycleTest, OneProgramPerUserWhenAnotherAccountTookTheLocksPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two accounts";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    constexpr uid_t user = 65534;
    const QString account = QString::number(user);
    finishOnboarding();
    ASSERT_TRUE(QDir().mkpath(library()));
    ASSERT_TRUE(QDir().mkpath(program.home() + QStringLiteral("/.local/state")));
    QProcess owning;
    owning.start(QStringLiteral("chown"), {QStringLiteral("-R"), account + u':' + account, program.home()});
    ASSERT_TRUE(owning.waitForFinished() && owning.exitCode() == 0);
    // Root's, open to everyone (the user's log still goes there); the link to it is root's too.
    const QString place = program.home() + QStringLiteral("/.local/state/Ortix");
    const QString foreign = program.home() + QStringLiteral("/foreign");
    const auto launch = [&](const QStringList &arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(program.environment());
        process->start(setpriv, QStringList{QStringLiteral("--reuid=") + account, QStringLiteral("--regid=") + account,
                                            QStringLiteral("--clear-groups"), ProgramProcess::program()}
                                    + arguments);
        return process;
    };
    const struct {
        const char *name;
        bool link;
    } cases[] = {{"a folder of another account", false}, {"a link to a folder of another account", true}};
    bool runtimeFirst = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(place).removeRecursively();
        QFile::remove(place);
        const QString folder = c.link ? foreign : place;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        if (c.link) {
            ASSERT_TRUE(QFile::link(foreign, place));
        }
        // The log starts afresh in each place.
        launchWithAndWithoutTheRuntimeFolder(runtimeFirst, launch, 0);
        runtimeFirst = !runtimeFirst;
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ortix.socket.lock")));
        EXPECT_TRUE(QFileInfo::exists(program.home() + QStringLiteral("/.cache/Ortix/ortix.socket.lock")));
    }
}

} // namespace
