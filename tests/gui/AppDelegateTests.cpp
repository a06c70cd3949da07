#include "App/AppDelegate.h"
#include "Desktop/ApplicationActivation.h"
#include "Onboarding/OnboardingView.h"

#include "Expansion/KeyboardAccessMonitor.h"
#include "Expansion/ExpansionEngine.h"
#include "Store/SyncFolderLibrary.h"
#include "Panels/InlineSearchPanel.h"
#include "Expansion/KeyboardAccessHelp.h"
#include "Panels/QuickAddPanel.h"
#include "Panels/ServiceProvider.h"
#include "Menus/MenuMnemonics.h"
#include "Menus/TrayController.h"
#include "Localization/LocalizationManager.h"
#include "LogFileReader.h"
#include "Desktop/Notifications.h"
#include "Platform/Fake/FakeBackend.h"
#include "Platform/Fake/FakePrimarySelectionService.h"
#include "SnippetFixtures.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/MainWindowState.h"
#include "UI/WindowFit.h"
#include "Library/SnippetEditor.h"
#include "Library/SnippetsTab.h"
#include "UI/InkToggle.h"
#include "Store/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

// Catches the help page the keyboard-access request opens, instead of a browser.
class HelpPageCatcher : public QObject
{
    Q_OBJECT

public:
    HelpPageCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~HelpPageCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

using Step = AppDelegate::LaunchStep;
using Availability = Platform::InputAccessService::Availability;

const QList<Step> firstRunSteps = {Step::loginItemVerdict, Step::launchLine,       Step::mainMenu,
                                   Step::theme,            Step::engine,           Step::hotKeys,
                                   Step::statusItem,       Step::servicesProvider, Step::languageObserver,
                                   Step::firstWindow,      Step::keyboardAccessWatch, Step::engineStart,
                                   Step::backupSchedule};

void clearDefaults(const QString &suite = QString())
{
    UserDefaults defaults(suite);
    for (const QString &key : defaults.keys())
        defaults.remove(key);
    defaults.sync();
}

QStringList menuTitles(QMenuBar *bar)
{
    QStringList titles;
    for (QAction *menu : bar->actions())
        titles.append(MenuMnemonics::plain(menu->text()));
    return titles;
}

// A library file's content of one group with the snippet "sig".
StoreData oneSnippetLibrary()
{
    Snippet snippet = Fixtures::snippet(QStringLiteral("sig"));
    snippet.createdAt = snippet.modifiedAt = QDateTime(QDate(2026, 3, 14), QTime(8, 26, 53), QTimeZone::utc());
    StoreData data;
    data.groups = {Fixtures::group({snippet})};
    return data;
}

// The delegate on a library of the test's own, the standard defaults emptied, a fake platform
// and a fresh log.
class AppDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ORTIX_STORE_DIR", library.path().toLocal8Bit());
        qunsetenv("ORTIX_SNAPSHOT_DIR");
        clearDefaults();
        clearDefaults(QStringLiteral("ortix.snapshot"));
        Log::clear();
        waitForLogLine(QStringLiteral("log cleared"));
    }

    void TearDown() override
    {
        delegate.reset();
        // The look a delegate chose is the whole application's; the next test starts from none.
        ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::none);
        qunsetenv("ORTIX_STORE_DIR");
        qunsetenv("ORTIX_SNAPSHOT_DIR");
        clearDefaults();
    }

    AppDelegate &make(const QStringList &arguments = {QStringLiteral("ortix")})
    {
        // No session bus: nothing here reaches the desktop's notices or claims the quick-add name.
        delegate = std::make_unique<AppDelegate>(
            AppDelegate::Context{backend, primarySelection, QDBusConnection(QStringLiteral("none")), arguments});
        QObject::connect(delegate.get(), &AppDelegate::launchStepDone,
                         [this](AppDelegate::LaunchStep step) { steps.append(step); });
        return *delegate;
    }

    // As the program starts: the library is read on a worker thread, and launching carries on
    // through the event loop once it is loaded.
    AppDelegate &makeReadingAside(const QStringList &arguments = {QStringLiteral("ortix")})
    {
        AppDelegate::Context context{backend, primarySelection, QDBusConnection(QStringLiteral("none")), arguments};
        context.loadLibraryAside = true;
        delegate = std::make_unique<AppDelegate>(context);
        QObject::connect(delegate.get(), &AppDelegate::launchStepDone,
                         [this](AppDelegate::LaunchStep step) { steps.append(step); });
        return *delegate;
    }

    void writeLibraryFile(const QByteArray &bytes) const
    {
        QFile file(QDir(library.path()).filePath(QStringLiteral("store.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray libraryFileBytes() const
    {
        QFile file(QDir(library.path()).filePath(QStringLiteral("store.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    AppDelegate &launch(const QStringList &arguments = {QStringLiteral("ortix")})
    {
        make(arguments).applicationDidFinishLaunching();
        // Windows come forward once the event that asked for them has been handled.
        QCoreApplication::processEvents();
        return *delegate;
    }

    static void finishOnboardingBeforeLaunch()
    {
        UserDefaults().set(Store::DeviceStateKey::didFinishOnboarding, true);
    }

    static QString loginFlag() { return QStringLiteral("--launched-at-login"); }

    Platform::FakeBackend backend;
    Platform::FakePrimarySelectionService primarySelection;
    QTemporaryDir library;
    std::unique_ptr<AppDelegate> delegate;
    QList<Step> steps;
};

TEST_F(AppDelegateTest, AFirstRunOpensOnboardingAfterTheEarlierStepsInOrder)
{
    for (const bool loginLaunch : {false, true}) {
        SCOPED_TRACE(loginLaunch ? "login launch" : "ordinary launch");
        steps.clear();
        AppDelegate &app = launch(loginLaunch ? QStringList{QStringLiteral("ortix"), loginFlag()}
                                              : QStringList{QStringLiteral("ortix")});
        EXPECT_EQ(steps, firstRunSteps);
        EXPECT_EQ(app.wasLaunchedAsLoginItem(), loginLaunch);
        ASSERT_NE(app.onboardingWindow(), nullptr);
        EXPECT_TRUE(app.onboardingWindow()->isVisible());
        EXPECT_EQ(app.managerWindow(), nullptr);
        EXPECT_EQ(app.onboardingWindow()->windowTitle(), app.loc().localized(QStringLiteral("onboarding.welcome.title")));
        EXPECT_EQ(app.onboardingWindow()->objectName(), QStringLiteral("ortixapp.onboardingToolbar"));
        EXPECT_EQ(app.onboardingWindow()->size(), QSize(640, 612));
        ASSERT_NE(app.mainMenu(), nullptr);
        EXPECT_EQ(menuTitles(app.mainMenu()).first(), app.loc().localized(QStringLiteral("menu.file")));
        delegate.reset();
    }
    const QString log = waitForLogLine(QStringLiteral(" \u2014 accessibility trusted: true"));
    EXPECT_TRUE(log.contains(QStringLiteral("] launched from ") + QCoreApplication::applicationFilePath()
                             + QStringLiteral(" \u2014 accessibility trusted: true\n")));
}

TEST_F(AppDelegateTest, StartOnTheLastOnboardingStepFinishesOnboarding)
{
    AppDelegate &app = launch();
    auto *view = app.onboardingWindow()->findChild<OnboardingView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->step(), 0);
    for (int step = 0; step < 3; ++step)
        view->goOn();
    auto *start = app.onboardingWindow()->findChild<QPushButton *>(QStringLiteral("start"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.store().didFinishOnboarding());
    EXPECT_EQ(UserDefaults().boolValue(Store::DeviceStateKey::didFinishOnboarding), true);
    EXPECT_FALSE(app.onboardingWindow()->isVisible());
    ASSERT_NE(app.managerWindow(), nullptr);
    EXPECT_TRUE(app.managerWindow()->isVisible());
}

TEST_F(AppDelegateTest, AFirstRunWithoutKeyboardAccessLeavesTheAskingToOnboarding)
{
    HelpPageCatcher urls;
    backend.inputAccess().setAvailability(Availability::waylandSession);
    AppDelegate &app = launch();
    EXPECT_FALSE(waitForLogLine(QStringLiteral(" \u2014 accessibility trusted: false")).isEmpty());
    EXPECT_FALSE(app.keyboardAccess().isGranted());
    EXPECT_FALSE(app.engine()->isRunning());
    EXPECT_TRUE(urls.opened.isEmpty());
    // Everything the launch logged is in the file before a line written after it.
    Log::write(QStringLiteral("launch done"));
    EXPECT_FALSE(waitForLogLine(QStringLiteral("launch done")).contains(QStringLiteral("accessibility request")));
}

TEST_F(AppDelegateTest, ALaunchWithoutKeyboardAccessAsksAndTheEngineStartsOnceAccessComes)
{
    HelpPageCatcher urls;
    finishOnboardingBeforeLaunch();
    backend.inputAccess().setAvailability(Availability::missingExtension);
    AppDelegate &app = launch();
    EXPECT_FALSE(waitForLogLine(QStringLiteral("accessibility request (launch): opening the help page")).isEmpty());
    EXPECT_EQ(urls.opened, QList<QUrl>{QUrl::fromLocalFile(KeyboardAccessHelp::pagePath())});
    EXPECT_FALSE(app.engine()->isRunning());
    ASSERT_NE(app.engineStartTimer(), nullptr);
    EXPECT_TRUE(app.engineStartTimer()->isActive());
    EXPECT_EQ(app.engineStartTimer()->interval(), 2000);

    // The retry timer or the monitor's poll, whichever comes first, starts the engine within 2 s.
    backend.inputAccess().setAvailability(Availability::available);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.engine()->isRunning(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.engineStartTimer()->isActive(); }, 3000));
}

TEST_F(AppDelegateTest, TheEngineStartsAtLaunchAndFollowsLaterChangesOfAccess)
{
    AppDelegate &app = launch();
    EXPECT_TRUE(app.engine()->isRunning());
    // The retry timer still ticks once, then ends.
    EXPECT_TRUE(app.engineStartTimer()->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.engineStartTimer()->isActive(); }, 3000));

    backend.inputAccess().setAvailability(Availability::noDisplay);
    app.keyboardAccess().refresh();
    EXPECT_FALSE(app.engine()->isRunning());
    backend.inputAccess().setAvailability(Availability::available);
    app.keyboardAccess().refresh();
    EXPECT_TRUE(app.engine()->isRunning());
}

TEST_F(AppDelegateTest, HotKeysOpenAndCloseTheSearchPaletteAndPauseExpansion)
{
    AppDelegate &app = launch();
    EXPECT_EQ(app.shortcuts()->registeredActions(),
              (QList<GlobalShortcuts::Action>{GlobalShortcuts::Action::search, GlobalShortcuts::Action::quickAdd,
                                              GlobalShortcuts::Action::pause}));
    const quint32 search = quint32(GlobalShortcuts::Action::search);
    ASSERT_TRUE(backend.hotKeys().press(search));
    EXPECT_TRUE(QTest::qWaitFor([] { return InlineSearchPanel::panel() && InlineSearchPanel::panel()->isVisible(); }));
    ASSERT_TRUE(backend.hotKeys().press(search));
    EXPECT_TRUE(QTest::qWaitFor([] { return !InlineSearchPanel::panel() || !InlineSearchPanel::panel()->isVisible(); }));

    app.store().addGroup(QStringLiteral("Saved"));
    ASSERT_TRUE(app.store().saveNow().didSave());
    const QByteArray onDisk = [&] {
        QFile file(app.store().activeLocationURL());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(app.store().settings().expansionEnabled);
    ASSERT_TRUE(backend.hotKeys().press(quint32(GlobalShortcuts::Action::pause)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.store().settings().expansionEnabled; }));
    QTest::qWait(700);  // past the store's save debounce
    QFile file(app.store().activeLocationURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), onDisk);
}

TEST_F(AppDelegateTest, QuickAddStartsFromTheSelectedText)
{
    AppDelegate &app = launch();
    ASSERT_NE(app.tray(), nullptr);
    ASSERT_NE(app.services(), nullptr);
    primarySelection.setText(QStringLiteral("selected words"));
    app.quickAddFromSelection();
    ASSERT_TRUE(QTest::qWaitFor([] { return QuickAddPanel::window() != nullptr; }));
    const auto *content = QuickAddPanel::window()->findChild<QPlainTextEdit *>(QStringLiteral("content"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->toPlainText(), QStringLiteral("selected words"));
    // The selection was there already: no copy chord was pressed in the front application.
    EXPECT_TRUE(backend.keyPoster().postedKeys().isEmpty());
    delete QuickAddPanel::window();
}

TEST_F(AppDelegateTest, ALoginLaunchAfterOnboardingOpensNoWindowUntilReopened)
{
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch({QStringLiteral("ortix"), loginFlag()});
    EXPECT_EQ(app.managerWindow(), nullptr);
    EXPECT_EQ(app.onboardingWindow(), nullptr);
    EXPECT_TRUE(steps.contains(Step::firstWindow));

    app.handleReopen();
    QCoreApplication::processEvents();
    ASSERT_NE(app.managerWindow(), nullptr);
    EXPECT_TRUE(app.managerWindow()->isVisible());
}

TEST_F(AppDelegateTest, ReopeningWithAWindowShowingBringsItForwardAndOpensNothingMore)
{
    AppDelegate &app = launch();
    ASSERT_TRUE(app.onboardingWindow()->isVisible());
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another window"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    app.handleReopen();
    EXPECT_TRUE(QTest::qWaitForWindowActive(app.onboardingWindow()));
    EXPECT_EQ(app.managerWindow(), nullptr);
}

TEST_F(AppDelegateTest, TheTrayIconsWindowIsNoWindowToReopen)
{
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch({QStringLiteral("ortix"), loginFlag()});
    // What Qt shows in a panel that embeds tray icons: a frameless window the window manager
    // leaves alone.
    QWidget trayHost(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    trayHost.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&trayHost));
    EXPECT_TRUE(ApplicationActivation::openWindows().isEmpty());

    app.handleReopen();
    QCoreApplication::processEvents();
    ASSERT_NE(app.managerWindow(), nullptr);
    EXPECT_TRUE(app.managerWindow()->isVisible());
}

TEST_F(AppDelegateTest, ReadingTheLibraryAsideShowsTheTrayIconFirstAndTheRestOnceLoaded)
{
    finishOnboardingBeforeLaunch();
    const StoreData data = oneSnippetLibrary();
    writeLibraryFile(data.encode());
    AppDelegate &app = makeReadingAside({QStringLiteral("ortix"), loginFlag()});
    app.applicationDidFinishLaunching();

    // Until the event loop brings the library, nothing that reads it exists: no store, no engine
    // to match keys, no tray menu, no hot keys; a reopen waits for it.
    EXPECT_EQ(steps, firstRunSteps.mid(0, 4));
    EXPECT_FALSE(waitForLogLine(QStringLiteral("tray icon shown")).isEmpty());
    EXPECT_EQ(app.engine(), nullptr);
    EXPECT_EQ(app.tray(), nullptr);
    EXPECT_EQ(app.shortcuts(), nullptr);
    app.handleReopen();
    EXPECT_EQ(app.managerWindow(), nullptr);

    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.contains(Step::backupSchedule); }, 5000));
    EXPECT_EQ(steps, firstRunSteps);
    EXPECT_EQ(app.store().groups(), data.groups);
    const QString trigger = app.store().trigger(data.groups[0].snippets[0], data.groups[0]);
    EXPECT_TRUE(trigger.endsWith(QStringLiteral("sig")));
    EXPECT_TRUE(app.store().matcher().match(trigger).has_value());
    EXPECT_TRUE(app.engine()->isRunning());
    // The icon shown at the start is the tray's: registered once, with the menu now.
    ASSERT_NE(app.tray()->trayIcon(), nullptr);
    EXPECT_EQ(app.tray()->trayIcon()->contextMenu(), app.tray()->menu());
    Log::write(QStringLiteral("launch done"));
    EXPECT_EQ(waitForLogLine(QStringLiteral("launch done")).count(QStringLiteral("tray icon shown")), 1);
    // The reopen asked for during the read is answered now.
    QCoreApplication::processEvents();
    ASSERT_NE(app.managerWindow(), nullptr);
    EXPECT_TRUE(app.managerWindow()->isVisible());
}

TEST_F(AppDelegateTest, AnUnreadableLibraryReadAsideIsReportedAndKeptAsItWas)
{
    finishOnboardingBeforeLaunch();
    const QByteArray broken = "{\"groups\": [";
    writeLibraryFile(broken);
    AppDelegate &app = makeReadingAside({QStringLiteral("ortix"), loginFlag()});
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.contains(Step::backupSchedule); }, 5000));

    ASSERT_TRUE(app.store().loadFailure().has_value());
    EXPECT_TRUE(app.store().loadFailure()->message.contains(QStringLiteral("is not a valid library")));
    ASSERT_TRUE(app.store().loadFailure()->backupURL.has_value());
    EXPECT_TRUE(QFile::exists(*app.store().loadFailure()->backupURL));
    app.applicationWillTerminate();
    EXPECT_EQ(libraryFileBytes(), broken);
}

TEST_F(AppDelegateTest, QuittingWhileTheLibraryIsReadAsideWritesNothing)
{
    finishOnboardingBeforeLaunch();
    const QByteArray bytes = oneSnippetLibrary().encode();
    writeLibraryFile(bytes);
    makeReadingAside({QStringLiteral("ortix"), loginFlag()}).applicationDidFinishLaunching();
    // Quit and the end of the session come before the library is in.
    delegate->applicationWillTerminate();
    delegate.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(libraryFileBytes(), bytes);
    EXPECT_FALSE(steps.contains(Step::engine));
}

TEST_F(AppDelegateTest, AnOrdinaryLaunchOpensTheManagerWindowWithTheMainMenu)
{
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch();
    QMainWindow *window = app.managerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app.onboardingWindow(), nullptr);
    EXPECT_EQ(window->windowTitle(), app.loc().localized(QStringLiteral("window.main")));
    EXPECT_EQ(window->objectName(), QStringLiteral("ortixapp.mainToolbar"));
    // 1100 x 700 where the screen holds it with a title bar, what the screen leaves free where not.
    EXPECT_EQ(window->size(), WindowFit::fitted(QSize(1100, 700), window->minimumSizeHint(),
                                                window->screen()->availableGeometry(), WindowFit::decoration(window)));
    EXPECT_GE(window->centralWidget()->minimumSizeHint().width(), 900);
    EXPECT_GE(window->centralWidget()->minimumSizeHint().height(), 560);
    EXPECT_EQ(window->menuBar(), app.mainMenu());
    EXPECT_EQ(menuTitles(window->menuBar()),
              QStringList({app.loc().localized(QStringLiteral("menu.file")),
                           app.loc().localized(QStringLiteral("menu.edit")),
                           app.loc().localized(QStringLiteral("menu.window")),
                           app.loc().localized(QStringLiteral("menu.help"))}));
    EXPECT_FALSE(waitForLogLine(QStringLiteral("manager window: made")).isEmpty());
}

// At its smallest the manager window holds the menu bar and the library page below it whole: the
// three panes at their minimum widths, the editor's fields and switches, the footers; no scroll
// bar appears sideways.
TEST_F(AppDelegateTest, TheManagerWindowAtItsSmallestCutsNothing)
{
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch();
    const SnippetGroup group = Fixtures::group({Fixtures::snippet(QStringLiteral("sig"))});
    app.store().setGroups({group});
    QMainWindow *window = app.managerWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *tab = window->findChild<SnippetsTab *>();
    ASSERT_NE(tab, nullptr);
    tab->selectGroup(group.id);
    tab->selectSnippet(group.snippets.first().id);
    window->resize(1, 1);
    QApplication::processEvents();
    ASSERT_EQ(window->size(), window->minimumSize());

    const QRect inside = window->rect();
    const auto shownWhole = [window, &inside](const QWidget *widget) {
        return inside.contains(QRect(widget->mapTo(window, QPoint()), widget->size()));
    };
    EXPECT_GE(window->centralWidget()->height(), 560);
    const QList<int> panes = tab->splitter()->sizes();
    ASSERT_EQ(panes.size(), 3);
    EXPECT_GE(panes[0], SnippetsTab::sidebarMinimum);
    EXPECT_GE(panes[1], SnippetsTab::listMinimum);
    EXPECT_GE(panes[2], SnippetsTab::editorMinimum);
    for (const char *name : {"sidebarFooter", "listFooter"}) {
        const QWidget *footer = window->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(footer, nullptr) << name;
        EXPECT_TRUE(shownWhole(footer)) << name;
    }
    // The editor scrolls up and down only: what it holds fits its width.
    SnippetEditor *editor = tab->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_LE(editor->widget()->width(), editor->viewport()->width());
    for (const QWidget *control : {static_cast<const QWidget *>(editor->labelField()),
                                   static_cast<const QWidget *>(editor->enabledToggle())}) {
        const QRect shown(control->mapTo(editor->viewport(), QPoint()), control->size());
        EXPECT_LE(shown.right(), editor->viewport()->rect().right()) << control->objectName().toStdString();
    }
    for (const QScrollBar *bar : window->findChildren<QScrollBar *>()) {
        if (bar->orientation() == Qt::Horizontal) {
            EXPECT_FALSE(bar->isVisible()) << bar->parentWidget()->objectName().toStdString();
        }
    }
}

TEST_F(AppDelegateTest, TheMainMenuIsRebuiltInTheNewLanguage)
{
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch();
    QPointer<QMenuBar> english = app.managerWindow()->menuBar();
    app.loc().setLanguage(AppLanguage::de);
    QMenuBar *german = app.managerWindow()->menuBar();
    EXPECT_NE(german, english.data());
    EXPECT_EQ(german, app.mainMenu());
    const QStringList titles = menuTitles(german);
    EXPECT_EQ(titles.at(0), app.loc().localized(QStringLiteral("menu.file")));
    EXPECT_NE(titles.at(0), QStringLiteral("File"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(english.isNull());
}

TEST_F(AppDelegateTest, MenuCommandsOpenTheManagerWindowBeforePostingTheirNotifications)
{
    QStringList posted;
    Notifications &center = Notifications::defaultCenter();
    QList<QMetaObject::Connection> connections = {
        QObject::connect(&center, &Notifications::showLibraryRequested, [&] { posted.append(QStringLiteral("showLibrary")); }),
        QObject::connect(&center, &Notifications::newSnippetRequested, [&] { posted.append(QStringLiteral("newSnippet")); }),
        QObject::connect(&center, &Notifications::focusSearchRequested, [&] { posted.append(QStringLiteral("focusSearch")); }),
        QObject::connect(&center, &Notifications::openSettingsRequested, [&] { posted.append(QStringLiteral("openSettings")); }),
    };
    connections.append(QObject::connect(&center, &Notifications::showLibraryRequested, [&] {
        posted.append(delegate->managerWindow() ? QStringLiteral("(window)") : QStringLiteral("(no window)"));
    }));

    // Settings reach the delegate from the menu even while no window is open (a login launch).
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch({QStringLiteral("ortix"), loginFlag()});
    ASSERT_EQ(app.managerWindow(), nullptr);
    for (QAction *menu : app.mainMenu()->actions()) {
        for (QAction *item : menu->menu()->actions()) {
            if (item->data().toInt() == int(MainMenu::Command::openSettings))
                item->trigger();
        }
    }
    EXPECT_NE(app.managerWindow(), nullptr);
    EXPECT_EQ(posted, QStringList({QStringLiteral("openSettings")}));

    posted.clear();
    app.newSnippet();
    app.focusSearch();
    EXPECT_EQ(posted, QStringList({"showLibrary", "(window)", "newSnippet", "showLibrary", "(window)", "focusSearch"}));
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
}

TEST_F(AppDelegateTest, ClosingTheManagerWithKeepRunningOnLeavesTheProgramRunning)
{
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch();
    QMainWindow *window = app.managerWindow();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(waitForLogLine(QStringLiteral("window closed: still running in the background, menu bar only")).isEmpty());
    EXPECT_TRUE(UserDefaults().stringValue(QStringLiteral("OrtixMainWindow")).has_value());

    app.showManager();
    QCoreApplication::processEvents();
    EXPECT_EQ(app.managerWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AppDelegateTest, ClosingTheManagerWithKeepRunningOffQuitsAndSavesPendingEdits)
{
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch();
    app.appearance().setKeepRunningWhenClosed(false);
    app.store().addGroup(QStringLiteral("Saved on the way out"));

    QTimer::singleShot(0, app.managerWindow(), &QWidget::close);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_FALSE(waitForLogLine(QStringLiteral("window closed: quitting (keep running is off)")).isEmpty());
    QFile file(app.store().activeLocationURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Saved on the way out"));
}

TEST_F(AppDelegateTest, ClosingOnboardingOnlyHidesItAndFinishingOpensTheManager)
{
    AppDelegate &app = launch();
    QWidget *onboarding = app.onboardingWindow();
    onboarding->close();
    EXPECT_FALSE(onboarding->isVisible());
    EXPECT_EQ(app.onboardingWindow(), onboarding);
    EXPECT_EQ(app.managerWindow(), nullptr);
    EXPECT_FALSE(app.store().didFinishOnboarding());

    app.showOnboarding();
    QCoreApplication::processEvents();
    EXPECT_TRUE(onboarding->isVisible());
    app.finishOnboarding();
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.store().didFinishOnboarding());
    EXPECT_FALSE(onboarding->isVisible());
    ASSERT_NE(app.managerWindow(), nullptr);
    EXPECT_TRUE(app.managerWindow()->isVisible());
}

TEST_F(AppDelegateTest, OnboardingGivesAFreshLibraryTheKeyboardsPrefix)
{
    backend.keyboardLayout().setLayoutID(QStringLiteral("de"));
    backend.keyboardLayout().setTypedText(42, KeyStroke::Modifiers(), QStringLiteral("#"));
    AppDelegate &app = launch();
    EXPECT_EQ(app.store().settings().prefix, QStringLiteral("#"));
}

TEST_F(AppDelegateTest, LaunchingMakesTodaysBackupAndChecksHourly)
{
    finishOnboardingBeforeLaunch();
    AppDelegate &app = launch();
    ASSERT_NE(app.backupTimer(), nullptr);
    EXPECT_TRUE(app.backupTimer()->isActive());
    EXPECT_EQ(app.backupTimer()->interval(), 3600 * 1000);
    const QString today = Store::backupFileName(QDateTime::currentDateTime());
    // Written off the main thread, so it arrives shortly after the launch.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(QDir(SyncFolderLibrary::backupFolder(app.store())).filePath(today)); }, 5000));
}

TEST_F(AppDelegateTest, CopyingRendersTheSnippetAsPlainText)
{
    AppDelegate &app = make();
    Snippet signature = Fixtures::snippet(QStringLiteral("sig"), {}, {}, QStringLiteral("Regards"));
    app.store().setGroups({Fixtures::group({signature})});
    const Snippet snippet = Fixtures::snippet(
        QStringLiteral("x"), {}, {},
        QStringLiteral("Hi %snippet:sig%, %filltext:name=n:default=Ann% %snippet:zz%%key:tab%[%clipboard] 👍🏽%|"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    const QString expected = QStringLiteral("Hi Regards, Ann %snippet:zz%[before] 👍🏽");
    EXPECT_EQ(app.renderedText(snippet), expected);
    app.copyToClipboard(snippet);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_FALSE(waitForLogLine(QStringLiteral("copied snippet to the clipboard (%1 chars)").arg(Text::length(expected)))
                     .isEmpty());
}

TEST_F(AppDelegateTest, OlderPreferencesAreCopiedBeforeTheSharedObjectsReadThem)
{
    QFile older(UserDefaults::defaultFolder() + QStringLiteral("/ortixlegacy.Ortix.json"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write(R"({"Ortix.device.theme": "dark"})");
    older.close();

    AppDelegate &app = make();
    EXPECT_EQ(app.appearance().theme(), ThemeChoice::dark);
    EXPECT_EQ(UserDefaults().stringValue(QStringLiteral("Ortix.preferencesMigratedFrom")), QStringLiteral("ortixlegacy.Ortix"));
    EXPECT_FALSE(waitForLogLine(QStringLiteral("preferences copied from ortixlegacy.Ortix")).isEmpty());
    older.remove();
}

TEST_F(AppDelegateTest, SnapshotModeStartsNothingOnTheDesktopAndHandsOverToTheRun)
{
    QTemporaryDir shots;
    qputenv("ORTIX_SNAPSHOT_DIR", shots.path().toLocal8Bit());
    AppDelegate &app = launch();
    EXPECT_EQ(steps, (QList<Step>{Step::loginItemVerdict, Step::launchLine, Step::mainMenu, Step::theme, Step::engine,
                                  Step::statusItem, Step::languageObserver, Step::snapshot}));
    EXPECT_FALSE(app.engine()->isRunning());
    EXPECT_TRUE(backend.hotKeys().registrationAttempts().isEmpty());
    EXPECT_EQ(app.shortcuts(), nullptr);
    EXPECT_EQ(app.services(), nullptr);
    EXPECT_EQ(app.engineStartTimer(), nullptr);
    EXPECT_EQ(app.onboardingWindow(), nullptr);
    EXPECT_EQ(app.managerWindow(), nullptr);
    EXPECT_TRUE(app.keyboardAccess().isGranted());
    // The run has seeded the throw-away library with the sample.
    EXPECT_EQ(app.store().groups().size(), 3);
    const QString libraryFolder = QFileInfo(app.store().activeLocationURL()).absolutePath();
    delegate.reset();
    QDir(libraryFolder).removeRecursively();
}

TEST_F(AppDelegateTest, SnapshotModeWorksOnAThrowAwayLibraryAndItsOwnDefaults)
{
    QFile older(UserDefaults::defaultFolder() + QStringLiteral("/ortixlegacy.Ortix.json"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write(R"({"Ortix.device.palette": "brick"})");
    older.close();
    QTemporaryDir shots;
    qputenv("ORTIX_SNAPSHOT_DIR", shots.path().toLocal8Bit());

    AppDelegate &app = make();
    const QFileInfo libraryFile(app.store().activeLocationURL());
    EXPECT_EQ(libraryFile.fileName(), QStringLiteral("store.json"));
    EXPECT_TRUE(libraryFile.absolutePath().startsWith(QDir::tempPath() + QStringLiteral("/ortix-snapshot-")));
    EXPECT_TRUE(app.store().groups().isEmpty());

    app.loc().setLanguage(AppLanguage::fr);
    app.appearance().setTheme(ThemeChoice::dark);
    UserDefaults standard;
    EXPECT_FALSE(standard.contains(LocalizationManager::languageDefaultsKey));
    EXPECT_FALSE(standard.contains(AppearanceSettings::themeKey));
    EXPECT_FALSE(standard.contains(QStringLiteral("Ortix.preferencesMigratedFrom")));
    EXPECT_FALSE(standard.contains(QStringLiteral("Ortix.device.palette")));
    EXPECT_EQ(UserDefaults(QStringLiteral("ortix.snapshot")).stringValue(AppearanceSettings::themeKey), QStringLiteral("dark"));

    delegate.reset();
    QDir(libraryFile.absolutePath()).removeRecursively();
    older.remove();
}

} // namespace

#include "AppDelegateTests.moc"
