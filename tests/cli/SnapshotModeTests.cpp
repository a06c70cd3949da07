#include "ProgramProcess.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

// Every file under `root`, by its path relative to `root`, with its bytes.
std::map<QString, QByteArray> filesUnder(const QString &root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[QDir(root).relativeFilePath(path)] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// More than a handful of colours: a drawn window, not an empty or single-colour surface.
bool isDrawn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size() > 20;
}

// build/ortix in snapshot mode as anyone runs it from a terminal: no display, a home of its own
// that already holds a library, settings and a log, and a temporary folder of the test's own.
class SnapshotModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.environment().insert(QStringLiteral("TMPDIR"), scratch.filePath(QStringLiteral("tmp")));
        QDir().mkpath(scratch.filePath(QStringLiteral("tmp")));
        const QString home = program.home();
        write(home + QStringLiteral("/.local/share/Ortix/store.json"),
              R"({"schemaVersion":1,"groups":[{"id":"4B5E1F2A-0000-4000-8000-000000000001","name":"Mine","enabled":true,"snippets":[]}]})");
        write(home + QStringLiteral("/.config/Ortix/ortixapp.Ortix.json"),
              R"({"Ortix.device.didFinishOnboarding": true, "Ortix.device.palette": "brick", "Ortix.device.theme": "light"})");
        write(home + QStringLiteral("/.local/state/Ortix/Ortix.log"), "2026-01-01 09:00:00 an earlier line\n");
        before = filesUnder(home);
    }

    std::unique_ptr<QProcess> start(const QString &folder, const QList<std::pair<QString, QString>> &extra = {})
    {
        QProcessEnvironment environment = program.environment();
        environment.insert(QStringLiteral("ORTIX_SNAPSHOT_DIR"), folder);
        for (const auto &[name, value] : extra)
            environment.insert(name, value);
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(ProgramProcess::program(), {});
        return process;
    }

    struct Finished {
        int exitCode = -1;
        QString out;
        QString err;
    };

    static Finished wait(QProcess &process)
    {
        Finished result;
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    void expectShots(const QString &folder, const QStringList &shots)
    {
        QStringList expected;
        for (const QString &shot : shots)
            expected.append(shot + QStringLiteral(".png"));
        expected << QStringLiteral("09-menubar-menu.txt") << QStringLiteral("18-menubar-icon.png");
        expected.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
        for (const QString &shot : shots) {
            const QImage image(QDir(folder).filePath(shot + QStringLiteral(".png")));
            ASSERT_FALSE(image.isNull()) << shot.toStdString();
            EXPECT_TRUE(isDrawn(image)) << shot.toStdString();
            if (shot.contains(QStringLiteral("onboarding"))) {
                EXPECT_EQ(image.size(), QSize(640, 612)) << shot.toStdString();
            }
            if (shot.contains(QStringLiteral("quick"))) {
                EXPECT_GE(image.width(), 520) << shot.toStdString();
            }
            // The manager window at the shot's own size: the library and the site's settings
            // pages 1100 x 700 and 1100 x 760, the documentation's settings pages taller.
            if (shot.contains(QStringLiteral("library"))) {
                EXPECT_EQ(image.size(), QSize(1100, 700)) << shot.toStdString();
            }
            if (shot.startsWith(QStringLiteral("ortix-expander-0")) && shot.contains(QStringLiteral("settings"))) {
                EXPECT_EQ(image.size(), QSize(1100, 760)) << shot.toStdString();
            }
            if (shot.startsWith(QStringLiteral("05-settings-general"))) {
                EXPECT_EQ(image.size(), QSize(1100, 1500)) << shot.toStdString();
            }
        }
        EXPECT_EQ(QImage(QDir(folder).filePath(QStringLiteral("18-menubar-icon.png"))).size(), QSize(408, 224));
    }

    QString menuDump(const QString &folder) const
    {
        QFile file(QDir(folder).filePath(QStringLiteral("09-menubar-menu.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    ProgramProcess program;
    QTemporaryDir scratch;
    std::map<QString, QByteArray> before;
};

TEST_F(SnapshotModeTest, RendersEveryListWithoutADisplayAndLeavesTheUsersFilesAlone)
{
    const QString defaultFolder = scratch.filePath(QStringLiteral("default"));
    const QString siteFolder = scratch.filePath(QStringLiteral("site"));
    const QString germanFolder = scratch.filePath(QStringLiteral("de"));
    // The three runs at once: each takes a second or more per window.
    auto defaultRun = start(defaultFolder);
    auto siteRun = start(siteFolder, {{QStringLiteral("ORTIX_SNAPSHOT_SET"), QStringLiteral("site")}});
    auto germanRun = start(germanFolder, {{QStringLiteral("ORTIX_SNAPSHOT_LANGUAGE"), QStringLiteral("de")}});

    for (const auto &[process, folder] : {std::pair{defaultRun.get(), defaultFolder}, std::pair{siteRun.get(), siteFolder},
                                          std::pair{germanRun.get(), germanFolder}}) {
        const Finished done = wait(*process);
        EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
        EXPECT_EQ(done.out, QStringLiteral("snapshots written to ") + folder + u'\n');
        // The offscreen platform's notices about window management are not the program's.
        EXPECT_FALSE(done.err.contains(QStringLiteral("This plugin does not support"))) << done.err.toStdString();
    }

    const QStringList defaults = {
        QStringLiteral("01-library-calamaio-light-it"), QStringLiteral("02-library-calamaio-dark-it"),
        QStringLiteral("03-library-brick-light-en"), QStringLiteral("11-library-brick-dark-it"),
        QStringLiteral("04-library-petalo-dark-it"), QStringLiteral("05-settings-general-calamaio-light-it"),
        QStringLiteral("10-settings-shortcuts-brick-light-it"), QStringLiteral("06-settings-sync-watercolour-dark-en"),
        QStringLiteral("16-settings-appearance-watercolour-dark-it"), QStringLiteral("17-settings-about-calamaio-light-it"),
        QStringLiteral("07-quickadd-blackandwhite-light-it"), QStringLiteral("08-onboarding-calamaio-light-it"),
        QStringLiteral("12-onboarding-welcome-watercolour-dark-it"), QStringLiteral("13-onboarding-demo-date-watercolour-dark-it"),
        QStringLiteral("14-onboarding-demo-field-watercolour-dark-it"), QStringLiteral("15-onboarding-demo-form-calamaio-light-en"),
        QStringLiteral("19-search-palette-calamaio-light-it"), QStringLiteral("20-fill-in-fields-petalo-dark-it")};
    expectShots(defaultFolder, defaults);

    QStringList site;
    const char *windows[] = {"library", "settings-general", "settings-shortcuts", "settings-sync", "settings-appearance",
                             "settings-about", "quick-add", "search-palette", "fill-in-fields", "onboarding-welcome", "onboarding-demo-date",
                             "onboarding-demo-field", "onboarding-demo-form"};
    int k = 1;
    for (const char *window : windows) {
        for (const char *theme : {"light", "dark"})
            site.append(QStringLiteral("ortix-expander-%1-%2-%3").arg(k, 2, 10, QLatin1Char('0')).arg(QLatin1String(window), QLatin1String(theme)));
        ++k;
    }
    expectShots(siteFolder, site);

    QStringList german;
    for (QString name : defaults) {
        name.chop(3);  // "-it" or "-en"
        german.append(name + QStringLiteral("-de"));
    }
    expectShots(germanFolder, german);

    // The status menu of the sample library: the Italian one by default, the English one for the
    // site; a language override changes the menu's language, not the library.
    const QString italianMenu = menuDump(defaultFolder);
    EXPECT_TRUE(italianMenu.endsWith(u'\n'));
    for (const char *line : {"\nEmail\n", "\nModuli\n", "\nDate\n", "  Firma completa  \u21e5  \\firma\n", "  Nome, email e telefono  \u21e5  ;mod\n"})
        EXPECT_TRUE(italianMenu.contains(QString::fromUtf8(line))) << line << "\n" << italianMenu.toStdString();
    const QString englishMenu = menuDump(siteFolder);
    // Without a display the keys are still named, from the default keymap.
    for (const char *line : {"\nForms\n", "  Full signature  \u21e5  \\sig\n", "Search Snippets\u2026   Super+/\n"})
        EXPECT_TRUE(englishMenu.contains(QString::fromUtf8(line))) << line << "\n" << englishMenu.toStdString();
    EXPECT_TRUE(menuDump(germanFolder).contains(QStringLiteral("  Firma completa  \u21e5  \\firma\n")));
    EXPECT_NE(menuDump(germanFolder), italianMenu);

    // The user's library, settings and log are byte for byte as they were; the only new file in
    // the home is the snapshot runs' own defaults suite (no log, no autostart file, no socket).
    std::map<QString, QByteArray> after = filesUnder(program.home());
    after.erase(QStringLiteral(".config/Ortix/ortix.snapshot.json"));
    EXPECT_EQ(after, before);
}

TEST_F(SnapshotModeTest, AFolderThatCannotBeMadeSaysSoAndFails)
{
    const QString blocker = scratch.filePath(QStringLiteral("a-file"));
    write(blocker, "not a folder");
    auto run = start(blocker + QStringLiteral("/shots"));
    const Finished done = wait(*run);
    EXPECT_NE(done.exitCode, 0);
    EXPECT_EQ(done.out, QString());
    EXPECT_TRUE(done.err.contains(QStringLiteral("cannot make the snapshot folder ") + blocker + QStringLiteral("/shots")))
        << done.err.toStdString();
    EXPECT_EQ(filesUnder(program.home()).count(QStringLiteral(".local/state/Ortix/Ortix.log")), 1u);
    std::map<QString, QByteArray> after = filesUnder(program.home());
    after.erase(QStringLiteral(".config/Ortix/ortix.snapshot.json"));
    EXPECT_EQ(after, before);
}

} // namespace
