#include "SettingsFixture.h"

#include "Settings/LoadFailureView.h"
#include "Settings/RemoteChangeView.h"
#include "Store/SyncFolderLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QByteArray libraryBytes(const QList<SnippetGroup> &groups)
{
    StoreData data;
    data.groups = groups;
    return data.encode();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList groupNames(const Store &store)
{
    QStringList names;
    for (const SnippetGroup &group : store.groups())
        names.append(group.name);
    return names;
}

// The sync tab on real folders: the store's local support folder and a sync client's folder in
// the test's own home, both removed after each test.
class SettingsSyncTest : public SettingsFixture
{
protected:
    void TearDown() override
    {
        page.reset();
        QFile::remove(store.localSupportDirectory());
        QDir(store.localSupportDirectory()).removeRecursively();
        QDir(QDir::homePath() + QStringLiteral("/Sync")).removeRecursively();
    }

    // A file where the support folder should be: no safety copy can be written.
    void breakSupportFolder()
    {
        QDir(store.localSupportDirectory()).removeRecursively();
        writeFile(store.localSupportDirectory(), "not a folder");
    }

    QString message(const char *name) const { return labelText(QString::fromLatin1(name)); }
};

TEST_F(SettingsSyncTest, AnEarlierBackupsDateIsShownOnceItIsRead)
{
    // Read beside the main thread (the folder may be a slow sync folder), then shown in the row.
    const QString folder = SyncFolderLibrary::backupFolder(store);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    QFile backup(QDir(folder).filePath(Store::backupFileName(yesterday)));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write("{}");
    backup.close();
    open(SettingsTab::sync);
    const QString never = loc.localized(QStringLiteral("settings.icloud.never"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return labelText(QStringLiteral("lastBackup")) != never; }, 5000));
    EXPECT_TRUE(page->lastBackup().has_value());
}

// The last backup's date is written in the interface language, not in the system's.
TEST_F(SettingsSyncTest, TheLastBackupsDateIsInTheInterfaceLanguage)
{
    const struct {
        AppLanguage language;
        const char *locale;
    } cases[] = {
        {AppLanguage::de, "de_DE"},
        {AppLanguage::ru, "ru_RU"},
    };
    for (const auto &c : cases) {
        loc.setLanguage(c.language);
        open(SettingsTab::sync);
        clickButton(QStringLiteral("settings.icloud.backupNow"));
        ASSERT_TRUE(page->lastBackup().has_value());
        const QString shown = labelText(QStringLiteral("lastBackup"));
        EXPECT_EQ(shown, QLocale(QString::fromLatin1(c.locale)).toString(*page->lastBackup(), QLocale::ShortFormat))
            << c.locale;
        EXPECT_NE(shown, QLocale::system().toString(*page->lastBackup(), QLocale::ShortFormat)) << c.locale;
    }
    loc.setLanguage(AppLanguage::en);
}

TEST_F(SettingsSyncTest, BackUpNowWritesTheDaysBackupAndSaysWhere)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)})});
    open(SettingsTab::sync);
    EXPECT_EQ(labelText(QStringLiteral("lastBackup")), loc.localized(QStringLiteral("settings.icloud.never")));
    clickButton(QStringLiteral("settings.icloud.backupNow"));
    const QString name = Store::backupFileName(QDateTime::currentDateTime());
    const QString path = QDir(SyncFolderLibrary::backupFolder(store)).filePath(name);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(message("backupMessage"), loc.localized(QStringLiteral("settings.icloud.backupDone"), {name}));
    EXPECT_NE(labelText(QStringLiteral("lastBackup")), loc.localized(QStringLiteral("settings.icloud.never")));
    ASSERT_TRUE(page->lastBackup().has_value());

    breakSupportFolder();
    clickButton(QStringLiteral("settings.icloud.backupNow"));
    EXPECT_EQ(message("backupMessage"), loc.localized(QStringLiteral("settings.icloud.backupFailed")));
}

TEST_F(SettingsSyncTest, RestoreAsksFirstThenReplacesTheGroupsFromTheChosenFile)
{
    store.setGroups({named(QStringLiteral("Now"), {})});
    const QString backup = folder.filePath(QStringLiteral("Ortix-2026-01-01.json"));
    writeFile(backup, libraryBytes({named(QStringLiteral("Then"), {})}));
    open(SettingsTab::sync);

    openAnswer = std::nullopt;
    clickButton(QStringLiteral("settings.icloud.restore"));
    EXPECT_TRUE(confirmations.isEmpty());
    EXPECT_FALSE(page->backupMessage());

    openAnswer = backup;
    confirmAnswer = false;
    clickButton(QStringLiteral("settings.icloud.restore"));
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_TRUE(confirmations[0].contains(QStringLiteral("Ortix-2026-01-01.json")));
    EXPECT_EQ(groupNames(store), QStringList{QStringLiteral("Now")});
    EXPECT_FALSE(page->backupMessage());

    confirmAnswer = true;
    clickButton(QStringLiteral("settings.icloud.restore"));
    EXPECT_EQ(groupNames(store), QStringList{QStringLiteral("Then")});
    EXPECT_EQ(message("backupMessage"), loc.localized(QStringLiteral("settings.icloud.restore.done")));

    // A failure says why, as the store found it: here where the file stops being JSON.
    writeFile(backup, "not a library");
    clickButton(QStringLiteral("settings.icloud.restore"));
    EXPECT_EQ(groupNames(store), QStringList{QStringLiteral("Then")});
    const QString failed = message("backupMessage");
    EXPECT_TRUE(failed.startsWith(loc.localized(QStringLiteral("settings.icloud.restore.failed"), {QString()})))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("The library file %1 is not a valid library: not valid JSON at byte ")
                                    .arg(QDir::toNativeSeparators(backup))))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("(line 1, column "))) << failed.toStdString();
}

TEST_F(SettingsSyncTest, ExportProposesItsNameInTheDocumentsAndReportsFailure)
{
    store.setGroups({named(QStringLiteral("Work"), {})});
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    open(SettingsTab::sync);
    const QString target = folder.filePath(QStringLiteral("out.json"));
    saveAnswer = target;
    clickButton(QStringLiteral("settings.icloud.export"));
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("Ortix-export.json")});
    EXPECT_EQ(proposedFolders, QStringList{documents});
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(message("backupMessage"), loc.localized(QStringLiteral("settings.icloud.exportDone"), {QStringLiteral("out.json")}));

    saveAnswer = folder.filePath(QStringLiteral("no/such/folder/out.json"));
    clickButton(QStringLiteral("settings.icloud.export"));
    EXPECT_EQ(message("backupMessage"), loc.localized(QStringLiteral("settings.icloud.backupFailed")));

    saveAnswer = std::nullopt;
    clickButton(QStringLiteral("settings.icloud.export"));
    EXPECT_EQ(message("backupMessage"), loc.localized(QStringLiteral("settings.icloud.backupFailed")));
}

// A settings button that has the keyboard takes Return as it takes Space.
TEST_F(SettingsSyncTest, ReturnPressesTheFocusedButton)
{
    open(SettingsTab::sync);
    saveAnswer = std::nullopt;
    auto *exportButton = find<QPushButton>(QStringLiteral("settings.icloud.export"));
    ASSERT_NE(exportButton, nullptr);
    exportButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("Ortix-export.json")});
}

TEST_F(SettingsSyncTest, RevealOpensTheBackupFolderMakingItFirst)
{
    open(SettingsTab::sync);
    clickButton(QStringLiteral("settings.icloud.reveal"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], SyncFolderLibrary::backupFolder(store));
    EXPECT_TRUE(QFileInfo(opened[0]).isDir());
}

TEST_F(SettingsSyncTest, ConflictVersionLoadsOnlyAfterASafetyCopy)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("old"), 1)})});
    ASSERT_TRUE(store.saveNow().didSave());
    const QString conflict = QFileInfo(store.activeLocationURL()).dir().filePath(
        QStringLiteral("store.sync-conflict-20260314-082653-ABCDEF1.json"));
    writeFile(conflict, libraryBytes({named(QStringLiteral("Travel"), {})}));
    open(SettingsTab::sync);
    QWidget *row = find(QStringLiteral("conflict:") + QFileInfo(conflict).fileName());
    ASSERT_NE(row, nullptr);

    breakSupportFolder();
    click(row->findChild<QPushButton *>(QStringLiteral("settings.sync.loadVersion")));
    EXPECT_EQ(groupNames(store), QStringList{QStringLiteral("Work")});
    EXPECT_EQ(message("syncMessage"), loc.localized(QStringLiteral("settings.sync.loadConflictFailed")));

    QFile::remove(store.localSupportDirectory());
    row = find(QStringLiteral("conflict:") + QFileInfo(conflict).fileName());
    click(row->findChild<QPushButton *>(QStringLiteral("settings.sync.loadVersion")));
    EXPECT_EQ(groupNames(store), (QStringList{QStringLiteral("Work"), QStringLiteral("Travel")}));
    EXPECT_EQ(message("syncMessage"), loc.localized(QStringLiteral("settings.sync.loadedConflict")));
    EXPECT_EQ(QDir(store.localSupportDirectory()).entryList({QStringLiteral("ortix-backup-pre-conflict-import-*")}).size(), 1);
    // The version stays listed, and shows in the file manager.
    row = find(QStringLiteral("conflict:") + QFileInfo(conflict).fileName());
    ASSERT_NE(row, nullptr);
    click(row->findChild<QPushButton *>(QStringLiteral("settings.sync.reveal")));
    EXPECT_EQ(revealed, QStringList{conflict});
}

TEST_F(SettingsSyncTest, SyncSwitchMovesTheLibraryIntoTheSyncFolderAndBack)
{
    open(SettingsTab::sync);
    EXPECT_NE(find(QStringLiteral("settings.icloud.unavailable")), nullptr);
    EXPECT_FALSE(find(QStringLiteral("row:settings.icloud.sync"))->isEnabled());
    EXPECT_NE(find(QStringLiteral("settings.icloud.status.local")), nullptr);

    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/Sync")));
    store.setGroups({named(QStringLiteral("Work"), {})});
    page->setTab(SettingsTab::sync);
    EXPECT_EQ(find(QStringLiteral("settings.icloud.unavailable")), nullptr);
    click(find<InkSwitch>(QStringLiteral("settings.icloud.sync")));
    EXPECT_TRUE(SyncFolderLibrary::isSyncing(store));
    EXPECT_TRUE(QFile::exists(SyncFolderLibrary::libraryFile()));
    EXPECT_TRUE(message("syncMessage").startsWith(loc.localized(QStringLiteral("settings.icloud.syncOn"))));
    EXPECT_NE(find(QStringLiteral("settings.icloud.status.syncing")), nullptr);
    EXPECT_TRUE(find<InkSwitch>(QStringLiteral("settings.icloud.sync"))->isChecked());

    click(find<InkSwitch>(QStringLiteral("settings.icloud.sync")));
    EXPECT_FALSE(SyncFolderLibrary::isSyncing(store));
    EXPECT_TRUE(message("syncMessage").startsWith(loc.localized(QStringLiteral("settings.icloud.syncOff"))));
    EXPECT_EQ(groupNames(store), QStringList{QStringLiteral("Work")});
}

// The sync folder went away (removed, a client stopped, not mounted yet) while another client's
// folder is there: the tab says so instead of "This computer", and syncing can still be stopped,
// back to this machine's library, with nothing made where the sync folder was.
TEST_F(SettingsSyncTest, AVanishedSyncFolderIsSaidAndSyncingCanStillBeStopped)
{
    const QString otherClient = QDir::homePath() + QStringLiteral("/Dropbox");
    const auto removeOther = qScopeGuard([otherClient] { QDir(otherClient).removeRecursively(); });
    for (const bool otherClientThere : {false, true}) {
        SCOPED_TRACE(otherClientThere ? "another client's folder exists" : "no client folder");
        if (otherClientThere) {
            ASSERT_TRUE(QDir().mkpath(otherClient));
        }
        const QString synced = QDir::homePath() + QStringLiteral("/Sync/Ortix/Ortix-snippets.json");
        writeFile(QDir(store.localSupportDirectory()).filePath(QStringLiteral("store.json")),
                  libraryBytes({named(QStringLiteral("Local"), {})}));
        Store away(Store::Location{synced, true}, defaults(), store.localSupportDirectory());
        ASSERT_TRUE(away.isLibraryUnavailable());
        pageStore = &away;
        open(SettingsTab::sync);

        EXPECT_TRUE(SyncFolderLibrary::isSyncing(away));
        EXPECT_EQ(find(QStringLiteral("settings.icloud.status.local")), nullptr);
        EXPECT_EQ(find(QStringLiteral("settings.icloud.status.syncing")), nullptr);
        QWidget *status = find(QStringLiteral("settings.icloud.status.unavailable"));
        ASSERT_NE(status, nullptr);
        QStringList said;
        for (const QLabel *words : status->findChildren<QLabel *>())
            said.append(words->text());
        EXPECT_TRUE(said.join(u' ').contains(QDir::toNativeSeparators(QFileInfo(synced).path())))
            << said.join(u' ').toStdString();
        EXPECT_TRUE(find(QStringLiteral("row:settings.icloud.sync"))->isEnabled());
        EXPECT_TRUE(find<InkSwitch>(QStringLiteral("settings.icloud.sync"))->isChecked());

        click(find<InkSwitch>(QStringLiteral("settings.icloud.sync")));
        EXPECT_FALSE(SyncFolderLibrary::isSyncing(away)) << message("syncMessage").toStdString();
        EXPECT_EQ(groupNames(away), QStringList{QStringLiteral("Local")});
        EXPECT_FALSE(away.isLibraryUnavailable());
        EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/Sync")));
        page.reset();
        pageStore = nullptr;
    }
}

// ---- The library problem banners ------------------------------------------------------------

class ProblemBannerTest : public SettingsSyncTest
{
protected:
    // This device edits while another wrote the file: the store is in a remote change.
    void makeRemoteChange()
    {
        store.setGroups({named(QStringLiteral("Base"), {})});
        ASSERT_TRUE(store.saveNow().didSave());
        store.addGroup(QStringLiteral("mine"));
        writeFile(store.activeLocationURL(), libraryBytes({named(QStringLiteral("theirs"), {})}));
        EXPECT_FALSE(store.saveNow().didSave());
        for (int i = 0; i < 50 && !store.remoteChange(); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(store.remoteChange().has_value());
    }
};

// The edits an earlier run kept at quit are offered above every tab too, with the same banner
// as the library page's.
TEST_F(ProblemBannerTest, EditsKeptAtQuitAreOfferedAboveTheSettings)
{
    const QString support = folder.filePath(QStringLiteral("kept-support"));
    const QString library = folder.filePath(QStringLiteral("kept/store.json"));
    writeFile(library, libraryBytes({named(QStringLiteral("Now"), {})}));
    const QString copy = QDir(support).filePath(QStringLiteral("ortix-backup-unsaved-at-quit-2026-03-01-090000-000.json"));
    writeFile(copy, libraryBytes({named(QStringLiteral("Kept"), {})}));
    Store kept(Store::Location{library, false}, defaults(), support);
    pageStore = &kept;
    open(SettingsTab::general);

    auto *banner = find<QWidget>(QStringLiteral("keptEditsBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    ASSERT_TRUE(page->grab().save(QStringLiteral(ORTIX_GALLERY_DIR "/settings-kept-edits.png")));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("keptEditsShow")), Qt::LeftButton);
    EXPECT_EQ(revealed, QStringList{copy});

    QTest::mouseClick(find<QPushButton>(QStringLiteral("keptEditsBringBack")), Qt::LeftButton);
    EXPECT_EQ(groupNames(kept), (QStringList{QStringLiteral("Now"), QStringLiteral("Kept")}));
    // The page is made again without it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QWidget>(QStringLiteral("keptEditsBanner")), nullptr);
    page.reset();
}

TEST_F(ProblemBannerTest, RemoteChangeResolutionsReportTheirRealOutcome)
{
    const struct {
        const char *button;
        QString success;
        QString copyPrefix;
        QStringList groupsAfter;
    } cases[] = {
        {"remoteChange.takeTheirs", QStringLiteral("remoteChange.tookTheirsBackup"),
         QStringLiteral("ortix-backup-local-edits-"), {QStringLiteral("theirs")}},
        {"remoteChange.keepMine", QStringLiteral("remoteChange.keptMineBackup"),
         QStringLiteral("ortix-backup-remote-version-"), {QStringLiteral("Base"), QStringLiteral("mine")}},
        {"remoteChange.keepBoth", QStringLiteral("remoteChange.keptBothBackup"), QStringLiteral("Ortix-mine-"),
         {QStringLiteral("theirs")}},
    };
    for (const auto &c : cases) {
        makeRemoteChange();
        open(SettingsTab::about);
        ASSERT_NE(find<RemoteChangeView>(QStringLiteral("remoteChangeView")), nullptr) << c.button;
        clickButton(QString::fromLatin1(c.button));
        EXPECT_FALSE(store.remoteChange().has_value()) << c.button;
        EXPECT_EQ(find(QStringLiteral("remoteChangeView")), nullptr) << c.button;
        ASSERT_TRUE(page->syncMessage().has_value());
        const QString copyName = page->syncMessage()->mid(page->syncMessage()->indexOf(c.copyPrefix)).chopped(1);
        EXPECT_TRUE(copyName.startsWith(c.copyPrefix)) << page->syncMessage()->toStdString();
        EXPECT_EQ(*page->syncMessage(), loc.localized(c.success, {copyName})) << c.button;
        EXPECT_EQ(groupNames(store), c.groupsAfter) << c.button;
        page->setTab(SettingsTab::sync);
        EXPECT_EQ(message("syncMessage"), *page->syncMessage());
    }
}

// The choice's own banner goes with the conflict it ends, and with Keep Both the edits on screen go
// too: the tab the choice was made on says where "mine" went, with the copy one click from the
// file manager, until dismissed. Drawn into the gallery in both looks and the long languages.
TEST_F(ProblemBannerTest, KeepBothSaysOnItsTabWhereMineWent)
{
    const struct {
        ApplicationAppearance::Forced look;
        const char *language;
    } shots[] = {{ApplicationAppearance::Forced::light, "de"},
                 {ApplicationAppearance::Forced::dark, "ru"},
                 {ApplicationAppearance::Forced::dark, "de"},
                 {ApplicationAppearance::Forced::light, "ru"}};
    const QDir folder = QFileInfo(store.activeLocationURL()).dir();
    QDir().mkpath(QStringLiteral(ORTIX_GALLERY_DIR));
    for (const auto &shot : shots) {
        SCOPED_TRACE(shot.language);
        ApplicationAppearance::instance()->setForced(shot.look);
        loc.setLanguage(*AppLanguage::fromRawValue(QString::fromLatin1(shot.language)));
        for (const QString &old : folder.entryList({QStringLiteral("Ortix-mine-*.json")}))
            QFile::remove(folder.filePath(old));
        revealed.clear();
        makeRemoteChange();
        open(SettingsTab::general);
        clickButton(QStringLiteral("remoteChange.keepBoth"));
        ASSERT_FALSE(store.remoteChange().has_value());
        const QStringList mine = folder.entryList({QStringLiteral("Ortix-mine-*.json")});
        ASSERT_EQ(mine.size(), 1);
        EXPECT_EQ(page->tab(), SettingsTab::general);
        // The column made anew by the choice is laid out before it is drawn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(labelText(QStringLiteral("conflictOutcome")),
                  loc.localized(QStringLiteral("remoteChange.keptBothBackup"), {mine.first()}));
        ASSERT_TRUE(page->grab().save(QStringLiteral(ORTIX_GALLERY_DIR "/settings-kept-both-%1-%2.png")
                                          .arg(QString::fromLatin1(shot.language),
                                               shot.look == ApplicationAppearance::Forced::dark ? QStringLiteral("dark")
                                                                                                : QStringLiteral("light"))));
        clickButton(QStringLiteral("conflictOutcomeReveal"));
        EXPECT_EQ(revealed, QStringList{folder.filePath(mine.first())});

        // Another tab says it too; dismissed, it is gone from every tab.
        page->setTab(SettingsTab::about);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(labelText(QStringLiteral("conflictOutcome")).isEmpty());
        clickButton(QStringLiteral("conflictOutcomeDismiss"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(find(QStringLiteral("conflictOutcome")), nullptr);
        page->setTab(SettingsTab::general);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(find(QStringLiteral("conflictOutcome")), nullptr);
        page.reset();
    }
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
}

TEST_F(ProblemBannerTest, AFailedResolutionSaysSoAndKeepsTheBannerAndTheChoice)
{
    for (const char *button : {"remoteChange.takeTheirs", "remoteChange.keepMine"}) {
        makeRemoteChange();
        open(SettingsTab::general);
        breakSupportFolder();
        clickButton(QString::fromLatin1(button));
        EXPECT_TRUE(store.remoteChange().has_value()) << button;
        EXPECT_EQ(groupNames(store), (QStringList{QStringLiteral("Base"), QStringLiteral("mine")})) << button;
        ASSERT_NE(find(QStringLiteral("remoteChangeView")), nullptr) << button;
        ASSERT_TRUE(page->syncMessage().has_value());
        EXPECT_TRUE(page->syncMessage()->startsWith(loc.localized(QStringLiteral("remoteChange.failed"), {QString()})))
            << page->syncMessage()->toStdString();
        EXPECT_EQ(labelText(QStringLiteral("remoteChangeMessage")), *page->syncMessage());
        for (const char *success : {"remoteChange.tookTheirs", "remoteChange.keptMine"})
            EXPECT_NE(*page->syncMessage(), loc.localized(QString::fromLatin1(success)));
        QFile::remove(store.localSupportDirectory());
        // The choice is still there and works now.
        clickButton(QString::fromLatin1(button));
        EXPECT_FALSE(store.remoteChange().has_value()) << button;
    }
}

TEST_F(ProblemBannerTest, ResolutionTextsDependOnTheOutcomeAndTheCopy)
{
    using Choice = RemoteChangeView::Choice;
    const Store::ConflictResolution savedWithCopy{QStringLiteral("/tmp/x/ortix-backup-local-edits-1.json"),
                                                  Store::SaveOutcome::Saved{}};
    EXPECT_EQ(RemoteChangeView::outcomeText(loc, Choice::takeTheirs, savedWithCopy),
              loc.localized(QStringLiteral("remoteChange.tookTheirsBackup"), {QStringLiteral("ortix-backup-local-edits-1.json")}));
    EXPECT_EQ(RemoteChangeView::outcomeText(loc, Choice::keepMine, {std::nullopt, Store::SaveOutcome::Saved{}}),
              loc.localized(QStringLiteral("remoteChange.keptMine")));
    EXPECT_EQ(RemoteChangeView::outcomeText(loc, Choice::keepBoth,
                                            {std::nullopt, Store::SaveOutcome::BlockedByNewerSchema{}}),
              loc.localized(QStringLiteral("remoteChange.failed"), {loc.localized(QStringLiteral("remoteChange.reason.newer"))}));
    EXPECT_EQ(RemoteChangeView::outcomeText(loc, Choice::keepMine,
                                            {QStringLiteral("/x/copy.json"), Store::SaveOutcome::Failed{QStringLiteral("disk full")}}),
              loc.localized(QStringLiteral("remoteChange.failed"), {QStringLiteral("disk full")}));
}

class LoadFailureBannerTest : public SettingsSyncTest
{
protected:
    std::unique_ptr<Store> broken;

    // A library file that cannot be read, and a page on a store that loaded it.
    SettingsView &openOnBrokenLibrary(const QByteArray &bytes)
    {
        const QString path = folder.filePath(QStringLiteral("broken/store.json"));
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, bytes);
        broken = std::make_unique<Store>(path, defaults());
        page = std::make_unique<SettingsView>(
            SettingsView::Services{*broken, loc, appearance, layout, &access, nullptr, &windows, QString()}, [] {},
            SettingsTab::shortcuts);
        SettingsView::Prompts &prompts = page->prompts();
        prompts.confirm = [this](QWidget *, const QString &title, const QString &body, const QString &, const QString &) {
            confirmations.append(title + QLatin1Char('\n') + body);
            return confirmAnswer;
        };
        prompts.reveal = [this](const QString &file) { revealed.append(file); };
        prompts.beep = [this] { ++beeps; };
        page->resize(900, 700);
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        QCoreApplication::processEvents();
        return *page;
    }

    void TearDown() override
    {
        page.reset();
        broken.reset();
        SettingsSyncTest::TearDown();
    }
};

TEST_F(LoadFailureBannerTest, TryAgainBeepsWhileUnreadableAndTheBannerGoesOnceItLoads)
{
    openOnBrokenLibrary("{ not json\nline two");
    ASSERT_TRUE(broken->loadFailure().has_value());
    ASSERT_NE(find(QStringLiteral("loadFailureView")), nullptr);
    EXPECT_EQ(labelText(QStringLiteral("loadFailureMessage")), broken->loadFailure()->message);
    ASSERT_TRUE(broken->loadFailure()->backupURL.has_value());
    EXPECT_TRUE(labelText(QStringLiteral("loadFailureBackup")).contains(QFileInfo(*broken->loadFailure()->backupURL).fileName()));
    // The banner sits above the sections of the open tab.
    EXPECT_NE(find(QStringLiteral("section:settings.quickAdd.header")), nullptr);

    clickButton(QStringLiteral("loadFailure.showFile"));
    EXPECT_EQ(revealed, QStringList{*broken->loadFailure()->backupURL});
    clickButton(QStringLiteral("loadFailure.tryAgain"));
    EXPECT_EQ(beeps, 1);
    EXPECT_NE(find(QStringLiteral("loadFailureView")), nullptr);

    writeFile(broken->activeLocationURL(), libraryBytes({named(QStringLiteral("Mended"), {})}));
    clickButton(QStringLiteral("loadFailure.tryAgain"));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(broken->loadFailure().has_value());
    EXPECT_EQ(find(QStringLiteral("loadFailureView")), nullptr);
    EXPECT_EQ(groupNames(*broken), QStringList{QStringLiteral("Mended")});
}

TEST_F(LoadFailureBannerTest, StartingAfreshAsksWithTheCopysFullPathFirst)
{
    openOnBrokenLibrary("not a library");
    const QString copy = *broken->loadFailure()->backupURL;
    confirmAnswer = false;
    clickButton(QStringLiteral("loadFailure.startFresh"));
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_TRUE(confirmations[0].contains(copy));
    EXPECT_TRUE(broken->loadFailure().has_value());

    confirmAnswer = true;
    clickButton(QStringLiteral("loadFailure.startFresh"));
    EXPECT_FALSE(broken->loadFailure().has_value());
    EXPECT_EQ(find(QStringLiteral("loadFailureView")), nullptr);
    EXPECT_TRUE(QFile::exists(copy));
}

} // namespace
