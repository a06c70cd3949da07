#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// App/ starts and wires the program; every feature and service sits below it. An include of an
// App/ header from anywhere else would make a feature depend on the program's start.
TEST(SourceLayout, NothingBelowAppIncludesApp)
{
    const QString root = QStringLiteral(ORTIX_SOURCE_DIR "/src");
    const QRegularExpression includeOfApp(QStringLiteral(R"(^\s*#\s*include\s+"App/)"),
                                          QRegularExpression::MultilineOption);
    QStringList offenders;
    int seen = 0;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("Ortix/App/")))
            continue;
        ++seen;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        if (includeOfApp.match(QString::fromUtf8(file.readAll())).hasMatch())
            offenders.append(relative);
    }
    EXPECT_GT(seen, 100) << "the source tree was not found at " << root.toStdString();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

} // namespace
