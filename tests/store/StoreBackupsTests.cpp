#include "Store/DatedBackups.h"
#include "LibraryFolderFixture.h"

namespace {

class StoreBackups : public LibraryFolderFixture
{
protected:
    std::unique_ptr<Store> storeWith(const QStringList &groups)
    {
        writeLibrary(localLibrary(), library(groups));
        return makeLocalStore();
    }
    QString backups() const { return path("backups"); }
    static QDateTime at(int year, int month, int day, int hour, int minute)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
    }
};

TEST_F(StoreBackups, ADayHasOneBackupThatALaterBackupReplaces)
{
    auto store = storeWith({QStringLiteral("First")});
    const auto morning = store->writeDatedBackup(backups(), 30, at(2026, 3, 14, 9, 0));
    ASSERT_TRUE(morning.has_value());
    EXPECT_EQ(*morning, backups() + QStringLiteral("/Ortix-2026-03-14.json"));
    EXPECT_EQ(groupNamesInFile(*morning), QStringList{QStringLiteral("First")});
    EXPECT_EQ(groupAndOther(*morning), QFile::Permissions());
    EXPECT_EQ(groupAndOther(backups()), QFile::Permissions());

    QList<SnippetGroup> groups = store->groups();
    groups.append(group(QStringLiteral("Second"), QStringLiteral("two")));
    store->setGroups(groups);
    EXPECT_EQ(store->writeDatedBackup(backups(), 30, at(2026, 3, 14, 23, 59)), morning);
    EXPECT_EQ(groupNamesInFile(*morning), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_EQ(Store::datedBackups(backups()).size(), 1);

    const auto nextDay = store->writeDatedBackup(backups(), 30, at(2026, 3, 15, 0, 1));
    EXPECT_EQ(nextDay, backups() + QStringLiteral("/Ortix-2026-03-15.json"));
    EXPECT_EQ(Store::datedBackups(backups()).size(), 2);
    EXPECT_EQ(Store::datedBackups(backups()).first(), *nextDay);
    EXPECT_TRUE(Store::lastBackupDate(backups()).has_value());
    // Nothing else is left in the folder: no temporary or lock files.
    EXPECT_EQ(QDir(backups()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Ortix-2026-03-14.json"), QStringLiteral("Ortix-2026-03-15.json")}));
}

TEST_F(StoreBackups, ABackgroundBackupHoldsTheLibraryAsItWasWhenAskedFor)
{
    auto store = storeWith({QStringLiteral("First")});
    QDir().mkpath(backups());
    writeFile(backups() + QStringLiteral("/Ortix-2026-01-01.json"), "{}");
    ASSERT_TRUE(store->writeDatedBackupInBackground(backups(), 1, at(2026, 3, 14, 9, 0)));
    // An edit made while the backup is on its way is not in it.
    QList<SnippetGroup> groups = store->groups();
    groups.append(group(QStringLiteral("Second"), QStringLiteral("two")));
    store->setGroups(groups);
    // The store finishes its queue before it goes.
    store.reset();
    const QString backup = backups() + QStringLiteral("/Ortix-2026-03-14.json");
    EXPECT_EQ(groupNamesInFile(backup), QStringList{QStringLiteral("First")});
    EXPECT_EQ(groupAndOther(backup), QFile::Permissions());
    EXPECT_EQ(Store::datedBackups(backups()), QList<QString>{backup});
}

TEST_F(StoreBackups, ANewDayOverThirtyBackupsTrashesTheOldest)
{
    auto store = storeWith({QStringLiteral("Lib")});
    QDir().mkpath(backups());
    for (int day = 1; day <= 30; ++day)
        writeFile(backups() + QStringLiteral("/Ortix-2026-01-%1.json").arg(day, 2, 10, QLatin1Char('0')), "{}");
    writeFile(backups() + QStringLiteral("/Ortix-export.json"), "{}");

    ASSERT_TRUE(store->writeDatedBackup(backups(), 30, at(2026, 2, 1, 12, 0)).has_value());
    const QList<QString> kept = Store::datedBackups(backups());
    EXPECT_EQ(kept.size(), 30);
    EXPECT_EQ(QFileInfo(kept.first()).fileName(), QStringLiteral("Ortix-2026-02-01.json"));
    EXPECT_EQ(QFileInfo(kept.last()).fileName(), QStringLiteral("Ortix-2026-01-02.json"));
    EXPECT_FALSE(QFileInfo::exists(backups() + QStringLiteral("/Ortix-2026-01-01.json")));
    EXPECT_TRUE(QFileInfo::exists(path("data/Trash/files/Ortix-2026-01-01.json")));
    EXPECT_TRUE(QFileInfo::exists(backups() + QStringLiteral("/Ortix-export.json")));
}

TEST_F(StoreBackups, BackupAndExportNeverWriteTheStandInOfAnUnreadableOrMissingLibrary)
{
    writeFile(localLibrary(), "{ not json");
    auto unreadable = makeLocalStore();
    auto missing = makeStore(path("gone/Ortix-snippets.json"), true);
    struct Case { Store *store; QString backupRefusal; QString exportRefusal; } cases[] = {
        {unreadable.get(), QStringLiteral("The library could not be read, so there is nothing to back up."),
         QStringLiteral("The library could not be read, so there is nothing to export.")},
        {missing.get(), QStringLiteral("The library is not available yet, so there is nothing to back up."),
         QStringLiteral("The library is not available yet, so there is nothing to export.")},
    };
    for (const Case &c : cases) {
        QString refusal;
        EXPECT_EQ(c.store->writeDatedBackup(backups(), 30, at(2026, 3, 14, 9, 0), &refusal), std::nullopt);
        EXPECT_EQ(refusal, c.backupRefusal);
        refusal.clear();
        EXPECT_FALSE(c.store->writeDatedBackupInBackground(backups(), 30, at(2026, 3, 14, 9, 0), &refusal));
        EXPECT_EQ(refusal, c.backupRefusal);
        QString message;
        const QString exported = path("exports/Ortix-export.json");
        EXPECT_FALSE(c.store->exportLibrary(exported, &message));
        EXPECT_EQ(message, c.exportRefusal);
        EXPECT_FALSE(QFileInfo::exists(exported));
    }
    EXPECT_TRUE(Store::datedBackups(backups()).isEmpty());
}

TEST_F(StoreBackups, ExportWritesThePrivateLibraryDocument)
{
    auto store = storeWith({QStringLiteral("Lib")});
    const QString exported = path("Ortix-export.json");
    QString message;
    EXPECT_TRUE(store->exportLibrary(exported, &message)) << message.toStdString();
    EXPECT_EQ(groupNamesInFile(exported), QStringList{QStringLiteral("Lib")});
    EXPECT_EQ(groupAndOther(exported), QFile::Permissions());

    EXPECT_FALSE(store->exportLibrary(path("no/such/folder/x.json"), &message));
    EXPECT_FALSE(message.isEmpty());
}

TEST_F(StoreBackups, RestoreReplacesTheGroupsKeepsTheSettingsAndSavesAtOnce)
{
    StoreData current = library({QStringLiteral("Current")});
    current.settings.prefix = QStringLiteral(";");
    writeLibrary(localLibrary(), current);
    auto store = makeLocalStore();
    StoreData backup = library({QStringLiteral("Restored A"), QStringLiteral("Restored B")});
    backup.settings.prefix = QStringLiteral("#");
    writeLibrary(path("Ortix-2026-01-01.json"), backup);

    const Store::SaveOutcome outcome = store->restoreLibrary(path("Ortix-2026-01-01.json"));
    EXPECT_TRUE(outcome.didSave());
    const QStringList restored{QStringLiteral("Restored A"), QStringLiteral("Restored B")};
    EXPECT_EQ(groupNames(store->groups()), restored);
    EXPECT_EQ(store->settings().prefix, QStringLiteral(";"));
    EXPECT_EQ(groupNamesInFile(localLibrary()), restored);
    EXPECT_EQ(QDir(path("")).entryList({QStringLiteral(".*.lock")}, QDir::Files | QDir::Hidden), QStringList());
    const QStringList copies = safetyCopies(QStringLiteral("pre-restore"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(groupNamesInFile(support() + QLatin1Char('/') + copies.first()), QStringList{QStringLiteral("Current")});
}

TEST_F(StoreBackups, RestoreChangesNothingWhenItCannotGoAhead)
{
    writeLibrary(path("newer.json"), library({QStringLiteral("Future")}, 4));
    writeFile(path("notes.json"), "{\"groups\": 12}");
    writeLibrary(path("good.json"), library({QStringLiteral("Good")}));
    writeFile(path("newer-library/store.json"), library({QStringLiteral("Newer")}, 4).encode());

    auto store = storeWith({QStringLiteral("Current")});
    auto newerLibrary = makeStore(path("newer-library/store.json"), false);
    auto unavailable = makeStore(path("gone/Ortix-snippets.json"), true);
    struct Case
    {
        const char *name;
        Store *store;
        QString file;
        Store::SaveOutcome expected;
    } cases[] = {
        {"newer backup", store.get(), path("newer.json"),
         Store::SaveOutcome::Failed{QStringLiteral("This backup was created by a newer version of Ortix, so it cannot be restored.")}},
        {"library of a newer schema", newerLibrary.get(), path("good.json"), Store::SaveOutcome::BlockedByNewerSchema{}},
        {"unavailable library", unavailable.get(), path("good.json"), Store::SaveOutcome::BlockedByUnavailableLibrary{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SnippetGroup> before = c.store->groups();
        EXPECT_EQ(c.store->restoreLibrary(c.file), c.expected);
        EXPECT_EQ(c.store->groups(), before);
    }
    EXPECT_TRUE(safetyCopies(QStringLiteral("pre-restore")).isEmpty());
    EXPECT_EQ(groupNamesInFile(localLibrary()), QStringList{QStringLiteral("Current")});

    writeFile(path("broken/store.json"), "{ not json");
    auto unreadable = makeStore(path("broken/store.json"), false);
    EXPECT_EQ(unreadable->restoreLibrary(path("good.json")), Store::SaveOutcome(Store::SaveOutcome::BlockedByLoadFailure{}));
    EXPECT_TRUE(unreadable->groups().isEmpty());
}

// A failed restore says why, in the words the store uses for the same trouble with the library.
TEST_F(StoreBackups, RestoreOfAFileThatIsNoLibrarySaysWhy)
{
    writeFile(path("notes.json"), "{\"groups\": 12}");
    writeFile(path("empty.json"), "");
    writeFile(path("cut.json"), "{\n  \"version\": 1,\n  \"groups\": [");
    QDir().mkpath(path("folder.json"));
    auto store = storeWith({QStringLiteral("Current")});
    const QString prefix = QStringLiteral("The backup file could not be read. ");
    const struct
    {
        const char *file;
        QString reason;
    } cases[] = {
        {"notes.json", QStringLiteral("The library file %1 is not a valid library: ").arg(path("notes.json"))},
        {"cut.json", QStringLiteral("The library file %1 is not a valid library: ").arg(path("cut.json"))},
        {"empty.json", QStringLiteral("The library file %1 is empty").arg(path("empty.json"))},
        {"nothing.json", QStringLiteral("Could not read %1: No such file or directory").arg(path("nothing.json"))},
        {"folder.json", QStringLiteral("Could not read %1: it is a folder").arg(path("folder.json"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const Store::SaveOutcome outcome = store->restoreLibrary(path(c.file));
        const auto *failed = outcome.as<Store::SaveOutcome::Failed>();
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(failed->message.startsWith(prefix + c.reason)) << failed->message.toStdString();
        EXPECT_EQ(groupNames(store->groups()), QStringList{QStringLiteral("Current")});
    }
    // A JSON error names where it is.
    const Store::SaveOutcome cutOutcome = store->restoreLibrary(path("cut.json"));
    const auto *cut = cutOutcome.as<Store::SaveOutcome::Failed>();
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->message.contains(QStringLiteral("line"))) << cut->message.toStdString();
    EXPECT_TRUE(safetyCopies(QStringLiteral("pre-restore")).isEmpty());
}

TEST_F(StoreBackups, RestoreGoesNoFurtherWithoutACopyOfTheCurrentLibrary)
{
    auto store = storeWith({QStringLiteral("Current")});
    writeLibrary(path("good.json"), library({QStringLiteral("Good")}));
    // A library elsewhere, and a support folder that cannot be made.
    ASSERT_TRUE(store->saveSnippetsAs(path("elsewhere")).success);
    QDir(support()).removeRecursively();
    writeFile(support(), "not a folder");

    EXPECT_EQ(store->restoreLibrary(path("good.json")),
              Store::SaveOutcome(Store::SaveOutcome::Failed{
                  QStringLiteral("Could not back up the current library, so the backup was not restored. %1 is not a folder.")
                      .arg(support())}));
    EXPECT_EQ(groupNames(store->groups()), QStringList{QStringLiteral("Current")});
}

TEST_F(StoreBackups, RestoreReportsTheSaveItCouldNotMake)
{
    auto store = storeWith({QStringLiteral("Current")});
    writeLibrary(path("good.json"), library({QStringLiteral("Good")}));
    ASSERT_TRUE(store->saveSnippetsAs(path("elsewhere")).success);
    // The library's folder vanished behind the store's back: the save must not recreate it, and
    // says the library is not there rather than changed.
    QDir(path("elsewhere")).removeRecursively();

    EXPECT_EQ(store->restoreLibrary(path("good.json")),
              Store::SaveOutcome(Store::SaveOutcome::BlockedByUnavailableLibrary{}));
    EXPECT_FALSE(QFileInfo::exists(path("elsewhere/Ortix-snippets.json")));
}

} // namespace
