#pragma once

#include "Expansion/GlobalShortcuts.h"
#include "Menus/MainMenu.h"
#include "Platform/FrontApplication.h"
#include "Model/Snippet.h"
#include "Store/Store.h"
#include "UI/SettingsTab.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class KeyboardAccessMonitor;
class AppearanceSettings;
class ExpansionEngine;
class LocalizationManager;
class MainWindowState;
class QtTranslations;
class QMainWindow;
class QWidget;
class SelectionCopier;
class ServiceProvider;
class TrayController;
class TextInjector;

namespace Platform {
class Backend;
class PrimarySelectionService;
} // namespace Platform

// The program's one controller. It builds and owns, for the life of the process, every long-lived
// object of the application (the store, the interface language, the appearance settings, the
// keyboard-access monitor, the expansion engine, the global hot keys, the tray icon, the quick-add
// service, the main-window state, the windows and two timers), runs the start-up sequence once
// the event loop runs, opens the manager and onboarding windows, toggles the search palette,
// carries out the main menu's own commands and the tray menu's actions, and saves the library when
// the program quits or the session ends.
//
// Main thread only.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    // The steps of the start-up sequence, in their binding order. launchStepDone() reports each
    // step the delegate carries out.
    enum class LaunchStep {
        loginItemVerdict,
        launchLine,
        mainMenu,
        theme,
        engine,
        hotKeys,
        statusItem,
        servicesProvider,
        languageObserver,
        snapshot,
        firstWindow,
        keyboardAccessWatch,
        engineStart,
        backupSchedule,
    };
    Q_ENUM(LaunchStep)

    // The engine is started again at this interval until its listener exists.
    static constexpr std::chrono::milliseconds engineStartRetryInterval{2000};
    // How often the daily backup is checked for being due.
    static constexpr std::chrono::milliseconds backupCheckInterval{3600 * 1000};

    // Text keys of the two windows' titles.
    static const QString managerWindowTitleKey;      // "window.main"
    static const QString onboardingWindowTitleKey;   // "onboarding.welcome.title"
    // Window names for the chrome (see WindowChrome).
    static const QString managerToolbarIdentifier;     // "ortixapp.mainToolbar"
    static const QString onboardingToolbarIdentifier;  // "ortixapp.onboardingToolbar"
    // The user-defaults key under which the manager window's frame is kept between launches.
    static const QString managerWindowAutosaveName;    // "OrtixMainWindow"
    static constexpr QSize managerWindowSize{1100, 700};
    static constexpr QSize onboardingWindowSize{640, 612};

    // What the delegate works with besides what it builds. The services must outlive it.
    struct Context {
        Platform::Backend &backend;
        // Where quick add looks for the selection first.
        Platform::PrimarySelectionService &primarySelection;
        // The session bus: the missing-access notice and the quick-add service.
        QDBusConnection bus;
        // The program's command line.
        QStringList arguments;
        // The library is read on a worker thread while the program comes up: launching shows the
        // tray icon before it is loaded and carries on once it is (never in snapshot mode).
        bool loadLibraryAside = false;
    };

    // Migrates the older build's preferences (not in snapshot mode), then makes the interface
    // language, the store, which loads the library before it returns (or starts reading it on a
    // worker thread, see Context::loadLibraryAside), the appearance settings and the
    // keyboard-access monitor.
    explicit AppDelegate(const Context &context, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence; the program runs it once, when the event loop has started. With the
    // library read aside, the steps from the engine on run once it is loaded.
    void applicationDidFinishLaunching();

    // Writes the library at once, a debounced save still pending included. Runs when the program
    // quits and when the session manager asks the program to save before the session ends.
    void applicationWillTerminate();
    // The display is gone: the library is saved as at quit (or its edits kept in the safety
    // copy); nothing of the windows is touched.
    void displayWasLost();
    // After quitting saved: whether the store's writes and the library's read have all ended,
    // waiting no longer than what remains of quitLongest since the save began. False: something
    // still works on a slow folder, and the process should end without waiting for it.
    bool finishQuitting();

    // How long quitting may take, whatever the library's folder does: the save's own wait, then
    // a moment for the safety copy and the writes queued before it.
    static constexpr std::chrono::milliseconds quitLongest = Store::quitSaveWait + std::chrono::milliseconds(1000);

    // Another launch of the program asked for it: a window showing comes forward (the manager
    // window first), without one the manager window opens.
    void handleReopen();

    // Opens the manager window, or brings it forward; it is made on first use and kept.
    void showManager();
    // Opens the onboarding window, or brings it forward; it is made on first use and kept.
    void showOnboarding();
    // Onboarding is done: record it, start the engine, close the onboarding window and open the
    // manager window.
    void finishOnboarding();

    // The main menu's own commands: each opens the manager window and then posts its command
    // notifications.
    void newSnippet();
    void focusSearch();
    void openSettings();

    // Opens the search palette, or closes the open one. A pick is typed into the application that
    // was in front. `serverTime` is the X time of the key press or click that asked for it.
    void showInlineSearch(quint32 serverTime = 0);
    // Quick add from the front application's selection, which the form then starts with.
    void quickAddFromSelection(quint32 serverTime = 0);
    // Opens the quick-add form with `text`.
    void showQuickAdd(const QString &text, quint32 serverTime = 0);

    // A snippet as plain text, rendered now: nested snippets resolved, fill-in fields at their
    // defaults, the clipboard as it is; cursor marks and key presses left out.
    QString renderedText(const Snippet &snippet) const;
    // Puts renderedText(snippet) on the clipboard.
    void copyToClipboard(const Snippet &snippet);

    // Made by the constructor, or once the library read aside is loaded.
    Store &store() const { return *m_store; }
    LocalizationManager &loc() const { return *m_loc; }
    AppearanceSettings &appearance() const { return *m_appearance; }
    MainWindowState &mainWindowState() const { return *m_mainWindowState; }

    KeyboardAccessMonitor &keyboardAccess() const { return *m_keyboardAccess; }
    // Each null until launching has made it.
    ExpansionEngine *engine() const { return m_engine.get(); }
    GlobalShortcuts *shortcuts() const { return m_shortcuts.get(); }
    TrayController *tray() const { return m_tray.get(); }
    ServiceProvider *services() const { return m_services.get(); }

    // Each null until first made.
    QMainWindow *managerWindow() const { return m_managerWindow.get(); }
    QWidget *onboardingWindow() const { return m_onboardingWindow.get(); }
    // The menu bar built last; the manager window carries it once it exists.
    QMenuBar *mainMenu() const { return m_mainMenu; }
    // Made by launching (not in snapshot mode). The engine retry stops itself once the engine
    // runs; the backup check runs for the life of the program.
    const QTimer *engineStartTimer() const { return m_engineStartTimer; }
    const QTimer *backupTimer() const { return m_backupTimer; }

    bool wasLaunchedAsLoginItem() const { return m_launchedAsLoginItem; }

Q_SIGNALS:
    void launchStepDone(AppDelegate::LaunchStep step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void launchWithLibrary();
    void buildEngine();
    void registerHotKeys();
    void buildStatusItem();
    void installServicesProvider();
    void watchKeyboardAccess();
    void notifyMissingAccess();
    void startEngine();
    void hotKeyPressed(GlobalShortcuts::Action action, quint32 serverTime);
    void installMainMenu();
    void handleMenuCommand(MainMenu::Command command);
    void managerWindowWillClose();
    void saveManagerWindowFrame();
    void presentWindow(QWidget *window);
    // The settings page of the manager window, on `tab`; `back` returns to the library.
    QWidget *makeSettingsPage(QWidget *parent, std::function<void()> back, SettingsTab tab);
    void backUpIfDue();
    void saveLibraryAtQuit();
    void done(LaunchStep step);

    Platform::Backend &m_backend;
    Platform::PrimarySelectionService &m_primarySelection;
    const QDBusConnection m_bus;
    const QStringList m_arguments;
    const bool m_snapshotMode;
    // Declared in the order they are needed, so each goes before what it uses.
    std::unique_ptr<Store> m_store;
    // The library being read aside, until the store is made from it.
    std::shared_ptr<Store::Preload> m_libraryPreload;
    // The tray icon shown while the library is read, until the tray's controller takes it over.
    QPointer<QSystemTrayIcon> m_startingTrayIcon;
    // Another launch asked for the window while the library was still being read.
    bool m_reopenWhenLoaded = false;
    std::unique_ptr<LocalizationManager> m_loc;
    // Qt's own texts and key names in the interface language.
    std::unique_ptr<QtTranslations> m_qtTranslations;
    std::unique_ptr<AppearanceSettings> m_appearance;
    std::unique_ptr<MainWindowState> m_mainWindowState;
    std::unique_ptr<KeyboardAccessMonitor> m_keyboardAccess;
    std::unique_ptr<TextInjector> m_injector;
    std::unique_ptr<ExpansionEngine> m_engine;
    std::unique_ptr<SelectionCopier> m_selectionCopier;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<TrayController> m_tray;
    std::unique_ptr<ServiceProvider> m_services;
    std::unique_ptr<QMainWindow> m_managerWindow;
    std::unique_ptr<QWidget> m_onboardingWindow;
    // Owned by the manager window once it exists; until then by the delegate.
    QPointer<QMenuBar> m_mainMenu;
    std::unique_ptr<QMenuBar> m_detachedMainMenu;
    QTimer *m_engineStartTimer = nullptr;
    QTimer *m_backupTimer = nullptr;
    bool m_launchedAsLoginItem = false;
    // Since the save at quit began.
    QElapsedTimer m_quitting;
};
