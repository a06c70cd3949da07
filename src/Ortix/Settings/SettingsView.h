#pragma once

#include "Model/AppSettings.h"
#include "UI/Palette.h"
#include "UI/SettingsTab.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class KeyboardAccessMonitor;
class AppearanceSettings;
class PaletteBox;
class InkToggle;
class LocalizationManager;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SettingsTabBar;
class Store;

namespace Platform {
class FrontApplicationService;
class InputAccessService;
class KeyboardLayoutService;
} // namespace Platform

// The settings page of the main window: a tab bar of five tabs over one scrolling column that
// holds the library problem banners (when the store has a problem) and the sections of the chosen
// tab. Every control writes at once: a control bound to one field of the library's settings
// writes the whole AppSettings back with that field replaced, and the store decides whether the
// library file is saved.
//
// The page holds no copy of a text or a colour: it rebuilds its column whenever the language, the
// palette, the light/dark look, the store's problems or a message change, and brings its controls
// up to date in place when the settings change (so a field being typed in keeps its focus).
//
// Any container can host it: make it with the shared services, an action for Escape and the tab
// to open on, and put it where the library page would be.
class SettingsView final : public QWidget
{
    Q_OBJECT

public:
    // What the page works with. The references must outlive the page; the pointers may be null
    // (tests, snapshot mode), which hides what needs them.
    struct Services {
        Store &store;
        LocalizationManager &loc;
        AppearanceSettings &appearance;
        const Platform::KeyboardLayoutService &keyboardLayout;
        // Whether keys can be watched now; none reads as not granted.
        const Platform::InputAccessService *inputAccess = nullptr;
        // Opens the help page when access is missing.
        KeyboardAccessMonitor *keyboardAccess = nullptr;
        // The windows open now, for the excluded-applications chooser.
        const Platform::FrontApplicationService *windows = nullptr;
        // The program the autostart entry starts.
        QString programPath;
    };

    // The questions and file panels the page asks, and what it hands to the desktop. Each starts
    // as the real one; tests may replace them.
    struct Prompts {
        // A JSON file to read; none when cancelled.
        std::function<std::optional<QString>(QWidget *parent, const QString &message, const QString &folder)> openJson;
        // Where to write a JSON file, starting in `folder`; none when cancelled.
        std::function<std::optional<QString>(QWidget *parent, const QString &message, const QString &proposedName,
                                             const QString &folder)>
            saveJson;
        // A warning with a confirming button and a cancelling one; true only for the first.
        std::function<bool(QWidget *parent, const QString &title, const QString &body, const QString &confirm,
                           const QString &cancel)>
            confirm;
        // Applications to exclude, by identifier (WM_CLASS class or desktop id); empty when cancelled.
        std::function<QStringList(QWidget *parent)> chooseApplications;
        // Shows a file selected in the file manager, or opens a folder.
        std::function<void(const QString &path)> reveal;
        // Opens a file or folder with the desktop's default program.
        std::function<void(const QString &path)> open;
        std::function<void()> beep;
    };

    // "settings.general.header" ... "settings.remoteChange.header": a key's position picks the
    // header's tile with the brick palette.
    static const QStringList &sectionKeys();
    // The version from the build and the commit it was made from; "?" when the build has none.
    static QString appVersion();
    static QString appBuild();

    SettingsView(const Services &services, std::function<void()> onBack, SettingsTab initialTab,
                 QWidget *parent = nullptr);
    ~SettingsView() override;

    SettingsTab tab() const { return m_tab; }
    // What the tab bar does: shows the sections of `tab`.
    void setTab(SettingsTab tab);

    Prompts &prompts() { return m_prompts; }
    const std::optional<QString> &syncMessage() const { return m_syncMessage; }
    const std::optional<QString> &backupMessage() const { return m_backupMessage; }
    const std::optional<QDateTime> &lastBackup() const { return m_lastBackup; }
    bool keyboardAccessGranted() const { return m_keyboardAccessGranted; }
    bool launchAtLogin() const { return m_launchAtLogin; }

    // ---- Actions of the sections (each also reachable through its control) -------------------

    // Turns sync on or off and says how it went under the status row.
    void setSync(bool on);
    void backUpNow();
    void restore();
    void exportLibrary();
    void revealBackupFolder();
    // Loads a sync client's conflict copy into the library.
    void loadConflictVersion(const QString &url);
    void addExcludedApp();
    void removeExcludedApp(const QString &identifier);
    void setLaunchAtLogin(bool on);
    // Runs the prefix filter over the field's new text.
    void prefixEdited(const QString &text);
    // Reads the session's answer again (the page does every 2 s).
    void pollKeyboardAccess();

Q_SIGNALS:
    // The column was built anew (a tab, language, palette or message changed).
    void rebuilt();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The sections, each a header and its box(es), in the files named after them.
    QWidget *general();
    QWidget *prefix();
    QWidget *permissions();
    QWidget *excluded();
    QWidget *quickAdd();
    QWidget *search();
    QWidget *menuBar();
    QWidget *icloud();
    QWidget *appearanceSection();
    QWidget *about();
    QWidget *banners();

    // The row builders every section uses (SettingsFrame.cpp). A title is a text key; a hint is
    // text already looked up.
    QWidget *header(const QString &symbol, const QString &key);
    QWidget *row(const QString &titleKey, const std::optional<QString> &hint, QWidget *trailing);
    // A switch that shows read() and calls write() when flipped; kept up to date on every
    // settings change.
    QWidget *toggleRow(const QString &titleKey, const std::optional<QString> &hint,
                       std::function<bool()> read, std::function<void(bool)> write);
    QWidget *row2(const QString &title, QWidget *trailing);
    // A section's outcome line, under the row that caused it.
    QWidget *messageLine(const QString &text, const QString &objectName);
    QWidget *section(QWidget *header, const QList<QWidget *> &boxes);
    PaletteBox *box(const QList<QWidget *> &rows);
    QWidget *recorderRow(const QString &titleKey, const std::optional<QString> &hint,
                         quint32 AppSettings::*keyCode, quint32 AppSettings::*modifiers,
                         std::function<bool()> enabled = {});

    // Builds the column anew from the current state.
    void rebuild();
    // Tab order: the tab bar, then the column's controls in the order they are drawn.
    void orderFocus();
    // Brings the controls up to date after a settings change, or rebuilds when rows come or go.
    void settingsDidChange();
    Palette palette() const;
    // Writes the whole settings with one field changed.
    void writeSettings(const std::function<void(AppSettings &)> &change);
    void setSyncMessage(const std::optional<QString> &message);
    void setBackupMessage(const std::optional<QString> &message);

    Services m_services;
    std::function<void()> m_onBack;
    Prompts m_prompts;

    SettingsTab m_tab;
    bool m_keyboardAccessGranted = false;
    bool m_launchAtLogin = false;
    std::optional<QString> m_syncMessage;
    // What the last choice on a library changed elsewhere did once it ended the conflict, and the
    // copy it made of the side that lost: the choice's own banner goes with the conflict, so this
    // says where that side went, above every tab, until dismissed or another conflict comes.
    struct ConflictOutcome {
        QString message;
        std::optional<QString> copy;
    };
    std::optional<ConflictOutcome> m_conflictOutcome;
    QWidget *conflictOutcome();
    std::optional<QString> m_backupMessage;
    QString m_prefixText;
    std::optional<QDateTime> m_lastBackup;
    // Counts the reads of the last backup's date and the backups made here: a read that another
    // one or a backup overtook is not shown.
    quint64 m_lastBackupRead = 0;

    SettingsTabBar *m_tabBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    // Each brings one control of the current column up to date with the store.
    QList<std::function<void()>> m_refreshers;
    // The excluded list the column shows, to tell when its rows must be made anew.
    QStringList m_shownExcluded;
    QLineEdit *m_prefixField = nullptr;
    bool m_rebuildQueued = false;
};
