#include "Store/DatedBackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString &path, const QByteArray &bytes = "{}")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList namesOf(const QList<QString> &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

TEST(DatedBackupName, IsTheCalendarDayInTheGivenZone)
{
    const QTimeZone rome("Europe/Rome");
    ASSERT_TRUE(rome.isValid());
    struct Case { QDateTime time; QString expected; } cases[] = {
        {QDateTime(QDate(2026, 10, 31), QTime(12, 0), rome), QStringLiteral("Ortix-2026-10-31.json")},
        {QDateTime(QDate(2026, 3, 14), QTime(23, 59), rome), QStringLiteral("Ortix-2026-03-14.json")},
        {QDateTime(QDate(2026, 3, 15), QTime(0, 1), rome), QStringLiteral("Ortix-2026-03-15.json")},
        // 23:30 UTC on 31 December is already the new year in Rome.
        {QDateTime(QDate(2026, 12, 31), QTime(23, 30), QTimeZone::utc()), QStringLiteral("Ortix-2027-01-01.json")},
        {QDateTime(QDate(987, 1, 2), QTime(12, 0), rome), QStringLiteral("Ortix-0987-01-02.json")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DatedBackups::backupFileName(c.time, rome), c.expected) << c.time.toString().toStdString();
}

TEST(DatedBackupName, IgnoresTheUsersLocaleAndCalendar)
{
    const QLocale saved;
    for (const char *name : {"ar_EG", "fa_IR", "th_TH", "hi_IN@numbers=deva"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(DatedBackups::backupFileName(QDateTime(QDate(2026, 10, 31), QTime(12, 0), QTimeZone::utc()),
                                               QTimeZone::utc()),
                  QStringLiteral("Ortix-2026-10-31.json"))
            << name;
    }
    QLocale::setDefault(saved);
}

TEST(DatedBackupName, OnlyTheExactShapeCounts)
{
    struct Case { const char *name; bool expected; } cases[] = {
        {"Ortix-2026-10-31.json", true},
        {"Ortix-0000-00-00.json", true},
        {"Ortix-abcd-ef-gh.json", false},
        {"Ortix-2026-10-3x.json", false},
        {"Ortix-2026_10_31.json", false},
        {"Ortix-2026-10-310.json", false},
        {"Ortix-export.json", false},
        {"Ortix-snippets.json", false},
        {"Ortix-2026-10-31.json.1", false},
        {"ortix-2026-10-31.json", false},
        {"ortix-backup-pre-restore-2026-10-31-101010-123.json", false},
        {"Ortix-mine-2026-10-31-101010-123.json", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DatedBackups::isBackupFileName(QString::fromLatin1(c.name)), c.expected) << c.name;
    // Non-ASCII digits are not digits here.
    EXPECT_FALSE(DatedBackups::isBackupFileName(QStringLiteral("Ortix-٢٠٢٦-١٠-٣١.json")));
}

class DatedBackupsFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trash lives in the data home; keep it inside the test's folder.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        QDir().mkpath(folder());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedDataHome); }
    QString folder() const { return root.filePath(QStringLiteral("Backup")); }
    QString in(const QString &name) const { return folder() + QLatin1Char('/') + name; }

    QTemporaryDir root;
    QByteArray m_savedDataHome;
};

TEST_F(DatedBackupsFolder, ListsOnlyDatedBackupsNewestFirst)
{
    for (const char *name : {"Ortix-2026-01-02.json", "Ortix-2025-12-31.json", "Ortix-2026-01-10.json",
                             "Ortix-export.json", "Ortix-snippets.json", "ortix-backup-pre-restore-x.json",
                             "Ortix-abcd-ef-gh.json", "notes.txt"})
        touch(in(QString::fromLatin1(name)));
    QDir().mkpath(in(QStringLiteral("Ortix-2030-01-01.json"))); // a folder is not a backup
    EXPECT_EQ(namesOf(DatedBackups::datedBackups(folder())),
              (QStringList{QStringLiteral("Ortix-2026-01-10.json"), QStringLiteral("Ortix-2026-01-02.json"),
                           QStringLiteral("Ortix-2025-12-31.json")}));
    EXPECT_TRUE(DatedBackups::datedBackups(root.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST_F(DatedBackupsFolder, PruningKeepsTheNewestAndTrashesOnlyDatedBackups)
{
    QStringList all;
    for (int day = 1; day <= 31; ++day) {
        const QString name = QStringLiteral("Ortix-2026-01-%1.json").arg(day, 2, 10, QLatin1Char('0'));
        touch(in(name));
        all.prepend(name);
    }
    const QStringList others{QStringLiteral("Ortix-export.json"), QStringLiteral("Ortix-snippets.json"),
                             QStringLiteral("ortix-backup-pre-restore-2026-01-01-000000-000.json"),
                             QStringLiteral("Ortix-abcd-ef-gh.json")};
    for (const QString &name : others)
        touch(in(name));

    DatedBackups::pruneDatedBackups(folder(), DatedBackups::keepCount);
    EXPECT_EQ(namesOf(DatedBackups::datedBackups(folder())), all.mid(0, 30));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Ortix-2026-01-01.json"))));
    for (const QString &name : others)
        EXPECT_TRUE(QFileInfo::exists(in(name))) << name.toStdString();
    // In the trash, not gone.
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("data/Trash/files/Ortix-2026-01-01.json"))));

    DatedBackups::pruneDatedBackups(folder(), 0);
    EXPECT_TRUE(DatedBackups::datedBackups(folder()).isEmpty());
    for (const QString &name : others)
        EXPECT_TRUE(QFileInfo::exists(in(name)));
}

TEST_F(DatedBackupsFolder, LastBackupDateIsTheNewestNamesFileTime)
{
    EXPECT_EQ(DatedBackups::lastBackupDate(folder()), std::nullopt);
    touch(in(QStringLiteral("Ortix-2026-01-02.json")));
    touch(in(QStringLiteral("Ortix-2026-01-01.json")));
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
    QFile newest(in(QStringLiteral("Ortix-2026-01-02.json")));
    ASSERT_TRUE(newest.open(QIODevice::ReadWrite));
    ASSERT_TRUE(newest.setFileTime(stamp, QFileDevice::FileModificationTime));
    newest.close();
    EXPECT_EQ(DatedBackups::lastBackupDate(folder()), stamp);
}

} // namespace
