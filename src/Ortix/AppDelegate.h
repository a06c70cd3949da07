#pragma once

#include "MainMenu.h"
#include "Snippet.h"

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

class AppearanceSettings;
class LocalizationManager;
class MainWindowState;
class QMainWindow;
class QWidget;
class Store;

namespace Platform {
class Backend;
} // namespace Platform

// The program's one controller. It builds and owns, for the life of the process, every long-lived
// object of the application (the store, the interface language, the appearance settings, the
// main-window state, the windows and two timers), runs the start-up sequence once the event loop
// runs, opens the manager and onboarding windows, carries out the main menu's own commands, and
// saves the library when the program quits or the session ends.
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
        accessibilityWatch,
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
    static constexpr QSize managerWindowMinimumSize{900, 560};
    static constexpr QSize onboardingWindowSize{640, 612};

    // Migrates the older build's preferences (not in snapshot mode), then makes the store, which
    // loads the library before it returns, the interface language and the appearance settings.
    // `backend` must outlive the delegate. `arguments` are the program's command line.
    AppDelegate(Platform::Backend &backend, const QStringList &arguments, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence; the program runs it once, when the event loop has started.
    void applicationDidFinishLaunching();

    // Writes the library at once, a debounced save still pending included. Runs when the program
    // quits and when the session manager asks the program to save before the session ends.
    void applicationWillTerminate();

    // Another launch of the program asked for it: with a window showing nothing more happens,
    // without one the manager window opens.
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

    // A snippet as plain text, rendered now: nested snippets resolved, fill-in fields at their
    // defaults, the clipboard as it is; cursor marks and key presses left out.
    QString renderedText(const Snippet &snippet) const;
    // Puts renderedText(snippet) on the clipboard.
    void copyToClipboard(const Snippet &snippet);

    Store &store() const { return *m_store; }
    LocalizationManager &loc() const { return *m_loc; }
    AppearanceSettings &appearance() const { return *m_appearance; }
    MainWindowState &mainWindowState() const { return *m_mainWindowState; }

    // Each null until first made.
    QMainWindow *managerWindow() const { return m_managerWindow.get(); }
    QWidget *onboardingWindow() const { return m_onboardingWindow.get(); }
    // The menu bar built last; the manager window carries it once it exists.
    QMenuBar *mainMenu() const { return m_mainMenu; }
    // Running once launching has finished (the backup check also in snapshot mode not at all).
    const QTimer *backupTimer() const { return m_backupTimer; }

    bool wasLaunchedAsLoginItem() const { return m_launchedAsLoginItem; }

Q_SIGNALS:
    void launchStepDone(AppDelegate::LaunchStep step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installMainMenu();
    void handleMenuCommand(MainMenu::Command command);
    void managerWindowWillClose();
    void saveManagerWindowFrame();
    void presentWindow(QWidget *window);
    void backUpIfDue();
    void done(LaunchStep step);

    Platform::Backend &m_backend;
    const QStringList m_arguments;
    const bool m_snapshotMode;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<LocalizationManager> m_loc;
    std::unique_ptr<AppearanceSettings> m_appearance;
    std::unique_ptr<MainWindowState> m_mainWindowState;
    std::unique_ptr<QMainWindow> m_managerWindow;
    std::unique_ptr<QWidget> m_onboardingWindow;
    // Owned by the manager window once it exists; until then by the delegate.
    QPointer<QMenuBar> m_mainMenu;
    std::unique_ptr<QMenuBar> m_detachedMainMenu;
    QTimer *m_backupTimer = nullptr;
    bool m_launchedAsLoginItem = false;
};
