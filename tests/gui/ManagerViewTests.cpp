#include "LibraryPageFixture.h"

#include "Desktop/Notifications.h"
#include "Library/BarButton.h"
#include "Library/ManagerView.h"
#include "Library/SnippetListPane.h"
#include "UI/ThemeChoice.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ManagerViewTest : public LibraryPageFixture
{
protected:
    std::unique_ptr<ManagerView> makeView()
    {
        auto view = std::make_unique<ManagerView>(store, loc, appearance, windowState, monitor);
        view->resize(1000, 640);
        view->show();
        return view;
    }

    static BarButton *button(ManagerView &view, const char *name)
    {
        return view.findChild<BarButton *>(QString::fromLatin1(name));
    }
};

TEST_F(ManagerViewTest, BannersShowAboveTheDividerInOrder)
{
    access.setAvailability(Platform::InputAccessService::Availability::missingExtension);
    monitor.refresh();
    AppSettings paused = store.settings();
    paused.expansionEnabled = false;
    store.setSettings(paused);
    auto view = makeView();
    QWidget *permission = view->findChild<QWidget *>(QStringLiteral("permissionBanner"));
    QWidget *pause = view->findChild<QWidget *>(QStringLiteral("pauseBanner"));
    ASSERT_TRUE(permission && pause);
    EXPECT_TRUE(permission->isVisible());
    EXPECT_TRUE(pause->isVisible());
    EXPECT_LT(permission->y(), pause->y());
    EXPECT_LT(pause->y(), view->page()->y());

    // The banner's button resumes expansion and changes no other setting.
    AppSettings expected = store.settings();
    expected.expansionEnabled = true;
    view->findChild<QPushButton *>(QStringLiteral("resumeButton"))->click();
    EXPECT_EQ(store.settings(), expected);
    EXPECT_FALSE(pause->isVisible());

    access.setAvailability(Platform::InputAccessService::Availability::available);
    monitor.refresh();
    EXPECT_FALSE(permission->isVisible());
}

TEST_F(ManagerViewTest, BarButtonsSwitchPagesCycleTheThemeAndPause)
{
    auto view = makeView();
    EXPECT_GE(view->minimumSizeHint().width(), 900);
    EXPECT_GE(view->minimumSizeHint().height(), 560);
    auto *title = view->findChild<QLabel *>(QStringLiteral("pageTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Snippets"));
    EXPECT_TRUE(qobject_cast<SnippetsTab *>(view->page()));

    BarButton *settings = button(*view, "settingsButton");
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_TRUE(windowState.showingSettings());
    EXPECT_TRUE(settings->shownPressed());
    EXPECT_EQ(title->text(), QStringLiteral("Settings"));
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("settingsPlaceholder"));
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_FALSE(windowState.showingSettings());
    EXPECT_FALSE(settings->shownPressed());

    BarButton *theme = button(*view, "themeButton");
    appearance.setTheme(ThemeChoice::system);
    const ThemeChoice cycle[] = {ThemeChoice::light, ThemeChoice::dark, ThemeChoice::system};
    for (const ThemeChoice expected : cycle) {
        QTest::mouseClick(theme, Qt::LeftButton);
        EXPECT_EQ(appearance.theme(), expected);
        EXPECT_EQ(theme->toolTip(), QStringLiteral("Theme: ") + loc.localized(QStringLiteral("theme.") + ThemeChoices::rawValue(expected)));
    }

    BarButton *pause = button(*view, "pauseButton");
    const AppSettings before = store.settings();
    QTest::mouseClick(pause, Qt::LeftButton);
    AppSettings expected = before;
    expected.expansionEnabled = false;
    EXPECT_EQ(store.settings(), expected);
    EXPECT_TRUE(pause->shownPressed());
    EXPECT_EQ(pause->symbol(), QStringLiteral("play"));
    EXPECT_EQ(pause->toolTip(), QStringLiteral("Resume Expansion"));
}

// Return presses the top bar's and the banners' buttons that have the keyboard, as Space does.
TEST_F(ManagerViewTest, ReturnPressesTheFocusedBarAndBannerButtons)
{
    auto view = makeView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto pressReturnOn = [&view](const char *name) {
        auto *target = view->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(target, nullptr) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view->windowHandle(), Qt::Key_Return);
    };
    pressReturnOn("pauseButton");
    EXPECT_FALSE(store.settings().expansionEnabled);
    pressReturnOn("resumeButton");
    EXPECT_TRUE(store.settings().expansionEnabled);
    pressReturnOn("settingsButton");
    EXPECT_TRUE(windowState.showingSettings());
}

TEST_F(ManagerViewTest, CommandsSwitchPagesAndTheLibraryPageStartsAfresh)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)}),
                     named(QStringLiteral("Home"), {})});
    auto view = makeView();
    auto *tab = qobject_cast<SnippetsTab *>(view->page());
    ASSERT_NE(tab, nullptr);
    tab->selectGroup(store.groups().at(1).id);
    tab->setSearchText(QStringLiteral("sig"));

    Notifications::defaultCenter().post(Notifications::openSettingsCommand);
    EXPECT_TRUE(windowState.showingSettings());
    Notifications::defaultCenter().post(Notifications::openSettingsCommand);
    EXPECT_TRUE(windowState.showingSettings());

    // The menu's new-snippet command: back to the library, then a new snippet there.
    Notifications::defaultCenter().post(Notifications::showLibraryCommand);
    Notifications::defaultCenter().post(Notifications::newSnippetCommand);
    tab = qobject_cast<SnippetsTab *>(view->page());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(store.groups().first().snippets.size(), 2);
    EXPECT_EQ(tab->selectedGroupID(), store.groups().first().id);
    EXPECT_TRUE(tab->searchText().isEmpty());

    Notifications::defaultCenter().post(Notifications::focusSearchCommand);
    EXPECT_TRUE(tab->list()->searchField()->hasFocus() || !view->isActiveWindow());
}

TEST_F(ManagerViewTest, SettingsPageComesFromTheFactory)
{
    auto view = makeView();
    int made = 0;
    view->setSettingsPageFactory([&made](QWidget *parent, std::function<void()> back) {
        ++made;
        auto *page = new QPushButton(QStringLiteral("Back"), parent);
        page->setObjectName(QStringLiteral("settingsPage"));
        QObject::connect(page, &QPushButton::clicked, page, [back] { back(); });
        return page;
    });
    windowState.setShowingSettings(true);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("settingsPage"));
    static_cast<QPushButton *>(view->page())->click();
    EXPECT_FALSE(windowState.showingSettings());
    EXPECT_TRUE(qobject_cast<SnippetsTab *>(view->page()));
}

} // namespace
