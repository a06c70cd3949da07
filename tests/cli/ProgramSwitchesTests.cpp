#include "App/CommandLine.h"
#include "App/LoginItem.h"
#include "ProgramProcess.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

TEST(ProgramSwitches, OnlyExactSwitchesCountAndTheLoginItemWins)
{
    using CommandLine::Mode;
    const struct {
        QStringList arguments;
        Mode mode;
    } cases[] = {
        {{"ortix"}, Mode::application},
        {{"ortix", "--selfcheck"}, Mode::selfCheck},
        {{"ortix", "--enable-login-item"}, Mode::enableLoginItem},
        {{"ortix", "--selfcheck", "--enable-login-item"}, Mode::enableLoginItem},
        {{"ortix", "other", "--selfcheck"}, Mode::selfCheck},
        {{"--selfcheck"}, Mode::selfCheck},
        {{"ortix", "--SELFCHECK"}, Mode::application},
        {{"ortix", "--selfcheck=1"}, Mode::application},
        {{"ortix", "-selfcheck"}, Mode::application},
        {{"ortix", "--enable-login-item "}, Mode::application},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommandLine::mode(c.arguments), c.mode) << c.arguments.join(u' ').toStdString();
}

TEST(ProgramSwitches, SelfCheckPassesOnTheShippedResourcesWithoutADisplay)
{
    ProgramProcess program;
    const ProgramProcess::Result result = program.run({QStringLiteral("--selfcheck")});
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("selfcheck OK: it=")));
    EXPECT_TRUE(result.out.contains(QStringLiteral(" en=Snippets ")));
    for (const char *code : {" es=", " ru=", " pt-BR=", " de=", " fr="})
        EXPECT_TRUE(result.out.contains(QString::fromLatin1(code))) << code;
    // No display, so no keyboard layout can be read.
    EXPECT_TRUE(result.out.endsWith(QStringLiteral(" keyboard=?\n"))) << result.out.toStdString();
    EXPECT_EQ(result.out.count(u'\n'), 1);

    // Only the scratch suite is written: no program defaults, no library, no log.
    EXPECT_EQ(filesUnder(program.home()), QStringList({QStringLiteral(".config/Ortix/ortix.selfcheck.json")}));
}

TEST(ProgramSwitches, SelfCheckStartsFromAnEmptyScratchSuiteEveryRun)
{
    ProgramProcess program;
    const QString suite = program.configHome() + QStringLiteral("/Ortix/ortix.selfcheck.json");
    QDir().mkpath(QFileInfo(suite).absolutePath());
    QFile stale(suite);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(R"({"left.over": true, "Ortix.device.uiLanguage": "xx"})");
    stale.close();

    for (int run = 0; run < 2; ++run) {
        const ProgramProcess::Result result = program.run({QStringLiteral("--selfcheck")});
        ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
        const QJsonObject stored = QJsonDocument::fromJson(readFile(suite).toUtf8()).object();
        EXPECT_EQ(stored.keys(), QStringList({QStringLiteral("Ortix.device.uiLanguage")}));
        EXPECT_EQ(stored.value(QStringLiteral("Ortix.device.uiLanguage")).toString(), QStringLiteral("fr"));
    }
}

TEST(ProgramSwitches, EnableLoginItemWritesTheAutostartEntry)
{
    ProgramProcess program;
    const ProgramProcess::Result result = program.run({QStringLiteral("--enable-login-item")});
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("Ortix will now launch at login.\n"));
    EXPECT_TRUE(result.err.isEmpty());

    const QString entry = readFile(program.configHome() + QStringLiteral("/autostart/ortix.desktop"));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    const QString programPath = QFileInfo(ProgramProcess::program()).canonicalFilePath();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"") + programPath + QStringLiteral("\" --launched-at-login\n")))
        << entry.toStdString();
    EXPECT_EQ(filesUnder(program.home()), QStringList({QStringLiteral(".config/autostart/ortix.desktop")}));
}

TEST(ProgramSwitches, BothSwitchesRunOnlyTheLoginItem)
{
    ProgramProcess program;
    const ProgramProcess::Result result =
        program.run({QStringLiteral("--selfcheck"), QStringLiteral("--enable-login-item")});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, QStringLiteral("Ortix will now launch at login.\n"));
    EXPECT_FALSE(QFileInfo::exists(program.configHome() + QStringLiteral("/Ortix/ortix.selfcheck.json")));
}

TEST(ProgramSwitches, AnAutostartFolderThatCannotBeMadeFailsWithOneLine)
{
    ProgramProcess program;
    QDir().mkpath(program.configHome());
    QFile blocker(program.configHome() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const ProgramProcess::Result result = program.run({QStringLiteral("--enable-login-item")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("Could not enable launch at login: "))) << result.err.toStdString();
    EXPECT_EQ(result.err.count(u'\n'), 1);
    EXPECT_TRUE(result.err.endsWith(u'\n'));
}

TEST(LoginItemEntry, AnyProgramPathStaysOneQuotedArgument)
{
    const struct {
        const char *path;
        const char *exec;
    } cases[] = {
        {"/usr/bin/ortix", R"(Exec="/usr/bin/ortix" --launched-at-login)"},
        {"/opt/my apps/ortix", R"(Exec="/opt/my apps/ortix" --launched-at-login)"},
        {"/tmp/a\"b$c`d/ortix", R"(Exec="/tmp/a\\"b\\$c\\`d/ortix" --launched-at-login)"},
        {"/tmp/back\\slash/ortix", R"(Exec="/tmp/back\\\\slash/ortix" --launched-at-login)"},
        {"/tmp/100%/ortix", R"(Exec="/tmp/100%%/ortix" --launched-at-login)"},
        {"/tmp/line\nbreak/ortix", R"(Exec="/tmp/line\nbreak/ortix" --launched-at-login)"},
    };
    for (const auto &c : cases) {
        const QStringList lines = LoginItem::autostartEntry(QString::fromUtf8(c.path)).split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.exec))) << c.path << "\n" << lines.join(u'\n').toStdString();
    }
}

TEST(LoginItemEntry, OnlyTheExactLaunchFlagMarksALoginLaunch)
{
    EXPECT_TRUE(LoginItem::wasLaunchedAsLoginItem({QStringLiteral("ortix"), QStringLiteral("--launched-at-login")}));
    EXPECT_FALSE(LoginItem::wasLaunchedAsLoginItem({QStringLiteral("ortix")}));
    EXPECT_FALSE(LoginItem::wasLaunchedAsLoginItem({QStringLiteral("ortix"), QStringLiteral("--launched-at-login=1")}));
}

} // namespace
