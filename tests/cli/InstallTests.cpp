#include "ProgramProcess.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

TEST(Install, PutsTheProgramItsMenuEntryAndIconInTheUsualPlaces)
{
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(ORTIX_CMAKE), {QStringLiteral("--install"), QStringLiteral(ORTIX_BUILD_DIR),
                                                 QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    EXPECT_EQ(filesUnder(prefix.path()), QStringList({"bin/ortix", "share/applications/ortix.desktop",
                                                      "share/icons/hicolor/scalable/apps/ortix.svg"}));

    QSettings entry(prefix.filePath(QStringLiteral("share/applications/ortix.desktop")), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("ortix"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("ortix"));
    EXPECT_EQ(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));

    // The installed program finds its string and keyboard tables without the build tree.
    ProgramProcess home;
    QProcess installed;
    installed.setProcessEnvironment(home.environment());
    installed.start(prefix.filePath(QStringLiteral("bin/ortix")), {QStringLiteral("--selfcheck")});
    ASSERT_TRUE(installed.waitForFinished(30000));
    EXPECT_EQ(installed.exitCode(), 0) << installed.readAllStandardError().toStdString();
    EXPECT_TRUE(installed.readAllStandardOutput().startsWith("selfcheck OK: "));
}

} // namespace
