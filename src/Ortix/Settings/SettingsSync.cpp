#include "Settings/SettingsView.h"

#include "Localization/InterfaceLocale.h"
#include "Localization/LocalizationManager.h"
#include "Settings/SaveOutcomeText.h"
#include "Settings/SettingsFrame.h"
#include "Store/SyncFolderLibrary.h"
#include "Store/PrivateFiles.h"
#include "Store/Store.h"
#include "UI/PaletteBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

// The Sync tab: the library in a sync client's folder or on this machine, the sync clients'
// conflict copies, and dated backups, restore and export by hand. Every action runs the store's
// own operation and says under its row what really happened.

namespace {

constexpr int backupsKept = 30;
const QString exportName = QStringLiteral("Ortix-export.json");

// An export is the user's own file: it starts among their documents, never in the program's
// hidden backup folder.
QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

QWidget *SettingsView::syncFolder()
{
    Store &store = m_services.store;
    LocalizationManager &loc = m_services.loc;
    const Palette p = palette();
    const bool available = SyncFolderLibrary::isAvailable();
    const bool syncing = SyncFolderLibrary::isSyncing(store);
    QList<QWidget *> rows;

    if (!available) {
        auto *note = new QWidget;
        auto *line = new QVBoxLayout(note);
        line->setContentsMargins(0, 9, 0, 9);
        QLabel *text = SettingsFrame::text(loc.localized(QStringLiteral("settings.icloud.unavailable")), TextStyle::body,
                                           note, true);
        text->setObjectName(QStringLiteral("settings.icloud.unavailable"));
        // A desktop without a sync client is a normal state, said in the subdued text colour.
        SettingsFrame::tint(text, p.muted.resolved());
        line->addWidget(text);
        rows.append(note);
    }

    QWidget *syncRow = toggleRow(QStringLiteral("settings.icloud.sync"), loc.localized(QStringLiteral("settings.icloud.sync.help")),
                                 [&store] { return SyncFolderLibrary::isSyncing(store); }, [this](bool on) { setSync(on); });
    // Sync can always be turned off, even while the sync client's folder is gone.
    syncRow->setEnabled(available || syncing);
    rows.append(syncRow);

    auto *status = new QWidget;
    auto *statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(0);
    // A sync folder that went away is said as such, never shown as a working one.
    const bool away = syncing && store.isLibraryUnavailable();
    const QString folder = QDir::toNativeSeparators(QFileInfo(store.activeLocationURL()).absolutePath());
    QWidget *where = away ? SettingsFrame::label(QStringLiteral("exclamationmark.triangle.fill"),
                                                 loc.localized(QStringLiteral("settings.icloud.status.unavailable"), {folder}),
                                                 p.warn.resolved(), TextStyle::body, nullptr)
        : syncing ? SettingsFrame::label(QStringLiteral("checkmark.circle"),
                                         loc.localized(QStringLiteral("settings.icloud.status.syncing")),
                                         p.ok.resolved(), TextStyle::body, nullptr)
                  : SettingsFrame::label(QStringLiteral("internaldrive"),
                                         loc.localized(QStringLiteral("settings.icloud.status.local")),
                                         p.muted.resolved(), TextStyle::body, nullptr);
    where->setObjectName(away      ? QStringLiteral("settings.icloud.status.unavailable")
                         : syncing ? QStringLiteral("settings.icloud.status.syncing")
                                   : QStringLiteral("settings.icloud.status.local"));
    statusColumn->addWidget(row(QStringLiteral("settings.icloud.status"), std::nullopt, where));
    if (m_syncMessage)
        statusColumn->addWidget(messageLine(*m_syncMessage, QStringLiteral("syncMessage")));
    rows.append(status);

    const QList<Store::ConflictVersion> conflicts = store.unresolvedConflicts();
    for (const Store::ConflictVersion &version : conflicts) {
        auto *buttons = new QWidget;
        auto *line = new QHBoxLayout(buttons);
        line->setContentsMargins(0, 0, 0, 0);
        QPushButton *reveal = SettingsFrame::button(QStringLiteral("settings.sync.reveal"),
                                                    loc.localized(QStringLiteral("settings.sync.reveal")), buttons);
        connect(reveal, &QPushButton::clicked, this, [this, url = version.url] { m_prompts.reveal(url); });
        line->addWidget(reveal);
        QPushButton *load = SettingsFrame::button(QStringLiteral("settings.sync.loadVersion"),
                                                  loc.localized(QStringLiteral("settings.sync.loadVersion")), buttons);
        connect(load, &QPushButton::clicked, this, [this, url = version.url] { loadConflictVersion(url); });
        line->addWidget(load);
        const QString when = version.modificationDate
                                 ? InterfaceLocale::of(loc).toString(*version.modificationDate, QLocale::ShortFormat)
                                 : QString();
        QWidget *conflictRow =
            row2(loc.localized(QStringLiteral("settings.sync.conflictCopy")) + QLatin1Char(' ') + when, buttons);
        conflictRow->setObjectName(QStringLiteral("conflict:") + fileName(version.url));
        rows.append(conflictRow);
    }

    rows.append(toggleRow(QStringLiteral("settings.icloud.dailyBackup"),
                          loc.localized(QStringLiteral("settings.icloud.dailyBackup.help"),
                                        {loc.localized(syncing ? QStringLiteral("settings.icloud.backupFolder.icloud")
                                                               : QStringLiteral("settings.icloud.backupFolder.local"))}),
                          [&store] { return store.settings().dailyBackup; },
                          [this](bool on) { writeSettings([on](AppSettings &s) { s.dailyBackup = on; }); }));

    const auto lastBackupText = [this] {
        return m_lastBackup ? InterfaceLocale::of(m_services.loc).toString(*m_lastBackup, QLocale::ShortFormat)
                            : m_services.loc.localized(QStringLiteral("settings.icloud.never"));
    };
    QLabel *last = SettingsFrame::text(lastBackupText(), TextStyle::body, nullptr);
    last->setObjectName(QStringLiteral("lastBackup"));
    m_refreshers.append([last, lastBackupText] { last->setText(lastBackupText()); });
    SettingsFrame::tint(last, p.muted.resolved());
    rows.append(row(QStringLiteral("settings.icloud.lastBackup"), std::nullopt, last));

    auto *actions = new QWidget;
    auto *actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(0);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 10, 0, 10);
    buttonRow->setSpacing(8);
    const std::pair<const char *, void (SettingsView::*)()> buttons[] = {
        {"settings.icloud.backupNow", &SettingsView::backUpNow},
        {"settings.icloud.restore", &SettingsView::restore},
        {"settings.icloud.export", &SettingsView::exportLibrary},
        {"settings.icloud.reveal", &SettingsView::revealBackupFolder},
    };
    for (const auto &[key, action] : buttons) {
        const QString name = QString::fromLatin1(key);
        QPushButton *button = SettingsFrame::button(name, loc.localized(name), actions);
        connect(button, &QPushButton::clicked, this, action);
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch(1);
    actionColumn->addLayout(buttonRow);
    if (m_backupMessage)
        actionColumn->addWidget(messageLine(*m_backupMessage, QStringLiteral("backupMessage")));
    rows.append(actions);

    return section(header(QStringLiteral("icloud"), QStringLiteral("settings.icloud.header")), {box(rows)});
}

void SettingsView::setSync(bool on)
{
    Store &store = m_services.store;
    LocalizationManager &loc = m_services.loc;
    const Store::RelocationResult result = on ? SyncFolderLibrary::enableSync(store) : store.stopSyncing();
    if (!result.success) {
        setSyncMessage(loc.localized(QStringLiteral("settings.sync.saveFailed"),
                                     {result.message.value_or(QStringLiteral("?"))}));
        return;
    }
    QString message = loc.localized(on ? QStringLiteral("settings.icloud.syncOn") : QStringLiteral("settings.icloud.syncOff"));
    if (result.backupURL)
        message += QLatin1Char(' ')
                   + loc.localized(QStringLiteral("settings.sync.linkBackup"), {fileName(*result.backupURL)});
    setSyncMessage(message);
}

void SettingsView::loadConflictVersion(const QString &url)
{
    const Store::SaveOutcome outcome = m_services.store.importConflictVersion(url);
    setSyncMessage(m_services.loc.localized(outcome.didSave() ? QStringLiteral("settings.sync.loadedConflict")
                                                              : QStringLiteral("settings.sync.loadConflictFailed")));
}

void SettingsView::backUpNow()
{
    Store &store = m_services.store;
    const std::optional<QString> backup =
        store.writeDatedBackup(SyncFolderLibrary::backupFolder(store), backupsKept, QDateTime::currentDateTime());
    if (!backup) {
        setBackupMessage(m_services.loc.localized(QStringLiteral("settings.icloud.backupFailed")));
        return;
    }
    m_lastBackup = QDateTime::currentDateTime();
    ++m_lastBackupRead;
    setBackupMessage(m_services.loc.localized(QStringLiteral("settings.icloud.backupDone"), {fileName(*backup)}));
}

void SettingsView::restore()
{
    Store &store = m_services.store;
    LocalizationManager &loc = m_services.loc;
    const std::optional<QString> chosen = m_prompts.openJson(
        this, loc.localized(QStringLiteral("settings.icloud.restore.panel")), SyncFolderLibrary::backupFolder(store));
    if (!chosen || chosen->isEmpty())
        return;
    if (!m_prompts.confirm(this, loc.localized(QStringLiteral("settings.icloud.restore.confirmTitle"), {fileName(*chosen)}),
                           loc.localized(QStringLiteral("settings.icloud.restore.confirmBody")),
                           loc.localized(QStringLiteral("settings.icloud.restore.confirmButton")),
                           loc.localized(QStringLiteral("common.cancel"))))
        return;
    const Store::SaveOutcome outcome = store.restoreLibrary(*chosen);
    setBackupMessage(outcome.didSave()
                         ? loc.localized(QStringLiteral("settings.icloud.restore.done"))
                         : loc.localized(QStringLiteral("settings.icloud.restore.failed"),
                                         {SaveOutcomeText::reason(loc, outcome)}));
}

void SettingsView::exportLibrary()
{
    LocalizationManager &loc = m_services.loc;
    const std::optional<QString> target = m_prompts.saveJson(
        this, loc.localized(QStringLiteral("settings.icloud.export")).remove(u'…'), exportName, exportFolder());
    if (!target || target->isEmpty())
        return;
    if (m_services.store.exportLibrary(*target))
        setBackupMessage(loc.localized(QStringLiteral("settings.icloud.exportDone"), {fileName(*target)}));
    else
        setBackupMessage(loc.localized(QStringLiteral("settings.icloud.backupFailed")));
}

void SettingsView::revealBackupFolder()
{
    const QString folder = SyncFolderLibrary::backupFolder(m_services.store);
    // A folder that cannot be made is opened all the same: the file manager says what is wrong.
    PrivateFiles::makeFolder(folder);
    m_prompts.open(folder);
}
