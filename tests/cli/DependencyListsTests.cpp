#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct ProcessRun {
    int exitCode = -1;
    QString output;
};

ProcessRun runInSource(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(ORTIX_SOURCE_DIR));
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

QStringList packageList(const QString &part)
{
    const ProcessRun run = runInSource(QStringLiteral("scripts/install-deps"), {QStringLiteral("--list"), part});
    EXPECT_EQ(run.exitCode, 0) << part.toStdString();
    return run.output.split(u'\n', Qt::SkipEmptyParts);
}

// `make run` installs what building and running need; the test tools come with `make test` only.
TEST(DependencyLists, TheProgramsListHoldsNoTestToolAndTheTestsListAddsThem)
{
    const QStringList run = packageList(QStringLiteral("run"));
    const QStringList test = packageList(QStringLiteral("test"));
    ASSERT_FALSE(run.isEmpty());
    ASSERT_FALSE(test.isEmpty());
    const QSet<QString> runSet(run.begin(), run.end());
    const QSet<QString> testSet(test.begin(), test.end());
    EXPECT_EQ(runSet.size(), run.size()) << "a package listed twice";
    EXPECT_EQ(testSet.size(), test.size()) << "a package listed twice";
    EXPECT_FALSE(runSet.intersects(testSet)) << "a package in both lists";

    const struct {
        const char *package;
        bool forRunning;
    } cases[] = {
        {"cmake", true},          {"ninja-build", true},          {"qt6-base-dev", true},
        {"qt6-svg-dev", true},    {"libxkbcommon-x11-dev", true}, {"libcanberra-dev", true},
        {"fonts-dejavu-core", true},
        {"libgtest-dev", false},  {"libbenchmark-dev", false},    {"clang", false},
        {"libclang-rt-14-dev", false}, {"xvfb", false},           {"openbox", false},
        {"tk", false},            {"xdotool", false},
    };
    for (const auto &c : cases) {
        const QString package = QString::fromLatin1(c.package);
        EXPECT_EQ(runSet.contains(package), c.forRunning) << c.package;
        EXPECT_EQ(testSet.contains(package), !c.forRunning) << c.package;
    }

    const ProcessRun unknown = runInSource(QStringLiteral("scripts/install-deps"), {QStringLiteral("--list"), QStringLiteral("all")});
    EXPECT_EQ(unknown.exitCode, 2);
}

TEST(DependencyLists, MakeRunInstallsTheProgramsListAndMakeTestBoth)
{
    const ProcessRun run = runInSource(QStringLiteral("make"), {QStringLiteral("-n"), QStringLiteral("run")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(QStringLiteral("scripts/install-deps run\n"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("install-deps test"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("-DORTIX_BUILD_TESTS=OFF"))) << run.output.toStdString();

    const ProcessRun test = runInSource(QStringLiteral("make"), {QStringLiteral("-n"), QStringLiteral("test")});
    ASSERT_EQ(test.exitCode, 0);
    EXPECT_TRUE(test.output.contains(QStringLiteral("scripts/install-deps test\n"))) << test.output.toStdString();
}

} // namespace
