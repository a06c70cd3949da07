#include "App/CommandLine.h"
#include "Desktop/LoginItem.h"
#include "ProgramProcess.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(ProgramSwitches, OnlyExactSwitchesCountAndUnknownOptionsAreUsageErrors)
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
        {{"ortix", "--help"}, Mode::help},
        {{"ortix", "-h", "--version"}, Mode::help},
        {{"ortix", "--version"}, Mode::version},
        {{"ortix", "--version", "--bogus"}, Mode::version},
        // Near misses of a switch are no switch, and no option of the program's either.
        {{"ortix", "--SELFCHECK"}, Mode::usageError},
        {{"ortix", "--selfcheck=1"}, Mode::usageError},
        {{"ortix", "-selfcheck"}, Mode::usageError},
        {{"ortix", "--enable-login-item "}, Mode::usageError},
        {{"ortix", "--launched-at-login"}, Mode::application},
        {{"ortix", "--launched-at-login=1"}, Mode::usageError},
        // Qt's own options, with one dash or two, their values after "=" or apart.
        {{"ortix", "-platform", "offscreen", "-style=Fusion", "--reverse"}, Mode::application},
        {{"ortix", "-session", "-odd-id", "--display", ":1"}, Mode::application},
        {{"ortix", "-reverse=1"}, Mode::usageError},
        // Arguments that are no option, and whatever follows "--", are left alone.
        {{"ortix", "notes.txt", "-"}, Mode::application},
        {{"ortix", "--", "--bogus"}, Mode::application},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommandLine::mode(c.arguments), c.mode) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(CommandLine::unknownOption({"ortix", "-style", "Fusion", "--frobnicate", "-x"}), QStringLiteral("--frobnicate"));
}

TEST(ProgramSwitches, HelpAndVersionPrintWithoutADisplay)
{
    ProgramProcess program;
    for (const char *help : {"--help", "-h"}) {
        const ProgramProcess::Result result = program.run({QString::fromLatin1(help)});
        EXPECT_EQ(result.exitStatus, 0) << help;
        EXPECT_EQ(result.out, CommandLine::usage()) << help;
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    }
    const ProgramProcess::Result version = program.run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Ortix \\d+\\.\\d+(\\.\\d+)?\\n$")).match(version.out).hasMatch())
        << version.out.toStdString();
    EXPECT_TRUE(version.err.isEmpty());
    EXPECT_TRUE(filesUnder(program.home()).isEmpty()) << filesUnder(program.home()).join(u' ').toStdString();
}

TEST(ProgramSwitches, AnUnknownOptionPrintsTheUsageOnStandardErrorAndStartsNothing)
{
    ProgramProcess program;
    // Were it to start, it would run offscreen and never end by itself.
    program.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ProgramProcess::Result result = program.run({QStringLiteral("--frobnicate")}, 10000);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(result.err, QStringLiteral("ortix: unknown option \u201c--frobnicate\u201d\n") + CommandLine::usage());
    EXPECT_TRUE(filesUnder(program.home()).isEmpty()) << filesUnder(program.home()).join(u' ').toStdString();
}

TEST(ProgramSwitches, WithoutAUsableDisplayTheProgramSaysSoInOneLineAndFails)
{
    const struct {
        QStringList arguments;
        QString display;
        QString platform;
        QString line;
    } cases[] = {
        {{}, {}, {}, QStringLiteral("ortix: cannot start: no X11 display (DISPLAY is not set); Ortix runs in an X11 session\n")},
        {{}, QStringLiteral(":9731"), {}, QStringLiteral("ortix: cannot start: the X11 display \u201c:9731\u201d cannot be opened\n")},
        {{QStringLiteral("-display"), QStringLiteral(":9732")}, {}, {},
         QStringLiteral("ortix: cannot start: the X11 display \u201c:9732\u201d cannot be opened\n")},
        {{}, {}, QStringLiteral("nosuchplatform"),
         QStringLiteral("ortix: cannot start: the display platform \u201cnosuchplatform\u201d is not available\n")},
    };
    for (const auto &c : cases) {
        ProgramProcess program;
        if (!c.display.isEmpty())
            program.environment().insert(QStringLiteral("DISPLAY"), c.display);
        if (!c.platform.isEmpty())
            program.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        const ProgramProcess::Result result = program.run(c.arguments, 15000);
        EXPECT_EQ(result.exitStatus, 1) << c.line.toStdString() << result.err.toStdString();
        EXPECT_EQ(result.err, c.line);
        EXPECT_TRUE(result.out.isEmpty());
    }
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

TEST(ProgramSwitches, TheAutostartEntryIsPrivateWhateverTheUmask)
{
    ProgramProcess program;
    const mode_t previous = ::umask(0);
    const ProgramProcess::Result result = program.run({QStringLiteral("--enable-login-item")});
    ::umask(previous);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();

    // The session runs the entry's Exec line: nobody else may change it.
    const auto mode = [](const QString &path) {
        struct stat status = {};
        ::stat(QFile::encodeName(path).constData(), &status);
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode(program.configHome() + QStringLiteral("/autostart")), 0700u);
    EXPECT_EQ(mode(program.configHome() + QStringLiteral("/autostart/ortix.desktop")), 0600u);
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
