#include "Onboarding/OnboardingDemoView.h"
#include "Onboarding/OnboardingLibrarySetup.h"
#include "Onboarding/OnboardingStepDots.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindow.h"

#include "ButtonLook.h"
#include "LibraryFixture.h"
#include "Store/SyncFolderLibrary.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Typography.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class OnboardingViewTest : public LibraryFixture
{
protected:
    OnboardingViewTest()
        : appearance(defaults())
    {
    }

    ~OnboardingViewTest() override
    {
        window.reset();
        for (const QString &client : SyncFolderLibrary::syncClientFolders())
            QDir(client).removeRecursively();
    }

    OnboardingView &open(int step = 0, std::optional<double> frozenAt = std::nullopt)
    {
        OnboardingView::Services services;
        services.isAccessGranted = [this] { return granted; };
        services.requestAccess = [this] { ++requests; };
        services.resetAndRetry = [this] { ++resets; };
        services.startEngine = [this] { ++engineStarts; };
        window = OnboardingWindow::make(store, loc, appearance, step, frozenAt, [this] { ++finishes; }, services);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *OnboardingWindow::view(window.get());
    }

    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisibleTo(window.get()))
                return widget;
        }
        return nullptr;
    }

    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }

    void click(const QString &name)
    {
        QPushButton *target = button(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    void pressReturn()
    {
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QStringList setupButtons() const
    {
        QStringList names;
        QWidget *column = find(QStringLiteral("setupButtons"));
        if (!column)
            return names;
        for (QPushButton *b : column->findChildren<QPushButton *>())
            names.append(b->objectName());
        return names;
    }

    QString summary() const
    {
        QLabel *label = find<QLabel>(QStringLiteral("setupSummary"));
        return label ? label->text() : QString();
    }

    // A library waiting in the sync client's folder, as another machine left it.
    QString librarySyncedElsewhere(const QList<SnippetGroup> &groups)
    {
        QDir().mkpath(SyncFolderLibrary::syncFolder());
        Store other(SyncFolderLibrary::libraryFile(), UserDefaults(QStringLiteral("ortix.other"), folder.path()));
        other.setGroups(groups);
        EXPECT_TRUE(other.saveNow().didSave());
        return SyncFolderLibrary::libraryFile();
    }

    AppearanceSettings appearance;
    std::unique_ptr<QWidget> window;
    bool granted = false;
    int requests = 0;
    int resets = 0;
    int engineStarts = 0;
    int finishes = 0;
};

TEST_F(OnboardingViewTest, TheFooterLeadsThroughTheStepsAndStartFinishes)
{
    OnboardingView &view = open();
    auto *dots = window->findChild<OnboardingStepDots *>();
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(window->size(), QSize(640, 612));
    EXPECT_EQ(button(QStringLiteral("back")), nullptr);
    ASSERT_NE(button(QStringLiteral("continue")), nullptr);
    EXPECT_EQ(button(QStringLiteral("continue"))->text(), QStringLiteral("Continue"));
    EXPECT_EQ(dots->current(), 0);
    EXPECT_NE(find(QStringLiteral("welcomeStep")), nullptr);

    pressReturn();
    EXPECT_EQ(view.step(), 1);
    EXPECT_NE(find(QStringLiteral("permissionStep")), nullptr);
    EXPECT_NE(button(QStringLiteral("back")), nullptr);
    click(QStringLiteral("continue"));
    EXPECT_NE(find(QStringLiteral("libraryStep")), nullptr);
    click(QStringLiteral("back"));
    EXPECT_EQ(view.step(), 1);
    click(QStringLiteral("continue"));
    EXPECT_EQ(engineStarts, 0);
    click(QStringLiteral("continue"));

    EXPECT_EQ(view.step(), 3);
    EXPECT_NE(find(QStringLiteral("demoStep")), nullptr);
    EXPECT_EQ(dots->current(), 3);
    EXPECT_EQ(button(QStringLiteral("continue")), nullptr);
    ASSERT_NE(button(QStringLiteral("start")), nullptr);
    EXPECT_EQ(button(QStringLiteral("start"))->text(), QStringLiteral("Start"));
    // The demonstration asks for the engine each time it comes on screen, and plays.
    EXPECT_EQ(engineStarts, 1);
    ASSERT_NE(view.demo(), nullptr);
    EXPECT_NE(view.demo()->refreshTimer(), nullptr);

    EXPECT_EQ(finishes, 0);
    pressReturn();
    EXPECT_EQ(finishes, 1);
    click(QStringLiteral("start"));
    EXPECT_EQ(finishes, 2);
    EXPECT_EQ(view.step(), 3);
}

TEST_F(OnboardingViewTest, AnyOtherInitialStepShowsTheFrozenDemonstration)
{
    OnboardingView &view = open(7, 10.6);
    EXPECT_NE(find(QStringLiteral("demoStep")), nullptr);
    ASSERT_NE(view.demo(), nullptr);
    EXPECT_EQ(view.demo()->frozenAt(), 10.6);
    EXPECT_EQ(view.demo()->refreshTimer(), nullptr);
    EXPECT_NE(button(QStringLiteral("start")), nullptr);
}

TEST_F(OnboardingViewTest, WelcomeTextsCarryTheTriggerPrefix)
{
    AppSettings settings = store.settings();
    settings.prefix = QStringLiteral(";");
    store.setSettings(settings);
    open();
    const QString body = find<QLabel>(QStringLiteral("body"))->text();
    EXPECT_EQ(body.count(u';'), 1) << body.toStdString();
    const QString first = window->findChildren<QLabel *>(QStringLiteral("point")).value(0)->text();
    EXPECT_EQ(first.count(u';'), 3) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral(";sig")));
}

TEST_F(OnboardingViewTest, ThePermissionStepFollowsTheKeyboardTestOnEveryTick)
{
    OnboardingView &view = open(1);
    EXPECT_EQ(view.permissionTimer().interval(), 1500);
    EXPECT_TRUE(view.permissionTimer().isActive());
    EXPECT_EQ(find(QStringLiteral("permissionSymbol"))->property("symbol").toString(), QStringLiteral("hand.raised.square"));
    click(QStringLiteral("grant"));
    click(QStringLiteral("clearRetry"));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(resets, 1);

    granted = true;
    view.refreshAccess();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.keyboardAccessGranted());
    EXPECT_EQ(find(QStringLiteral("permissionSymbol"))->property("symbol").toString(), QStringLiteral("checkmark.shield.fill"));
    EXPECT_NE(find(QStringLiteral("granted")), nullptr);
    EXPECT_EQ(button(QStringLiteral("grant")), nullptr);
    // Nothing holds the user back either way.
    EXPECT_TRUE(button(QStringLiteral("continue"))->isEnabled());

    granted = false;
    QTest::qWait(1700);
    EXPECT_FALSE(view.keyboardAccessGranted());
    EXPECT_NE(button(QStringLiteral("grant")), nullptr);
}

TEST_F(OnboardingViewTest, ExamplesAreAddedOnceAndSaved)
{
    open(2);
    EXPECT_EQ(setupButtons(), (QStringList{QStringLiteral("examples"), QStringLiteral("empty")}));
    click(QStringLiteral("examples"));
    EXPECT_EQ(summary(), QStringLiteral("Example snippets added: 4."));
    ASSERT_EQ(store.groups().size(), 1);
    EXPECT_EQ(store.groups().first().name, loc.localized(QStringLiteral("starter.group")));
    EXPECT_EQ(store.groups().first().snippets.size(), 4);
    EXPECT_FALSE(button(QStringLiteral("examples"))->isEnabled());
    QFile file(store.activeLocationURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Examples"));

    // A starter group named in another language does not count.
    QList<SnippetGroup> groups = store.groups();
    groups.first().name = QStringLiteral("Esempi");
    store.setGroups(groups);
    QCoreApplication::processEvents();
    EXPECT_TRUE(button(QStringLiteral("examples"))->isEnabled());
}

TEST_F(OnboardingViewTest, StartingEmptyMakesOneGroupOnlyWhenThereIsNone)
{
    open(2);
    click(QStringLiteral("empty"));
    ASSERT_EQ(store.groups().size(), 1);
    EXPECT_EQ(store.groups().first().name, loc.localized(QStringLiteral("snippets.group.newDefaultName")));
    EXPECT_EQ(summary(), loc.localized(QStringLiteral("onboarding.library.emptyDone")));
    click(QStringLiteral("empty"));
    EXPECT_EQ(store.groups().size(), 1);
    EXPECT_EQ(summary(), loc.localized(QStringLiteral("onboarding.library.emptyDone")));
}

// A setup button pressed from the keyboard keeps the keyboard when the step is drawn again, or
// hands it to Continue when it can no longer be used: a second Space never goes back a step.
TEST_F(OnboardingViewTest, TheKeyboardStaysOnTheSetupButtonItUsed)
{
    const struct {
        const char *pressed;
        const char *focusedAfter;
    } cases[] = {{"empty", "empty"}, {"examples", "continue"}, {"joinSyncFolder", "continue"}};
    for (const auto &c : cases) {
        const QString pressed = QString::fromLatin1(c.pressed);
        store.setGroups({});
        if (pressed == QStringLiteral("joinSyncFolder"))
            librarySyncedElsewhere({named(QStringLiteral("From the laptop"), {modified(QStringLiteral("sig"), 1)})});
        OnboardingView &view = open(2);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_NE(button(pressed), nullptr) << c.pressed;
        button(pressed)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr) << c.pressed;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focusedAfter)) << c.pressed;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_GE(view.step(), 2) << c.pressed;
        window.reset();
        for (const QString &client : SyncFolderLibrary::syncClientFolders())
            QDir(client).removeRecursively();
    }
}

// The onboarding's buttons tell which one Return presses as every other window's do: the one
// with the keyboard carries the ring, and Continue looks like the default only while no other
// button has the keyboard. Light and dark.
TEST_F(OnboardingViewTest, TheButtonReturnPressesIsTheOneDrawnSo)
{
    const struct {
        const char *focus; // empty: no button has the keyboard
        ButtonLook examples;
        ButtonLook back;
        ButtonLook next;
    } steps[] = {
        {"", ButtonLook::plain, ButtonLook::plain, ButtonLook::defaultOutline},
        {"examples", ButtonLook::focusRing, ButtonLook::plain, ButtonLook::plain},
        {"back", ButtonLook::plain, ButtonLook::focusRing, ButtonLook::plain},
        {"continue", ButtonLook::plain, ButtonLook::plain, ButtonLook::focusRing},
    };
    struct FollowTheDesktopAfterwards
    {
        ~FollowTheDesktopAfterwards() { ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::none); }
    } followTheDesktop;
    store.setGroups({});
    for (const auto look : {ApplicationAppearance::Forced::light, ApplicationAppearance::Forced::dark}) {
        ApplicationAppearance::instance()->setForced(look);
        open(2);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const char *lookName = look == ApplicationAppearance::Forced::dark ? "dark" : "light";
        for (const auto &step : steps) {
            if (*step.focus) {
                button(QString::fromLatin1(step.focus))->setFocus(Qt::TabFocusReason);
            } else if (QWidget *focused = QApplication::focusWidget()) {
                focused->clearFocus();
            }
            QCoreApplication::processEvents();
            const auto expect = [&](const char *name, ButtonLook expected) {
                QPushButton *target = button(QString::fromLatin1(name));
                ASSERT_NE(target, nullptr) << name;
                EXPECT_EQ(::name(lookOf(target)), std::string(::name(expected)))
                    << name << " with the keyboard on " << (*step.focus ? step.focus : "no button") << ", " << lookName;
            };
            expect("examples", step.examples);
            expect("back", step.back);
            expect("continue", step.next);
        }
    }
}

// Return presses the button the focus ring is on, as Space does, and a new step puts the ring on
// Continue, the button Return then presses. Keys go through the window, as the user's do.
TEST_F(OnboardingViewTest, ReturnPressesTheFocusedButtonAndEachStepStartsOnContinue)
{
    store.setGroups({});
    OnboardingView &view = open(1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto key = [this](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), pressed, modifiers);
        QCoreApplication::processEvents();
    };
    const auto focused = [] {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QString();
    };
    const auto tabTo = [&](const QString &name, Qt::KeyboardModifiers modifiers) {
        for (int step = 0; step < 8 && focused() != name; ++step)
            key(Qt::Key_Tab, modifiers);
        return focused() == name;
    };
    EXPECT_EQ(focused(), QStringLiteral("continue"));
    key(Qt::Key_Return);
    ASSERT_EQ(view.step(), 2);
    EXPECT_EQ(focused(), QStringLiteral("continue")) << "the ring must not sit on Back while Return goes on";

    ASSERT_TRUE(tabTo(QStringLiteral("examples"), Qt::NoModifier));
    key(Qt::Key_Return);
    EXPECT_EQ(view.step(), 2) << "Return on Add Examples went on instead";
    EXPECT_TRUE(OnboardingLibrarySetup::hasStarterGroup(store, loc));
    // Add Examples cannot be used twice: the keyboard is handed to Continue.
    EXPECT_EQ(focused(), QStringLiteral("continue"));

    ASSERT_TRUE(tabTo(QStringLiteral("back"), Qt::ShiftModifier));
    key(Qt::Key_Return);
    EXPECT_EQ(view.step(), 1);
    EXPECT_EQ(focused(), QStringLiteral("continue"));
    EXPECT_EQ(finishes, 0);
}

TEST_F(OnboardingViewTest, JoiningTheSyncedLibraryIsOfferedOnlyWhileOneWaits)
{
    // A sync client's folder without a library: nothing to join.
    QDir().mkpath(SyncFolderLibrary::syncFolder());
    open(2);
    EXPECT_EQ(setupButtons().value(0), QStringLiteral("examples"));
    window.reset();

    librarySyncedElsewhere({named(QStringLiteral("From the laptop"), {modified(QStringLiteral("sig"), 1)})});
    open(2);
    EXPECT_EQ(setupButtons().value(0), QStringLiteral("joinSyncFolder"));
    click(QStringLiteral("joinSyncFolder"));
    EXPECT_EQ(summary(), loc.localized(QStringLiteral("settings.icloud.syncOn")));
    EXPECT_TRUE(SyncFolderLibrary::isSyncing(store));
    ASSERT_EQ(store.groups().size(), 1);
    EXPECT_EQ(store.groups().first().name, QStringLiteral("From the laptop"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(setupButtons().contains(QStringLiteral("joinSyncFolder")));
}

} // namespace

namespace {

// Every step in a light and a dark palette and in the long languages, written to the gallery for
// people to look at; each must be drawn, not blank.
TEST_F(OnboardingViewTest, GalleryOfEveryStep)
{
    Typography::installApplicationFont();
    QDir().mkpath(QStringLiteral(ORTIX_GALLERY_DIR));
    const struct {
        AppLanguage language;
        PaletteID palette;
        ApplicationAppearance::Forced look;
    } looks[] = {{AppLanguage::en, PaletteID::calamaio, ApplicationAppearance::Forced::light},
                 {AppLanguage::de, PaletteID::brick, ApplicationAppearance::Forced::dark},
                 {AppLanguage::ru, PaletteID::petalo, ApplicationAppearance::Forced::light}};
    for (const auto &look : looks) {
        loc.setLanguage(look.language);
        appearance.setPalette(look.palette);
        ApplicationAppearance::instance()->setForced(look.look);
        for (int step = 0; step < 4; ++step) {
            granted = step == 1 && look.language == AppLanguage::de;
            open(step, 10.6);
            const QImage image = window->grab().toImage();
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); y += 4)
                for (int x = 0; x < image.width(); x += 4)
                    colours.insert(image.pixel(x, y));
            EXPECT_GT(colours.size(), 20) << step;
            image.save(QStringLiteral(ORTIX_GALLERY_DIR "/onboarding-step%1-%2-%3.png")
                           .arg(step)
                           .arg(look.language.rawValue(), PaletteIDs::rawValue(look.palette)));
            window.reset();
        }
    }
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
}

} // namespace
