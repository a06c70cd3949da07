#include "App/AppDelegate.h"
#include "Library/ManagerView.h"

#include "Expansion/KeyboardAccessMonitor.h"
#include "Desktop/ApplicationActivation.h"
#include "Desktop/DesktopNotifications.h"
#include "Expansion/ExpansionEngine.h"
#include "Panels/FillInPanel.h"
#include "Store/SyncFolderLibrary.h"
#include "Onboarding/OnboardingWindow.h"
#include "Onboarding/ReducedMotion.h"
#include "Panels/InlineSearchPanel.h"
#include "App/KeyboardReachReader.h"
#include "Model/LanguageResolver.h"
#include "Localization/LocalizationManager.h"
#include "Localization/StoreMessageTranslations.h"
#include "Logging/Log.h"
#include "Desktop/LoginItem.h"
#include "Placeholders/MacroParser.h"
#include "Desktop/Notifications.h"
#include "Platform/Backend.h"
#include "Store/PreferencesMigration.h"
#include "Store/PrivateFiles.h"
#include "Panels/QuickAddPanel.h"
#include "Panels/SelectionCopier.h"
#include "Panels/ServiceProvider.h"
#include "Snapshot/SnapshotInputAccess.h"
#include "Snapshot/Snapshotter.h"
#include "Support/SnapshotMode.h"
#include "Menus/TrayController.h"
#include "Localization/QtTranslations.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "Expansion/TextInjector.h"
#include "UI/AppearanceSettings.h"
#include "Settings/SettingsView.h"
#include "UI/MainWindowState.h"
#include "UI/WindowChrome.h"
#include "UI/WindowFit.h"
#include "Store/UserDefaults.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <utility>

#include <cstdio>

const QString AppDelegate::managerWindowTitleKey = QStringLiteral("window.main");
const QString AppDelegate::onboardingWindowTitleKey = QStringLiteral("onboarding.welcome.title");
const QString AppDelegate::managerToolbarIdentifier = QStringLiteral("ortixapp.mainToolbar");
const QString AppDelegate::onboardingToolbarIdentifier = QStringLiteral("ortixapp.onboardingToolbar");
const QString AppDelegate::managerWindowAutosaveName = QStringLiteral("OrtixMainWindow");

namespace {

// Snapshot mode keeps the language and appearance it sets per shot out of the user's own defaults.
const QString snapshotDefaultsSuite = QStringLiteral("ortix.snapshot");

// Snapshot mode's throw-away library: "store.json" in a new folder of the temporary folder.
QString snapshotLibraryFile()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/ortix-snapshot-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    PrivateFiles::makeFolder(folder);
    return folder + QStringLiteral("/store.json");
}

UserDefaults deviceDefaults(bool snapshotMode)
{
    if (snapshotMode) {
        UserDefaults suite(snapshotDefaultsSuite);
        if (suite.isUsable())
            return suite;
    }
    return UserDefaults();
}

// Snapshot mode's store keeps its per-device state (onboarding, counts, the expansion switch) in
// the snapshot suite too, so a run leaves the user's own defaults as they were.
std::unique_ptr<Store> makeStore(bool snapshotMode, const UserDefaults &defaults)
{
    if (snapshotMode)
        return std::make_unique<Store>(snapshotLibraryFile(), defaults);
    return std::make_unique<Store>();
}

void migratePreferences()
{
    UserDefaults standard;
    const std::optional<QString> copied = PreferencesMigration::run(
        standard, PreferencesMigration::previousDomains(), PreferencesMigration::fileReader(standard.folder()));
    if (copied)
        Log::write(QStringLiteral("preferences copied from ") + *copied);
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is centred, title bar included, so a window that just fits stays clear of a panel.
    QRect frame(QPoint(), window->size().grownBy(WindowFit::decoration(window)));
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

AppDelegate::AppDelegate(const Context &context, QObject *parent)
    : QObject(parent)
    , m_backend(context.backend)
    , m_primarySelection(context.primarySelection)
    , m_bus(context.bus)
    , m_arguments(context.arguments)
    , m_snapshotMode(SnapshotMode::isActive())
    , m_mainWindowState(std::make_unique<MainWindowState>())
{
    if (!m_snapshotMode)
        migratePreferences();
    const UserDefaults defaults = deviceDefaults(m_snapshotMode);
    m_loc = std::make_unique<LocalizationManager>(defaults);
    // Before the store loads: a load failure is said in the interface language.
    StoreMessageTranslations::follow(*m_loc);
    if (context.loadLibraryAside && !m_snapshotMode)
        m_libraryPreload = Store::preloadApplicationLibrary();
    else
        m_store = makeStore(m_snapshotMode, defaults);
    m_qtTranslations = std::make_unique<QtTranslations>(*m_loc);
    m_appearance = std::make_unique<AppearanceSettings>(defaults);
    m_keyboardAccess = std::make_unique<KeyboardAccessMonitor>(m_backend.inputAccess(), *m_loc, m_bus);

    // Quitting (the Quit command, a closed window with keep-running off, SIGTERM) and the end of
    // the session both save the library before the process goes.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
        connect(application, &QGuiApplication::commitDataRequest, this, &AppDelegate::applicationWillTerminate);
        // An expansion may still be waiting to give the user's clipboard back: it does so now,
        // while the clipboard can still be handed to a clipboard manager.
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_injector)
                m_injector->shutDown();
        });
    }
}

AppDelegate::~AppDelegate()
{
    // The windows and panels go before the objects they show.
    if (QWidget *palette = InlineSearchPanel::panel())
        delete palette;
    if (QWidget *quickAdd = QuickAddPanel::window())
        delete quickAdd;
    m_onboardingWindow.reset();
    m_managerWindow.reset();
    m_detachedMainMenu.reset();
    delete m_startingTrayIcon.data();
}

void AppDelegate::done(LaunchStep step)
{
    Q_EMIT launchStepDone(step);
}

void AppDelegate::buildEngine()
{
    // A run that ended in the middle of a chord (a crash, a kill) can leave a synthetic Control
    // down, and every key of the session would be a shortcut until something releases it.
    if (!m_snapshotMode) {
        if (const int released = m_backend.keyPoster().releaseHeldModifiers(); released > 0)
            Log::write(QStringLiteral("released %1 modifier keys left held by synthetic input").arg(released));
    }
    m_injector = std::make_unique<TextInjector>(m_backend.keyPoster(), m_backend.clipboard(), m_backend.frontApplication(),
                                                m_backend.windowPing());
    Platform::FrontApplicationService *windowManager = &m_backend.frontApplication();
    m_engine = std::make_unique<ExpansionEngine>(
        *m_store, *m_loc, m_backend, *m_injector,
        [windowManager](const QString &title, const QList<FillField> &fields, const LocalizationManager &loc,
                        ExpansionEngine::FillInCompletion completion, quint32 serverTime) {
            return FillInPanel::present(title, fields, loc, std::move(completion),
                                        PanelActivation{windowManager, serverTime});
        });
}

void AppDelegate::registerHotKeys()
{
    m_shortcuts = std::make_unique<GlobalShortcuts>(*m_store, m_backend.hotKeys(), m_backend.keyboardLayout());
    m_shortcuts->actAfterInjections(*m_injector);
    connect(m_shortcuts.get(), &GlobalShortcuts::actionPressed, this, &AppDelegate::hotKeyPressed);
    m_shortcuts->registerAll();
}

void AppDelegate::hotKeyPressed(GlobalShortcuts::Action action, quint32 serverTime)
{
    switch (action) {
    case GlobalShortcuts::Action::search:
        showInlineSearch(serverTime);
        break;
    case GlobalShortcuts::Action::quickAdd:
        quickAddFromSelection(serverTime);
        break;
    case GlobalShortcuts::Action::pause: {
        // A per-device switch: the store keeps it out of the library file.
        AppSettings settings = m_store->settings();
        settings.expansionEnabled = !settings.expansionEnabled;
        m_store->setSettings(settings);
        break;
    }
    }
}

void AppDelegate::buildStatusItem()
{
    // Every action holds the delegate weakly: the tray menu may outlive it during shutdown.
    const QPointer<AppDelegate> self(this);
    TrayController::Actions actions;
    actions.openManager = [self] {
        if (self)
            self->showManager();
    };
    actions.openSettings = [self] {
        if (self)
            self->openSettings();
    };
    actions.openSearch = [self] {
        if (self)
            self->showInlineSearch();
    };
    actions.quickAdd = [self] {
        if (self)
            self->quickAddFromSelection();
    };
    actions.insert = [self](const Snippet &snippet, const std::optional<Platform::FrontApplication> &target) {
        if (self && self->m_engine)
            self->m_engine->expandFromSearch(snippet, target);
    };
    actions.copy = [self](const Snippet &snippet) {
        if (self)
            self->copyToClipboard(snippet);
    };
    m_tray = std::make_unique<TrayController>(*m_store, *m_loc, *m_appearance, *m_keyboardAccess, m_backend,
                                                        std::move(actions), m_startingTrayIcon.data());
    m_startingTrayIcon = nullptr;
}

void AppDelegate::installServicesProvider()
{
    const QPointer<AppDelegate> self(this);
    m_services = std::make_unique<ServiceProvider>([self](const QString &text) {
        if (self)
            self->showQuickAdd(text);
    });
    // Without the session bus the rest of the program works on; the provider logs why.
    m_services->install(m_bus);
}

void AppDelegate::watchKeyboardAccess()
{
    m_keyboardAccess->start(false);
    // During a first run the onboarding window asks for access instead.
    if (!m_keyboardAccess->isGranted() && m_store->didFinishOnboarding()) {
        m_keyboardAccess->requestAndOpenSettings(QStringLiteral("launch"));
        notifyMissingAccess();
    }
    // Only changes from here on: the monitor also announces values that did not change.
    connect(m_keyboardAccess.get(), &KeyboardAccessMonitor::isGrantedChanged, this,
            [this, last = m_keyboardAccess->isGranted()](bool granted) mutable {
                if (granted == last)
                    return;
                last = granted;
                m_engine->stop();
                if (granted)
                    m_engine->startIfPossible();
                else
                    notifyMissingAccess();
            });
}

void AppDelegate::notifyMissingAccess()
{
    m_keyboardAccess->notifyMissing(m_loc->localized(QStringLiteral("permission.notification.title")),
                                   m_loc->localized(QStringLiteral("permission.notification.body")));
}

void AppDelegate::startEngine()
{
    m_engine->startIfPossible();
    // The first check comes a full interval later even when the engine started at once; the timer
    // is never started again, later changes of access go through watchKeyboardAccess().
    m_engineStartTimer = new QTimer(this);
    m_engineStartTimer->setInterval(engineStartRetryInterval);
    connect(m_engineStartTimer, &QTimer::timeout, this, [this] {
        m_engine->startIfPossible();
        if (m_engine->isRunning())
            m_engineStartTimer->stop();
    });
    m_engineStartTimer->start();
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_launchedAsLoginItem = LoginItem::wasLaunchedAsLoginItem(m_arguments);
    done(LaunchStep::loginItemVerdict);

    const bool trusted = m_backend.inputAccess().isAvailable();
    Log::write(QStringLiteral("launched from ") + QCoreApplication::applicationFilePath()
               + QStringLiteral(" \u2014 accessibility trusted: ") + (trusted ? QStringLiteral("true") : QStringLiteral("false")));
    done(LaunchStep::launchLine);

    installMainMenu();
    done(LaunchStep::mainMenu);

    m_appearance->apply();
    done(LaunchStep::theme);

    if (m_libraryPreload) {
        // The icon tells the user the program is there while a large library is still read; the
        // steps that use the library wait for it, so no key is matched and no window, menu or
        // panel shows the library before it is loaded.
        m_startingTrayIcon = TrayController::showStartingIcon(
            *m_loc, *m_appearance,
            UserDefaults().boolValue(Store::DeviceStateKey::expansionEnabled).value_or(true),
            m_keyboardAccess->isGranted());
        Store::whenPreloaded(m_libraryPreload, this, [this] {
            m_store = std::make_unique<Store>(m_libraryPreload);
            m_libraryPreload.reset();
            launchWithLibrary();
        });
        return;
    }
    launchWithLibrary();
}

void AppDelegate::launchWithLibrary()
{
    // Where the edits an earlier run could not save are, for whoever reads the log after a crash.
    for (const QString &copy : m_store->keptEditsFromQuit())
        Log::write(QStringLiteral("unsaved edits of an earlier run offered back from %1").arg(copy));
    buildEngine();
    done(LaunchStep::engine);

    // A snapshot run grabs no keys of the user's desktop.
    if (!m_snapshotMode) {
        registerHotKeys();
        done(LaunchStep::hotKeys);
    }

    buildStatusItem();
    done(LaunchStep::statusItem);

    // Nor does it claim the services name on the user's session bus.
    if (!m_snapshotMode) {
        installServicesProvider();
        done(LaunchStep::servicesProvider);
    }

    connect(&Notifications::defaultCenter(), &Notifications::languageChanged, this, &AppDelegate::installMainMenu);
    done(LaunchStep::languageObserver);

    if (m_snapshotMode) {
        m_keyboardAccess->start(true);
        // The run ends the event loop itself once its images are written; nothing else starts.
        const QPointer<AppDelegate> self(this);
        Snapshotter::ManagerParts manager;
        manager.keyboardAccess = m_keyboardAccess.get();
        manager.settingsPage = [self](QWidget *parent, std::function<void()> back, SettingsTab tab) -> QWidget * {
            return self ? self->makeSettingsPage(parent, std::move(back), tab) : nullptr;
        };
        Snapshotter::run(*m_store, *m_loc, *m_appearance, std::move(manager), [self] {
            return self && self->m_tray ? self->m_tray->dumpMenu() : QString();
        });
        done(LaunchStep::snapshot);
        return;
    }

    if (!m_store->didFinishOnboarding())
        showOnboarding();
    else if (!m_launchedAsLoginItem)
        showManager();
    done(LaunchStep::firstWindow);

    watchKeyboardAccess();
    done(LaunchStep::keyboardAccessWatch);

    startEngine();
    done(LaunchStep::engineStart);

    backUpIfDue();
    m_backupTimer = new QTimer(this);
    m_backupTimer->setInterval(backupCheckInterval);
    connect(m_backupTimer, &QTimer::timeout, this, &AppDelegate::backUpIfDue);
    m_backupTimer->start();
    done(LaunchStep::backupSchedule);

    if (std::exchange(m_reopenWhenLoaded, false))
        handleReopen();
}

void AppDelegate::backUpIfDue()
{
    // A failure leaves no backup of today, so the next hourly check tries again. At 100,000
    // snippets the backup is tens of megabytes to encode and write: it is written on the store's
    // save queue while the main thread goes on handling keys.
    SyncFolderLibrary::backUpInBackgroundIfDue(*m_store, QDateTime::currentDateTime());
}

void AppDelegate::applicationWillTerminate()
{
    if (m_store && m_managerWindow)
        saveManagerWindowFrame();
    saveLibraryAtQuit();
}

void AppDelegate::displayWasLost()
{
    Log::write(QStringLiteral("the display is gone: saving and ending"));
    saveLibraryAtQuit();
}

bool AppDelegate::finishQuitting()
{
    // A library still being read aside (a large file in a slow folder) holds nothing unsaved.
    if (m_libraryPreload)
        return false;
    if (!m_store)
        return true;
    const auto spent = std::chrono::milliseconds(m_quitting.isValid() ? m_quitting.elapsed() : 0);
    const bool finished = m_store->finishWritesWithin(std::max(quitLongest - spent, std::chrono::milliseconds(0)));
    if (!finished)
        Log::write(QStringLiteral("quitting without waiting for the library's folder, which has not answered"));
    return finished;
}

void AppDelegate::saveLibraryAtQuit()
{
    // Quitting while the library is still being read: nothing was loaded, so nothing is unsaved.
    if (!m_store)
        return;
    m_quitting.start();
    // The outcome does not hold up quitting; edits that cannot be written go to a safety copy,
    // and the user is told where (the store has said it in the system log).
    std::optional<Store::UnsavedAtQuit> unsaved;
    m_store->saveAtQuit(&unsaved);
    if (!unsaved)
        return;
    const QString title = m_loc->localized(QStringLiteral("save.quit.title"));
    const QString body = unsaved->copy
        ? m_loc->localized(QStringLiteral("save.quit.copied"), {QDir::toNativeSeparators(*unsaved->copy)})
        : m_loc->localized(QStringLiteral("save.quit.lost"));
    Log::write(unsaved->copy ? QStringLiteral("unsaved edits kept at quit in %1").arg(*unsaved->copy)
                             : QStringLiteral("unsaved edits could not be kept at quit"));
    DesktopNotifications::postBeforeExit(title, body);
}

void AppDelegate::handleReopen()
{
    // No window may show the library before it is loaded: the request is answered then.
    if (!m_store) {
        m_reopenWhenLoaded = true;
        return;
    }
    // Starting the program again is asking to see it: its main window comes forward (the manager,
    // else onboarding, else whatever window shows), and the manager window opens when none shows.
    const QList<QWidget *> windows = ApplicationActivation::openWindows();
    if (windows.isEmpty())
        showManager();
    else if (windows.contains(m_managerWindow.get()))
        presentWindow(m_managerWindow.get());
    else if (windows.contains(m_onboardingWindow.get()))
        presentWindow(m_onboardingWindow.get());
    else
        presentWindow(windows.first());
}

void AppDelegate::installMainMenu()
{
    const QPointer<AppDelegate> self(this);
    QMenuBar *bar = MainMenu::build(*m_loc, [self](MainMenu::Command command) {
        if (self)
            self->handleMenuCommand(command);
    });
    if (m_managerWindow) {
        m_managerWindow->setMenuBar(bar);
    } else {
        m_detachedMainMenu.reset(bar);
    }
    m_mainMenu = bar;
}

void AppDelegate::handleMenuCommand(MainMenu::Command command)
{
    switch (command) {
    case MainMenu::Command::newSnippet:
        newSnippet();
        break;
    case MainMenu::Command::focusSearch:
        focusSearch();
        break;
    case MainMenu::Command::openSettings:
        openSettings();
        break;
    default:
        break;
    }
}

void AppDelegate::newSnippet()
{
    showManager();
    Notifications::defaultCenter().post(Notifications::showLibraryCommand);
    Notifications::defaultCenter().post(Notifications::newSnippetCommand);
}

void AppDelegate::focusSearch()
{
    showManager();
    Notifications::defaultCenter().post(Notifications::showLibraryCommand);
    Notifications::defaultCenter().post(Notifications::focusSearchCommand);
}

void AppDelegate::openSettings()
{
    showManager();
    Notifications::defaultCenter().post(Notifications::openSettingsCommand);
}

QWidget *AppDelegate::makeSettingsPage(QWidget *parent, std::function<void()> back, SettingsTab tab)
{
    // A snapshot shows the page with keyboard access granted, as the monitor reports it then.
    static const SnapshotInputAccess snapshotAccess;
    const Platform::InputAccessService *access =
        m_snapshotMode ? static_cast<const Platform::InputAccessService *>(&snapshotAccess) : &m_backend.inputAccess();
    const SettingsView::Services services{*m_store, *m_loc, *m_appearance, m_backend.keyboardLayout(), access,
                                          m_keyboardAccess.get(),
                                          &m_backend.frontApplication(), QCoreApplication::applicationFilePath()};
    return new SettingsView(services, std::move(back), tab, parent);
}

void AppDelegate::showManager()
{
    if (!m_managerWindow) {
        m_managerWindow = std::make_unique<QMainWindow>();
        QMainWindow *window = m_managerWindow.get();
        window->setWindowTitle(m_loc->localized(managerWindowTitleKey));
        WindowChrome::applyEmptyToolbar(window, managerToolbarIdentifier);
        auto *manager = new ManagerView(*m_store, *m_loc, *m_appearance, *m_mainWindowState, *m_keyboardAccess, window);
        // The settings page is made afresh each time it shows, so it opens on the tab asked for
        // and with no message left from before.
        manager->setSettingsPageFactory([this](QWidget *parent, std::function<void()> back) {
            return makeSettingsPage(parent, std::move(back), m_mainWindowState->initialSettingsTab());
        });
        window->setCentralWidget(manager);
        Log::write(QStringLiteral("manager window: made"));
        // No minimum of its own: the window's follows from the view's and the menu bar's. A
        // screen with a tall panel makes the first size smaller rather than hiding the bottom.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            window->resize(WindowFit::fitted(managerWindowSize, window->minimumSizeHint(), screen->availableGeometry(),
                                             WindowFit::decoration(window)));
        else
            window->resize(managerWindowSize);
        centreOnScreen(window);
        const std::optional<QString> frame = UserDefaults().stringValue(managerWindowAutosaveName);
        if (frame)
            window->restoreGeometry(QByteArray::fromBase64(frame->toLatin1()));
        if (m_detachedMainMenu)
            window->setMenuBar(m_detachedMainMenu.release());
        window->installEventFilter(this);
    }
    presentWindow(m_managerWindow.get());
}

void AppDelegate::showOnboarding()
{
    KeyboardReachReader::applyKeyboardDefaultPrefix(*m_store, m_backend.keyboardLayout());
    if (!m_onboardingWindow) {
        const QPointer<AppDelegate> self(this);
        Platform::InputAccessService *access = &m_backend.inputAccess();
        KeyboardAccessMonitor *monitor = m_keyboardAccess.get();
        auto *motion = new ReducedMotion(m_bus);
        OnboardingView::Services services;
        services.isAccessGranted = [access] { return access->isAvailable(); };
        services.requestAccess = [monitor] { monitor->requestAndOpenSettings(QStringLiteral("onboarding")); };
        services.resetAndRetry = [monitor] {
            KeyboardAccessMonitor::resetKeyboardAccessGrant();
            monitor->openKeyboardAccessHelp();
        };
        services.startEngine = [self] {
            if (self && self->m_engine)
                self->m_engine->startIfPossible();
        };
        services.reducedMotion = motion;
        m_onboardingWindow = OnboardingWindow::make(*m_store, *m_loc, *m_appearance, 0, std::nullopt, [self] {
            if (self)
                self->finishOnboarding();
        }, services);
        motion->setParent(m_onboardingWindow.get());
        centreOnScreen(m_onboardingWindow.get());
    }
    presentWindow(m_onboardingWindow.get());
}

void AppDelegate::finishOnboarding()
{
    m_store->setDidFinishOnboarding(true);
    if (m_engine)
        m_engine->startIfPossible();
    if (m_onboardingWindow)
        m_onboardingWindow->close();
    showManager();
}

void AppDelegate::presentWindow(QWidget *window)
{
    // After the event that asked for it has been handled, as a menu closing or a click would
    // otherwise take the focus straight back.
    QTimer::singleShot(0, this, [target = QPointer<QWidget>(window)] {
        if (target)
            ApplicationActivation::present(target);
    });
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_managerWindow.get())
        managerWindowWillClose();
    return QObject::eventFilter(watched, event);
}

void AppDelegate::managerWindowWillClose()
{
    saveManagerWindowFrame();
    if (!m_appearance->keepRunningWhenClosed()) {
        Log::write(QStringLiteral("window closed: quitting (keep running is off)"));
        QCoreApplication::quit();
        return;
    }
    Log::write(QStringLiteral("window closed: still running in the background, menu bar only"));
}

void AppDelegate::saveManagerWindowFrame()
{
    UserDefaults().set(managerWindowAutosaveName, QString::fromLatin1(m_managerWindow->saveGeometry().toBase64()));
}

void AppDelegate::showInlineSearch(quint32 serverTime)
{
    const QPointer<AppDelegate> self(this);
    InlineSearchPanel::toggle(*m_store, *m_loc, *m_appearance, PanelActivation{&m_backend.frontApplication(), serverTime},
                              m_backend.hotKeys(),
                              [self](const Snippet &snippet, const std::optional<Platform::FrontApplication> &target) {
                                  if (self && self->m_engine)
                                      self->m_engine->expandFromSearch(snippet, target);
                              });
}

void AppDelegate::quickAddFromSelection(quint32 serverTime)
{
    if (!m_selectionCopier)
        m_selectionCopier = std::make_unique<SelectionCopier>(m_primarySelection, m_backend.clipboard(),
                                                              m_backend.frontApplication(), m_backend.keyPoster());
    const QPointer<AppDelegate> self(this);
    m_selectionCopier->copySelection([self, serverTime](const SelectionCopier::Result &copied) {
        if (!self)
            return;
        self->showQuickAdd(copied.text.value_or(QString()), serverTime);
        if (copied.modifiersHeld)
            QuickAddPanel::setNotice(self->m_loc->localized(QStringLiteral("quickAdd.modifiersHeld")));
    });
}

void AppDelegate::showQuickAdd(const QString &text, quint32 serverTime)
{
    QuickAddPanel::present(
        text, *m_store, *m_loc, *m_appearance,
        // The abbreviation is what the user types to expand the snippet, so it stays out of the log.
        [](const Snippet &) { Log::write(QStringLiteral("quick add: a snippet was added")); },
        PanelActivation{&m_backend.frontApplication(), serverTime});
}

QString AppDelegate::renderedText(const Snippet &snippet) const
{
    const Store &store = *m_store;
    const QString resolved = MacroParser::resolveNested(snippet.content, [&store](const QString &abbreviation) {
        const std::optional<Snippet> nested = store.snippet(abbreviation);
        return nested ? std::optional<QString>(nested->content) : std::nullopt;
    });
    const QString clipboard = QGuiApplication::clipboard()->text();
    const MacroTokens tokens = MacroParser::parse(resolved);
    const QString language =
        LanguageResolver::effectiveLanguageCode(LocalizationManager::systemPreferredLanguages(), m_loc->language());
    const QLocale locale(LanguageResolver::localeIdentifier(language));
    const RenderResult result = MacroParser::render(tokens, {}, [clipboard] { return clipboard; },
                                                    QDateTime::currentDateTime(), QTimeZone::systemTimeZone(), locale);
    return result.text;
}

void AppDelegate::copyToClipboard(const Snippet &snippet)
{
    const QString text = renderedText(snippet);
    QGuiApplication::clipboard()->setText(text);
    Log::write(QStringLiteral("copied snippet to the clipboard (%1 chars)").arg(Text::length(text)));
}
