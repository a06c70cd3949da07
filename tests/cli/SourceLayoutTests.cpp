#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Includes that would tie the folders into a loop. App/ starts and wires the program: an include
// of it from anywhere else makes a feature depend on the program's start. The engine reaches the
// fill-in panel through the presenter it is handed, not through the windows' folder. The log is
// read by every folder, so an include of the snapshot runner (which reaches every window) from it
// puts the whole program in one circle. The program's code never names the recording fake.
TEST(SourceLayout, NoFolderIncludesWhatSitsAboveIt)
{
    const struct {
        const char *folder;      // of the including file, from src/
        const char *except;      // a subfolder the rule does not cover
        const char *forbidden;   // the start of the included path
    } rules[] = {
        {"", "Ortix/App/", "App/"},
        {"Ortix/Expansion/", nullptr, "Panels/"},
        {"Ortix/Logging/", nullptr, "Snapshot/"},
        {"Ortix/", "Ortix/Platform/Fake/", "Platform/Fake/"},
    };
    const QString root = QStringLiteral(ORTIX_SOURCE_DIR "/src");
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"),
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    int seen = 0;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        ++seen;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString included = match.next().captured(1);
            for (const auto &rule : rules) {
                if (relative.startsWith(QLatin1String(rule.folder))
                    && !(rule.except && relative.startsWith(QLatin1String(rule.except)))
                    && included.startsWith(QLatin1String(rule.forbidden)))
                    offenders.append(relative + QStringLiteral(" includes ") + included);
            }
        }
    }
    EXPECT_GT(seen, 100) << "the source tree was not found at " << root.toStdString();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

// The recording fake of the platform is built for the tests alone: a program that links it (the
// linker pulls a whole object in for one reference, a moc file's included) carries a backend that
// only records what it is asked to do, in place of typing and of the clipboard.
TEST(SourceLayout, TheProgramHoldsNoneOfTheFakePlatform)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("--demangle"), QStringLiteral(ORTIX_PROGRAM)});
    ASSERT_TRUE(nm.waitForFinished(120000)) << "nm did not finish";
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList fakes;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        if (line.contains("Platform::Fake"))
            fakes.append(QString::fromUtf8(line));
    }
    EXPECT_TRUE(fakes.isEmpty()) << fakes.size() << " symbols, such as " << fakes.mid(0, 5).join(u'\n').toStdString();
}

} // namespace
