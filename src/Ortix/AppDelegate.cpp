#include "AppDelegate.h"

#include "ApplicationActivation.h"
#include "ICloudLibrary.h"
#include "KeyboardReachReader.h"
#include "LanguageResolver.h"
#include "LocalizationManager.h"
#include "Log.h"
#include "LoginItem.h"
#include "MacroParser.h"
#include "Notifications.h"
#include "Platform/Backend.h"
#include "PreferencesMigration.h"
#include "PrivateFiles.h"
#include "Snapshotter.h"
#include "Store.h"
#include "Text.h"
#include "UI/AppearanceSettings.h"
#include "UI/MainWindowState.h"
#include "UI/WindowChrome.h"
#include "UserDefaults.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimeZone>
#include <QUuid>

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

std::unique_ptr<Store> makeStore(bool snapshotMode)
{
    if (snapshotMode)
        return std::make_unique<Store>(snapshotLibraryFile(), UserDefaults());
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
    QRect frame(QPoint(), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

AppDelegate::AppDelegate(Platform::Backend &backend, const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_arguments(arguments)
    , m_snapshotMode(Snapshotter::isActive())
    , m_mainWindowState(std::make_unique<MainWindowState>())
{
    if (!m_snapshotMode)
        migratePreferences();
    m_store = makeStore(m_snapshotMode);
    const UserDefaults defaults = deviceDefaults(m_snapshotMode);
    m_loc = std::make_unique<LocalizationManager>(defaults);
    m_appearance = std::make_unique<AppearanceSettings>(defaults);

    // Quitting (the Quit command, a closed window with keep-running off, SIGTERM) and the end of
    // the session both save the library before the process goes.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
        connect(application, &QGuiApplication::commitDataRequest, this, &AppDelegate::applicationWillTerminate);
    }
}

AppDelegate::~AppDelegate()
{
    // The windows go before the objects they show.
    m_onboardingWindow.reset();
    m_managerWindow.reset();
    m_detachedMainMenu.reset();
}

void AppDelegate::done(LaunchStep step)
{
    Q_EMIT launchStepDone(step);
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

    // INTEGRATION(engine): build the ExpansionEngine on the store, loc, backend, a TextInjector on
    // the backend and FillInPanel::present here, once the engine and the X11 clipboard agree on
    // ClipboardService; then report LaunchStep::engine.

    // INTEGRATION(panels): GlobalShortcuts on the store and the backend's hot keys, its action
    // calling showInlineSearch (search), quick add from the selection (quickAdd) and flipping
    // expansionEnabled in the store's settings (pause); registerAll(); LaunchStep::hotKeys.

    // INTEGRATION(quick): the StatusBarController with its six actions (open manager, open
    // settings, search, quick add, insert through the engine, copyToClipboard);
    // LaunchStep::statusItem.

    // INTEGRATION(quick): the ServiceProvider on the session bus, its text going to quick add;
    // LaunchStep::servicesProvider.

    connect(&Notifications::defaultCenter(), &Notifications::languageChanged, this, &AppDelegate::installMainMenu);
    done(LaunchStep::languageObserver);

    if (m_snapshotMode) {
        // INTEGRATION(snapshot): grant accessibility in the monitor and hand over to
        // Snapshotter::run(store, loc, appearance, the status menu's dump), which ends the process
        // itself. Until snapshot mode exists the run ends here with an error rather than waiting
        // for images that never come.
        Log::write(QStringLiteral("snapshot mode: the snapshotter is not built yet"));
        std::fputs("Ortix: snapshot mode is not built yet\n", stderr);
        QCoreApplication::exit(1);
        return;
    }

    if (!m_store->didFinishOnboarding())
        showOnboarding();
    else if (!m_launchedAsLoginItem)
        showManager();
    done(LaunchStep::firstWindow);

    // INTEGRATION(panels): watchAccessibility: start the AccessibilityMonitor; when access is
    // missing after onboarding, requestAndOpenSettings("launch") and post the missing-access
    // notice ("permission.notification.title", "permission.notification.body"); on each later
    // change stop the engine, then start it again (granted) or post the notice (lost);
    // LaunchStep::accessibilityWatch.

    // INTEGRATION(engine): engine->startIfPossible(), then a 2 s repeating timer
    // (engineStartRetryInterval) that calls it again and stops itself once the engine runs;
    // LaunchStep::engineStart.

    backUpIfDue();
    m_backupTimer = new QTimer(this);
    m_backupTimer->setInterval(backupCheckInterval);
    connect(m_backupTimer, &QTimer::timeout, this, &AppDelegate::backUpIfDue);
    m_backupTimer->start();
    done(LaunchStep::backupSchedule);
}

void AppDelegate::backUpIfDue()
{
    // A failure leaves no backup of today, so the next hourly check tries again.
    ICloudLibrary::backUpIfDue(*m_store, QDateTime::currentDateTime());
}

void AppDelegate::applicationWillTerminate()
{
    if (m_managerWindow)
        saveManagerWindowFrame();
    // The outcome does not hold up quitting; edits that cannot be written go to a safety copy.
    m_store->saveAtQuit();
}

void AppDelegate::handleReopen()
{
    if (ApplicationActivation::openWindows().isEmpty())
        showManager();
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

void AppDelegate::showManager()
{
    if (!m_managerWindow) {
        m_managerWindow = std::make_unique<QMainWindow>();
        QMainWindow *window = m_managerWindow.get();
        window->setWindowTitle(m_loc->localized(managerWindowTitleKey));
        WindowChrome::applyEmptyToolbar(window, managerToolbarIdentifier);
        // INTEGRATION(manager window): the content becomes ManagerView, observing the
        // accessibility monitor, on the store, loc, appearance and mainWindowState.
        window->setCentralWidget(new QWidget(window));
        Log::write(QStringLiteral("manager window: the library manager is not built yet"));
        window->setMinimumSize(managerWindowMinimumSize);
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
        m_onboardingWindow = std::make_unique<QWidget>();
        QWidget *window = m_onboardingWindow.get();
        window->setWindowTitle(m_loc->localized(onboardingWindowTitleKey));
        WindowChrome::applyEmptyToolbar(window, onboardingToolbarIdentifier);
        // INTEGRATION(onboarding): the content becomes OnboardingView at step 0, playing, with
        // finishOnboarding() as its finish action, on the store, loc and appearance.
        Log::write(QStringLiteral("onboarding window: the onboarding is not built yet"));
        window->setFixedSize(onboardingWindowSize);
        centreOnScreen(window);
    }
    presentWindow(m_onboardingWindow.get());
}

void AppDelegate::finishOnboarding()
{
    m_store->setDidFinishOnboarding(true);
    // INTEGRATION(engine): engine->startIfPossible().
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
