#include "AppDelegate.h"

#include "ICloudLibrary.h"
#include "LocalizationManager.h"
#include "LogFileReader.h"
#include "Notifications.h"
#include "Platform/FakeBackend.h"
#include "SnippetFixtures.h"
#include "Store.h"
#include "Text.h"
#include "UI/AppearanceSettings.h"
#include "UI/MainWindowState.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Step = AppDelegate::LaunchStep;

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
        titles.append(menu->text());
    return titles;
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
        qunsetenv("ORTIX_STORE_DIR");
        qunsetenv("ORTIX_SNAPSHOT_DIR");
        clearDefaults();
    }

    AppDelegate &make(const QStringList &arguments = {QStringLiteral("ortix")})
    {
        delegate = std::make_unique<AppDelegate>(backend, arguments);
        QObject::connect(delegate.get(), &AppDelegate::launchStepDone,
                         [this](AppDelegate::LaunchStep step) { steps.append(step); });
        return *delegate;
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
        EXPECT_EQ(steps, QList<Step>({Step::loginItemVerdict, Step::launchLine, Step::mainMenu, Step::theme,
                                      Step::languageObserver, Step::firstWindow, Step::backupSchedule}));
        EXPECT_EQ(app.wasLaunchedAsLoginItem(), loginLaunch);
        ASSERT_NE(app.onboardingWindow(), nullptr);
        EXPECT_TRUE(app.onboardingWindow()->isVisible());
        EXPECT_EQ(app.managerWindow(), nullptr);
        EXPECT_EQ(app.onboardingWindow()->windowTitle(), app.loc().localized(QStringLiteral("onboarding.welcome.title")));
        EXPECT_EQ(app.onboardingWindow()->objectName(), QStringLiteral("ortixapp.onboardingToolbar"));
        EXPECT_EQ(app.onboardingWindow()->size(), QSize(640, 612));
        ASSERT_NE(app.mainMenu(), nullptr);
        EXPECT_EQ(menuTitles(app.mainMenu()).first(), QStringLiteral("Ortix"));
        delegate.reset();
    }
    const QString log = waitForLogLine(QStringLiteral("onboarding window: the onboarding is not built yet"));
    EXPECT_TRUE(log.contains(QStringLiteral("] launched from ") + QCoreApplication::applicationFilePath()
                             + QStringLiteral(" \u2014 accessibility trusted: true\n")));
}

TEST_F(AppDelegateTest, TheLaunchLineSaysWhenKeysCannotBeWatched)
{
    backend.inputAccess().setAvailability(Platform::InputAccessService::Availability::waylandSession);
    launch();
    EXPECT_TRUE(waitForLogLine(QStringLiteral(" \u2014 accessibility trusted: false")).contains(u'\u2014'));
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

TEST_F(AppDelegateTest, ReopeningWithAWindowShowingOpensNothingMore)
{
    AppDelegate &app = launch();
    ASSERT_TRUE(app.onboardingWindow()->isVisible());
    app.handleReopen();
    QCoreApplication::processEvents();
    EXPECT_EQ(app.managerWindow(), nullptr);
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
    EXPECT_EQ(window->size(), QSize(1100, 700));
    EXPECT_EQ(window->minimumSize(), QSize(900, 560));
    EXPECT_EQ(window->menuBar(), app.mainMenu());
    EXPECT_EQ(menuTitles(window->menuBar()),
              QStringList({QStringLiteral("Ortix"), app.loc().localized(QStringLiteral("menu.file")),
                           app.loc().localized(QStringLiteral("menu.edit")),
                           app.loc().localized(QStringLiteral("menu.window"))}));
    EXPECT_FALSE(waitForLogLine(QStringLiteral("manager window: the library manager is not built yet")).isEmpty());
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
    EXPECT_EQ(titles.at(0), QStringLiteral("Ortix"));
    EXPECT_EQ(titles.at(1), app.loc().localized(QStringLiteral("menu.file")));
    EXPECT_NE(titles.at(1), QStringLiteral("File"));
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
    EXPECT_TRUE(QFile::exists(QDir(ICloudLibrary::backupFolder(app.store())).filePath(today)));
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
