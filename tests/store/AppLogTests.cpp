#include "Support/AppLog.h"
#include "Support/RotatingLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QFile::Permissions groupAndOther(const QString &path)
{
    return QFileInfo(path).permissions()
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
           | QFile::ExeOther);
}

class RotatingLogFileTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString path() const { return root.path() + QStringLiteral("/Ortix.log"); }
};

TEST_F(RotatingLogFileTest, FirstLineCreatesPrivateFolderAndFile)
{
    const QString nested = root.path() + QStringLiteral("/state/Ortix/Ortix.log");
    RotatingLogFile file(nested, 100);
    EXPECT_FALSE(QFileInfo::exists(nested)); // constructing touches nothing
    file.append(QStringLiteral("first\n"));
    EXPECT_EQ(contents(nested), QByteArray("first\n"));
    EXPECT_EQ(groupAndOther(nested), QFile::Permissions());
    EXPECT_EQ(groupAndOther(root.path() + QStringLiteral("/state/Ortix")), QFile::Permissions());
    EXPECT_EQ(file.previousURL(), nested + QStringLiteral(".1"));
}

TEST_F(RotatingLogFileTest, FileMayReachTheLimitExactlyAndTheNextLineRotates)
{
    RotatingLogFile file(path(), 1000);
    writeFile(path(), QByteArray(940, 'a'));
    file.append(QString(60, QLatin1Char('b')));
    EXPECT_EQ(QFileInfo(path()).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(file.previousURL()));

    file.append(QStringLiteral("c"));
    EXPECT_EQ(contents(path()), QByteArray("c"));
    EXPECT_EQ(contents(file.previousURL()), QByteArray(940, 'a') + QByteArray(60, 'b'));
}

TEST_F(RotatingLogFileTest, SizeCountsUtf8Bytes)
{
    RotatingLogFile file(path(), 10);
    writeFile(path(), "12345678");
    file.append(QStringLiteral("é")); // two bytes: exactly the limit
    EXPECT_FALSE(QFileInfo::exists(file.previousURL()));
    file.append(QStringLiteral("x"));
    EXPECT_TRUE(QFileInfo::exists(file.previousURL()));
}

TEST_F(RotatingLogFileTest, EmptyOrMissingFileIsNeverRotatedEvenByAnOversizedLine)
{
    RotatingLogFile file(path(), 10);
    writeFile(path(), QByteArray());
    const QString longLine(50, QLatin1Char('x'));
    file.append(longLine);
    EXPECT_EQ(contents(path()), longLine.toUtf8());
    EXPECT_FALSE(QFileInfo::exists(file.previousURL()));

    // Now non-empty and over the limit: the next line rotates, and so does the one after.
    file.append(QStringLiteral("y"));
    EXPECT_EQ(contents(file.previousURL()), longLine.toUtf8());
    EXPECT_EQ(contents(path()), QByteArray("y"));
}

TEST_F(RotatingLogFileTest, RotationReplacesTheOlderGeneration)
{
    RotatingLogFile file(path(), 5);
    writeFile(file.previousURL(), "oldest");
    writeFile(path(), "older");
    file.append(QStringLiteral("new"));
    EXPECT_EQ(contents(file.previousURL()), QByteArray("older"));
    EXPECT_EQ(contents(path()), QByteArray("new"));
}

TEST_F(RotatingLogFileTest, AFileDeletedFromOutsideIsRecreatedByTheNextLine)
{
    RotatingLogFile file(path(), 100);
    file.append(QStringLiteral("one\n"));
    QFile::remove(path());
    file.append(QStringLiteral("two\n"));
    EXPECT_EQ(contents(path()), QByteArray("two\n"));
}

TEST_F(RotatingLogFileTest, ClearEmptiesTheFileAndRemovesTheOlderGenerationButMakesNoFolder)
{
    RotatingLogFile file(path(), 100);
    writeFile(path(), "content");
    writeFile(file.previousURL(), "older");
    file.clear();
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_EQ(QFileInfo(path()).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(file.previousURL()));

    const QString missing = root.path() + QStringLiteral("/nowhere/Ortix.log");
    RotatingLogFile(missing, 100).clear();
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/nowhere")));
}

const QRegularExpression linePattern(
    QStringLiteral("^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\] (.*)$"));

QStringList messagesIn(const QString &path)
{
    QStringList messages;
    const QList<QByteArray> lines = contents(path).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        const auto match = linePattern.match(QString::fromUtf8(lines[i]));
        messages.append(match.hasMatch() ? match.captured(1) : QStringLiteral("<malformed>"));
    }
    return messages;
}

TEST_F(RotatingLogFileTest, AppLogWritesStampedLinesInSubmissionOrder)
{
    AppLog log(RotatingLogFile(path(), 10485760));
    log.write(QStringLiteral("engine started"));
    log.write(QString());
    log.write(QStringLiteral("file \"a\nb.json\" missing"));
    log.waitUntilWritten();
    EXPECT_EQ(messagesIn(path()),
              (QStringList{QStringLiteral("engine started"), QString(),
                           QStringLiteral("file \"a\\nb.json\" missing")}));
}

TEST_F(RotatingLogFileTest, AppLogClearLeavesExactlyTheClearedLine)
{
    AppLog log(RotatingLogFile(path(), 10485760));
    writeFile(path(), "[2026-01-01 00:00:00.000] before\n");
    writeFile(log.file().previousURL(), "older\n");
    log.clear();
    log.waitUntilWritten();
    EXPECT_EQ(messagesIn(path()), QStringList{QStringLiteral("log cleared")});
    EXPECT_FALSE(QFileInfo::exists(log.file().previousURL()));
}

TEST_F(RotatingLogFileTest, AppLogLinesFromSeveralThreadsStayWholeAndOrderedPerThread)
{
    {
        AppLog log(RotatingLogFile(path(), 10485760));
        std::vector<std::thread> writers;
        for (int t = 0; t < 3; ++t) {
            writers.emplace_back([&log, t] {
                for (int i = 0; i < 200; ++i)
                    log.write(QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(QString(100, QLatin1Char('x'))));
            });
        }
        for (auto &writer : writers)
            writer.join();
    } // destruction writes what was handed over
    const QStringList messages = messagesIn(path());
    ASSERT_EQ(messages.size(), 600);
    int next[3] = {0, 0, 0};
    const QRegularExpression pattern(QStringLiteral("^thread (\\d) line (\\d+) x{100}$"));
    for (const QString &message : messages) {
        const auto match = pattern.match(message);
        ASSERT_TRUE(match.hasMatch()) << message.toStdString();
        const int t = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2).toInt(), next[t]++);
    }
}

} // namespace
