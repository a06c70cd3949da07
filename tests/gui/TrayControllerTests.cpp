#include "Menus/TrayController.h"

#include "Desktop/AppUpdater.h"
#include "Expansion/KeyboardAccessMonitor.h"
#include "LibraryFixture.h"
#include "Platform/Fake/FakeBackend.h"
#include "ReadableContrast.h"
#include "Localization/QtTranslations.h"
#include "Menus/MenuMnemonics.h"
#include "Menus/TrayIconAccessibility.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Platform::FrontApplication;
using StatusMenu::Action;
using StatusMenu::Item;

class TrayControllerTest : public LibraryFixture
{
protected:
    TrayControllerTest()
        : appearance(defaults())
        , keyboardAccess(backend.inputAccess(), loc, QDBusConnection(QStringLiteral("no bus")))
    {
        backend.keyboardLayout().setTypedText(44, {}, QStringLiteral("/"));
        backend.keyboardLayout().setTypedText(1, {}, QStringLiteral("s"));
        backend.keyboardLayout().setTypedText(35, {}, QStringLiteral("p"));
        editor.windowClass = QStringLiteral("Gedit");
        editor.pid = 4242;
        editor.windowId = 0x400001;
        backend.frontApplication().setFrontApplication(editor);
    }

    std::unique_ptr<TrayController> makeController()
    {
        TrayController::Actions actions;
        actions.openManager = [this] { calls.append(QStringLiteral("manager")); };
        actions.openSettings = [this] { calls.append(QStringLiteral("settings")); };
        actions.openSearch = [this] { calls.append(QStringLiteral("search")); };
        actions.quickAdd = [this] { calls.append(QStringLiteral("quickAdd")); };
        actions.insert = [this](const Snippet &snippet, const std::optional<FrontApplication> &target) {
            calls.append(QStringLiteral("insert ") + snippet.abbreviation + QStringLiteral(" into ")
                         + (target ? target->windowClass : QStringLiteral("nothing")));
        };
        actions.copy = [this](const Snippet &snippet) { calls.append(QStringLiteral("copy ") + snippet.abbreviation); };
        return std::make_unique<TrayController>(store, loc, appearance, keyboardAccess, backend, actions);
    }

    void smallLibrary()
    {
        store.setGroups({
            named(QStringLiteral("Work"), {modified(QStringLiteral("b"), 1, {}, QStringLiteral("beta")),
                                           modified(QStringLiteral("a1"), 2, {}, QStringLiteral("Alpha")),
                                           modified(QStringLiteral("off"), 3, {Fixtures::Disabled}),
                                           modified(QString(), 4, {}, QStringLiteral("no abbreviation")),
                                           modified(QStringLiteral("a2"), 5, {}, QStringLiteral("alpha"))}),
            named(QStringLiteral("Empty"), {modified(QStringLiteral("x"), 1, {Fixtures::Disabled})}, false),
        });
    }

    void loseKeyboardAccess()
    {
        backend.inputAccess().setAvailability(Platform::InputAccessService::Availability::waylandSession);
        keyboardAccess.refresh();
    }

    // Opens the menu as the tray would, and each submenu as the pointer would, and gives the
    // actions by their text.
    static QList<QAction *> open(TrayController &controller)
    {
        Q_EMIT controller.menu()->aboutToShow();
        QList<QAction *> all;
        const std::function<void(QMenu *)> collect = [&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                all.append(action);
                if (action->menu()) {
                    Q_EMIT action->menu()->aboutToShow();
                    collect(action->menu());
                }
            }
        };
        collect(controller.menu());
        return all;
    }

    // The action whose text is `text`; a text without a tab also finds an item with keys after
    // its title.
    static QAction *find(const QList<QAction *> &actions, const QString &text)
    {
        for (QAction *action : actions) {
            const QString shown = MenuMnemonics::plain(action->text());
            if (shown == text || (!text.contains(u'\t') && shown.section(u'\t', 0, 0) == text))
                return action;
        }
        return nullptr;
    }

    static const Item *find(const StatusMenu::Items &items, Action action)
    {
        for (const Item &item : items) {
            if (item.action == action)
                return &item;
        }
        return nullptr;
    }

    AppearanceSettings appearance;
    Platform::FakeBackend backend;
    KeyboardAccessMonitor keyboardAccess;
    FrontApplication editor;
    QStringList calls;
};

TEST_F(TrayControllerTest, DumpOfASmallLibrary)
{
    smallLibrary();
    auto controller = makeController();
    const QString expected = QStringLiteral(
        "(Hold Alt while choosing a snippet to copy it instead)\n"
        "\u2014\u2014\u2014\n"
        "Search Snippets\u2026   Super+/\n"
        "Add Selection as Snippet\u2026   Ctrl+Alt+Super+S\n"
        "Pause Expansion   Ctrl+Alt+Super+P\n"
        "Theme\n"
        "  \u2713 System\n"
        "  Light\n"
        "  Dark\n"
        "Don\u2019t Expand in Gedit\n"
        "\u2014\u2014\u2014\n"
        "Open Ortix\n"
        "Settings\u2026\n"
        "\u2014\u2014\u2014\n"
        "Work\n"
        "  Alpha  \u21e5  \\a1\n"
        "  [\u2325] Copy \u201cAlpha\u201d  \u21e5  \\a1\n"
        "  alpha  \u21e5  \\a2\n"
        "  [\u2325] Copy \u201calpha\u201d  \u21e5  \\a2\n"
        "  beta  \u21e5  \\b\n"
        "  [\u2325] Copy \u201cbeta\u201d  \u21e5  \\b\n"
        "Empty\n"
        "  (No snippets)\n"
        "\u2014\u2014\u2014\n"
        "Quit Ortix\n");
    EXPECT_EQ(controller->dumpMenu(), expected) << controller->dumpMenu().toStdString();
}

TEST_F(TrayControllerTest, DumpShowsTheGroupPrefixAndTheDisabledGroupsTooltip)
{
    store.setGroups({named(QStringLiteral("Mail"), {modified(QStringLiteral("sig"), 1)}, false, QStringLiteral(";"))});
    auto controller = makeController();
    const StatusMenu::Items items = controller->menuModel();
    const auto group = std::find_if(items.begin(), items.end(), [](const Item &item) { return item.title == QStringLiteral("Mail"); });
    ASSERT_NE(group, items.end());
    EXPECT_EQ(group->toolTip, QStringLiteral("This group is off: its snippets don\u2019t expand"));
    EXPECT_TRUE(controller->dumpMenu().contains(QStringLiteral("Mail\n  sig  \u21e5  ;sig\n  [\u2325] Copy \u201csig\u201d  \u21e5  ;sig\n")));
}

TEST_F(TrayControllerTest, MissingKeyboardAccessLeadsTheMenuAndTheTooltip)
{
    smallLibrary();
    loseKeyboardAccess();
    auto controller = makeController();
    const StatusMenu::Items items = controller->menuModel();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].title, QStringLiteral("Enable Keyboard Access\u2026"));
    EXPECT_EQ(items[0].action, Action::grantKeyboardAccess);
    EXPECT_EQ(items[0].symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(items[1].isSeparator);
    ASSERT_NE(controller->trayIcon(), nullptr);
    EXPECT_EQ(controller->trayIcon()->toolTip(), QStringLiteral("Ortix Duvorera can\u2019t reach the keyboard"));
}

TEST_F(TrayControllerTest, TooltipFollowsTheNewLanguageAndPermissionAtOnce)
{
    auto controller = makeController();
    ASSERT_NE(controller->trayIcon(), nullptr);
    EXPECT_EQ(controller->trayIcon()->toolTip(), QStringLiteral("Ortix Duvorera \u00b7 Expansion on"));

    loc.setLanguage(AppLanguage::de);
    EXPECT_EQ(controller->trayIcon()->toolTip(),
              QStringLiteral("Ortix Duvorera \u00b7 ") + loc.localized(QStringLiteral("status.expansionOn")));
    EXPECT_NE(loc.localized(QStringLiteral("status.expansionOn")), QStringLiteral("Expansion on"));
    EXPECT_TRUE(controller->dumpMenu().contains(loc.localized(QStringLiteral("status.openOrtix"))));

    loseKeyboardAccess();
    EXPECT_EQ(controller->trayIcon()->toolTip(), loc.localized(QStringLiteral("status.accessibilityTooltip")));

    AppSettings settings = store.settings();
    settings.expansionEnabled = false;
    backend.inputAccess().setAvailability(Platform::InputAccessService::Availability::available);
    keyboardAccess.refresh();
    store.setSettings(settings);
    EXPECT_EQ(controller->trayIcon()->toolTip(),
              QStringLiteral("Ortix Duvorera \u00b7 ") + loc.localized(QStringLiteral("status.expansionOff")));
}

TEST_F(TrayControllerTest, EmptyLibraryOrSnippetsSwitchedOffShowNoSnippetSection)
{
    auto controller = makeController();
    EXPECT_FALSE(controller->dumpMenu().contains(QStringLiteral("Hold Alt")));
    EXPECT_EQ(controller->dumpMenu().count(QStringLiteral("\u2014\u2014\u2014")), 2);

    smallLibrary();
    AppSettings settings = store.settings();
    settings.menuShowsSnippets = false;
    store.setSettings(settings);
    EXPECT_FALSE(controller->dumpMenu().contains(QStringLiteral("Hold Alt")));
    EXPECT_FALSE(controller->dumpMenu().contains(QStringLiteral("Work")));
}

TEST_F(TrayControllerTest, HotKeysLabelItemsOnlyWithOneCharacterNames)
{
    AppSettings settings = store.settings();
    settings.inlineSearchKeyCode = 96;   // F5
    settings.inlineSearchEnabled = false;
    settings.quickAddKeyCode = 0;        // no hot key
    settings.quickAddModifiers = 0;
    settings.pauseKeyCode = 0;           // the A key's code: no label either
    store.setSettings(settings);
    auto controller = makeController();
    const StatusMenu::Items items = controller->menuModel();
    const Item *search = find(items, Action::openSearch);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->keyEquivalent.isEmpty());
    EXPECT_FALSE(search->enabled);
    EXPECT_TRUE(find(items, Action::quickAdd)->keyEquivalent.isEmpty());
    EXPECT_TRUE(find(items, Action::togglePause)->keyEquivalent.isEmpty());
}

TEST_F(TrayControllerTest, ExcludeItemAddsThenRemovesTheFrontApplication)
{
    auto controller = makeController();
    for (int round = 0; round < 2; ++round) {
        QAction *exclude = find(open(*controller), QStringLiteral("Don\u2019t Expand in Gedit"));
        ASSERT_NE(exclude, nullptr);
        EXPECT_EQ(exclude->isChecked(), round == 1);
        exclude->trigger();
        EXPECT_EQ(store.settings().excludedWindowClasses,
                  round == 0 ? QStringList{QStringLiteral("Gedit")} : QStringList{});
    }
}

TEST_F(TrayControllerTest, ExcludeItemFindsTheApplicationTheChooserListedByItsDesktopId)
{
    AppSettings settings = store.settings();
    settings.excludedWindowClasses = {QStringLiteral("XTerm"), QStringLiteral("gedit")};
    store.setSettings(settings);
    auto controller = makeController();
    QAction *exclude = find(open(*controller), QStringLiteral("Don\u2019t Expand in Gedit"));
    ASSERT_NE(exclude, nullptr);
    EXPECT_TRUE(exclude->isChecked());
    exclude->trigger();
    EXPECT_EQ(store.settings().excludedWindowClasses, QStringList{QStringLiteral("XTerm")});
}

TEST_F(TrayControllerTest, ThisProgramInFrontGivesNoExcludeItemAndNoInsertTarget)
{
    smallLibrary();
    FrontApplication self = editor;
    self.windowClass = QStringLiteral("Ortix");
    self.pid = qint32(QCoreApplication::applicationPid());
    backend.frontApplication().setFrontApplication(self);
    auto controller = makeController();
    const QList<QAction *> actions = open(*controller);
    for (QAction *action : actions)
        EXPECT_FALSE(MenuMnemonics::plain(action->text()).startsWith(QStringLiteral("Don\u2019t Expand")))
            << action->text().toStdString();
    find(actions, QStringLiteral("beta\t\\b"))->trigger();
    EXPECT_EQ(calls, QStringList{QStringLiteral("insert b into nothing")});
}

TEST_F(TrayControllerTest, SnippetItemsInsertIntoTheApplicationInFrontAtOpeningOrCopyWithAlt)
{
    smallLibrary();
    auto controller = makeController();
    const QList<QAction *> actions = open(*controller);
    backend.frontApplication().setFrontApplication(FrontApplication{});   // the menu took the focus
    QAction *insert = find(actions, QStringLiteral("Alpha\t\\a1"));
    QAction *copy = find(actions, QStringLiteral("Copy \u201cAlpha\u201d\t\\a1"));
    ASSERT_NE(insert, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(insert->isVisible());
    EXPECT_FALSE(copy->isVisible());
    insert->trigger();

    auto *work = qobject_cast<QMenu *>(insert->parent());
    ASSERT_NE(work, nullptr);
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(work, &altDown);
    EXPECT_FALSE(insert->isVisible());
    EXPECT_TRUE(copy->isVisible());
    insert->trigger();   // chosen with Alt held: copies
    copy->trigger();
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(work, &altUp);
    EXPECT_TRUE(insert->isVisible());

    EXPECT_EQ(calls, (QStringList{QStringLiteral("insert a1 into Gedit"), QStringLiteral("copy a1"), QStringLiteral("copy a1")}));
}

TEST_F(TrayControllerTest, AltPressedWithTheMenuShownSwitchesToCopyingAndKeepsTheMenuOpen)
{
    smallLibrary();
    auto controller = makeController();
    QMenu *menu = controller->menu();
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QList<QAction *> actions = menu->actions();
    QAction *work = find(actions, QStringLiteral("Work"));
    ASSERT_NE(work, nullptr);
    ASSERT_NE(work->menu(), nullptr);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(work).center());
    QMenu *group = work->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(group));
    QAction *insert = find(group->actions(), QStringLiteral("Alpha\t\\a1"));
    QAction *copy = find(group->actions(), QStringLiteral("Copy \u201cAlpha\u201d\t\\a1"));
    ASSERT_NE(insert, nullptr);
    ASSERT_NE(copy, nullptr);
    QTest::keyClick(group->windowHandle(), Qt::Key_Down);
    ASSERT_EQ(group->activeAction(), insert);

    // Alt goes to the open submenu as the user presses it.
    QTest::keyPress(group->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(group->isVisible());
    EXPECT_FALSE(insert->isVisible());
    EXPECT_TRUE(copy->isVisible());
    EXPECT_EQ(group->activeAction(), copy);

    QTest::keyRelease(group->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(insert->isVisible());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(group->activeAction(), insert);

    // Pressed again and held while choosing: the snippet is copied.
    QTest::keyPress(group->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(group->windowHandle(), Qt::Key_Return, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(calls, QStringList{QStringLiteral("copy a1")});
}

TEST_F(TrayControllerTest, EveryCommandHasItsOwnMnemonicAndALetterChoosesIt)
{
    smallLibrary();
    auto controller = makeController();
    const QList<QAction *> actions = open(*controller);
    QSet<QChar> letters;
    for (QAction *action : controller->menu()->actions()) {
        if (action->isSeparator())
            continue;
        const QString text = action->text();
        if (!action->isEnabled()) {
            EXPECT_FALSE(text.contains(u'&')) << "the hint takes no letter: " << text.toStdString();
            continue;
        }
        const qsizetype marker = text.indexOf(u'&');
        ASSERT_GE(marker, 0) << text.toStdString();
        EXPECT_FALSE(letters.contains(text[marker + 1].toLower())) << text.toStdString();
        letters.insert(text[marker + 1].toLower());
    }
    // Opening the menu builds it anew.
    QMenu *menu = controller->menu();
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QString pause = find(menu->actions(), QStringLiteral("Pause Expansion"))->text();
    QTest::keyClick(menu->windowHandle(), pause[pause.indexOf(u'&') + 1].toLower().toLatin1());
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(store.settings().expansionEnabled);
}

// Pictures for people to look at: the menu as it opens, in three languages with Qt's key names.
TEST_F(TrayControllerTest, GalleryOfTheOpenMenu)
{
    smallLibrary();
    const QtTranslations qtTexts(loc);
    auto controller = makeController();
    for (const ThemeChoice theme : {ThemeChoice::light, ThemeChoice::dark}) {
        appearance.setTheme(theme);
        for (const AppLanguage language : {AppLanguage::en, AppLanguage::de, AppLanguage::ru}) {
            loc.setLanguage(language);
            QMenu *menu = controller->menu();
            menu->popup(QPoint(40, 40));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QDir().mkpath(QStringLiteral(ORTIX_GALLERY_DIR));
            const QString name = QStringLiteral(ORTIX_GALLERY_DIR "/tray-menu-") + language.rawValue() + u'-'
                + ThemeChoices::rawValue(theme) + QStringLiteral(".png");
            EXPECT_TRUE(menu->grab().save(name));
            menu->hide();
        }
    }
    appearance.setTheme(ThemeChoice::system);
    loc.setLanguage(AppLanguage::en);
}

// The menu is the program's own: drawn in its look, light or dark, and following a change of look
// while it is open, the symbols of its items included.
TEST_F(TrayControllerTest, TheMenuFollowsTheProgramsLookAlsoWhileOpen)
{
    smallLibrary();
    loseKeyboardAccess();  // puts a warning with a symbol at the top
    auto controller = makeController();
    QMenu *menu = controller->menu();
    const auto surface = [menu] {
        const QImage shot = menu->grab().toImage();
        return shot.pixelColor(shot.width() - 4, shot.height() - 4);
    };
    const auto symbolInk = [menu] {
        const QImage icon = menu->actions().first()->icon().pixmap(QSize(16, 16)).toImage();
        QColor ink = Qt::transparent;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (icon.pixelColor(x, y).alpha() > ink.alpha())
                    ink = icon.pixelColor(x, y);
            }
        }
        return ink;
    };

    appearance.setTheme(ThemeChoice::dark);
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    ASSERT_FALSE(menu->actions().first()->icon().isNull());
    EXPECT_LT(surface().lightness(), 90);
    EXPECT_GT(symbolInk().lightness(), 160);

    appearance.setTheme(ThemeChoice::light);
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_GT(surface().lightness(), 180);
    EXPECT_LT(symbolInk().lightness(), 100) << "a light symbol on the light menu";
    menu->hide();
    appearance.setTheme(ThemeChoice::system);
}

// The submenus as well: a group's, filled only as it first opens, and the theme's open in the
// program's look and follow a change of look while they are open.
TEST_F(TrayControllerTest, SubmenusFollowTheProgramsLookAsTheyOpenAndWhileOpen)
{
    smallLibrary();
    auto controller = makeController();
    QMenu *menu = controller->menu();
    const auto surface = [](QMenu *shown) {
        const QImage shot = shown->grab().toImage();
        return shot.pixelColor(shot.width() - 4, shot.height() - 4);
    };
    for (const char *title : {"Work", "Theme"}) {
        appearance.setTheme(ThemeChoice::dark);
        menu->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *item = find(menu->actions(), QString::fromLatin1(title));
        ASSERT_TRUE(item && item->menu()) << title;
        QMenu *submenu = item->menu();
        submenu->popup(QPoint(240, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
        ASSERT_GE(submenu->actions().size(), 3) << title << " opened without its items";
        EXPECT_LT(surface(submenu).lightness(), 90) << title;

        appearance.setTheme(ThemeChoice::light);
        QCoreApplication::processEvents();
        ASSERT_TRUE(submenu->isVisible());
        EXPECT_GT(surface(submenu).lightness(), 180) << title;
        submenu->hide();
        menu->hide();
    }
    appearance.setTheme(ThemeChoice::system);
}

// The box of a checkable item (exclude the application in front) stands out from the menu in
// either look, also after a switch while the menu is open: a control's 3:1.
TEST_F(TrayControllerTest, AnUncheckedItemsBoxShowsInEitherLook)
{
    auto controller = makeController();
    QMenu *menu = controller->menu();
    appearance.setTheme(ThemeChoice::dark);
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The items are made afresh as the menu opens.
    QAction *exclude = find(menu->actions(), QStringLiteral("Don\u2019t Expand in Gedit"));
    ASSERT_NE(exclude, nullptr);
    ASSERT_TRUE(exclude->isCheckable() && !exclude->isChecked());
    for (const ThemeChoice theme : {ThemeChoice::dark, ThemeChoice::light}) {
        appearance.setTheme(theme);
        QCoreApplication::processEvents();
        const QImage shot = menu->grab().toImage();
        // The box stands in the item's left margin, before its text.
        const QRect item = menu->actionGeometry(exclude);
        const QRect box(item.left(), item.top(), 24, item.height());
        EXPECT_GE(areaContrast(shot, box), 3.0) << ThemeChoices::rawValue(theme).toStdString();
    }
    menu->hide();
    appearance.setTheme(ThemeChoice::system);
}

TEST_F(TrayControllerTest, ItemsThatCanDoNothingHereAreNotShown)
{
    ASSERT_FALSE(AppUpdater::shared().canCheck());
    auto controller = makeController();
    EXPECT_FALSE(controller->dumpMenu().contains(QStringLiteral("Check for Updates")));
    for (QAction *action : open(*controller))
        EXPECT_FALSE(action->text().contains(QStringLiteral("Update"))) << action->text().toStdString();
}

TEST_F(TrayControllerTest, KeyColumnNamesTheSuperKeyAndFollowsQtsTranslations)
{
    AppSettings settings = store.settings();
    settings.pauseKeyCode = 35;   // P
    settings.pauseModifiers = Platform::HotKeyMask::command | Platform::HotKeyMask::control;
    store.setSettings(settings);
    auto controller = makeController();
    const QList<QAction *> actions = open(*controller);
    const QString pause = MenuMnemonics::plain(find(actions, QStringLiteral("Pause Expansion"))->text());
    EXPECT_EQ(pause, QStringLiteral("Pause Expansion\tCtrl+Super+P"));
    EXPECT_EQ(controller->dumpMenu().count(QStringLiteral("Pause Expansion   Ctrl+Super+P\n")), 1);
    // The main window's Control keys do nothing while the tray menu is open over another program.
    for (const char *title : {"Open Ortix", "Settings\u2026", "Quit Ortix"})
        EXPECT_EQ(MenuMnemonics::plain(find(actions, QString::fromUtf8(title))->text()), QString::fromUtf8(title));
}

TEST_F(TrayControllerTest, TheIconFollowsTheDesktopNotTheProgramsTheme)
{
    // No portal answers here, so the desktop prefers light; the program's windows go dark.
    ASSERT_FALSE(ApplicationAppearance::instance()->desktopPrefersDark());
    appearance.setTheme(ThemeChoice::dark);
    ASSERT_TRUE(ApplicationAppearance::instance()->isDark());
    auto controller = makeController();
    ASSERT_NE(controller->trayIcon(), nullptr);
    const QIcon icon = controller->trayIcon()->icon();
    const QImage shown = icon.pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
    appearance.setTheme(ThemeChoice::system);
    EXPECT_LT(QColor::fromRgba(shown.pixel(11, 3)).lightness(), 40) << "black ink for the light desktop";
    // Drawn for every size a panel asks for, not scaled from one.
    for (const int size : {16, 22, 24})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
}

// A sheet for people to look at: every state of both icons at every size, pixel for pixel as a
// panel shows them (each pixel drawn four times as large), on light, mid and dark panels.
TEST(TrayIcon, GallerySheet)
{
    const QList<QColor> panels = {QColor(0xf6, 0xf6, 0xf6), QColor(0x80, 0x80, 0x80), QColor(0x20, 0x20, 0x20)};
    constexpr int scale = 4;
    constexpr int cellWidth = 30 * scale;
    constexpr int cellHeight = 30 * scale;
    const QList<int> sizes = {16, 22, 24};
    QImage sheet(8 * cellWidth, int(panels.size() * sizes.size()) * cellHeight, QImage::Format_RGB32);
    QPainter painter(&sheet);
    int row = 0;
    for (const QColor &panel : panels) {
        for (const int size : sizes) {
            painter.fillRect(0, row * cellHeight, sheet.width(), cellHeight, panel);
            int column = 0;
            for (const bool dark : {false, true}) {
                for (const bool paused : {false, true}) {
                    for (const bool warning : {false, true}) {
                        const QImage icon = TrayController::icon(paused, warning, dark, 1, size)
                                                .scaled(QSize(size, size) * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                        painter.drawImage(QPoint(column * cellWidth + 2 * scale, row * cellHeight + 2 * scale), icon);
                        ++column;
                    }
                }
            }
            ++row;
        }
    }
    painter.end();
    QDir().mkpath(QStringLiteral(ORTIX_GALLERY_DIR));
    EXPECT_TRUE(sheet.save(QStringLiteral(ORTIX_GALLERY_DIR "/tray-icons.png")));
}

TEST_F(TrayControllerTest, TheIconsWindowInAnEmbeddingPanelReadsTheProductAndTheState)
{
    // Stands for the window Qt makes when a panel embeds the icon (named after its class).
    QWidget host;
    host.setObjectName(QStringLiteral("QSystemTrayIconSys"));
    ASSERT_EQ(TrayIconAccessibility::hosts(), QList<QWidget *>{&host});
    auto controller = makeController();
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(&host);
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->text(QAccessible::Name), QStringLiteral("Ortix Duvorera"));
    EXPECT_EQ(described->text(QAccessible::Value), QStringLiteral("Expansion on"));

    AppSettings settings = store.settings();
    settings.expansionEnabled = false;
    store.setSettings(settings);
    EXPECT_EQ(described->text(QAccessible::Value), QStringLiteral("Expansion paused"));
    loseKeyboardAccess();
    EXPECT_EQ(described->text(QAccessible::Value), QStringLiteral("Ortix Duvorera can\u2019t reach the keyboard"));

    // A host Qt makes later, when a panel that embeds icons starts after the program.
    QWidget later;
    later.setObjectName(QStringLiteral("QSystemTrayIconSys"));
    QAccessibleInterface *laterDescribed = QAccessible::queryAccessibleInterface(&later);
    ASSERT_NE(laterDescribed, nullptr);
    EXPECT_EQ(laterDescribed->role(), QAccessible::Button);
    EXPECT_EQ(laterDescribed->text(QAccessible::Name), QStringLiteral("Ortix Duvorera"));
    EXPECT_EQ(laterDescribed->text(QAccessible::Value), QStringLiteral("Ortix Duvorera can\u2019t reach the keyboard"));
}

TEST(TrayIconAccessibility, TheHostIsAButtonNamedForTheProductWithTheStateAsItsValue)
{
    QWidget host;
    TrayIconAccessibility::describe(&host, TrayController::productName, QStringLiteral("Expansion on"));
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(&host);
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->role(), QAccessible::Button);
    EXPECT_EQ(described->text(QAccessible::Name), QStringLiteral("Ortix Duvorera"));
    EXPECT_EQ(described->text(QAccessible::Value), QStringLiteral("Expansion on"));
    TrayIconAccessibility::describe(&host, TrayController::productName, QStringLiteral("Expansion paused"));
    EXPECT_EQ(described->text(QAccessible::Value), QStringLiteral("Expansion paused"));
    // Offscreen no panel embeds the icon, so Qt made no window for it.
    EXPECT_TRUE(TrayIconAccessibility::hosts().isEmpty());
}

TEST_F(TrayControllerTest, GroupSubmenusAreKeptAcrossOpeningsUntilTheLibraryOrLanguageChanges)
{
    smallLibrary();
    auto controller = makeController();
    QAction *alpha = find(open(*controller), QStringLiteral("Alpha\t\\a1"));
    ASSERT_NE(alpha, nullptr);

    // Opened again as it was: the same items, which still switch to copying while Alt is held.
    EXPECT_EQ(find(open(*controller), QStringLiteral("Alpha\t\\a1")), alpha);
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(alpha->parent(), &altDown);
    EXPECT_FALSE(alpha->isVisible());
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(alpha->parent(), &altUp);
    EXPECT_TRUE(alpha->isVisible());

    // Each change shows at the next opening: a snippet's title, a group's prefix, the language.
    const QUuid work = store.groups().first().id;
    Snippet renamed = store.groups().first().snippets.at(1);
    renamed.label = QStringLiteral("Gamma");
    store.updateSnippet(renamed, work);
    QList<QAction *> actions = open(*controller);
    EXPECT_NE(find(actions, QStringLiteral("Gamma\t\\a1")), nullptr);
    EXPECT_EQ(find(actions, QStringLiteral("Alpha\t\\a1")), nullptr);

    store.setPrefix(QStringLiteral(";"), work);
    EXPECT_NE(find(open(*controller), QStringLiteral("Gamma\t;a1")), nullptr);

    loc.setLanguage(AppLanguage::de);
    const QString copy = loc.localized(QStringLiteral("status.copyItem"), {QStringLiteral("Gamma")});
    EXPECT_NE(copy, QStringLiteral("Copy \u201cGamma\u201d"));
    EXPECT_NE(find(open(*controller), copy + QStringLiteral("\t;a1")), nullptr);
}

TEST_F(TrayControllerTest, SnippetDeletedWhileTheMenuIsOpenDoesNothing)
{
    smallLibrary();
    auto controller = makeController();
    QAction *insert = find(open(*controller), QStringLiteral("beta\t\\b"));
    store.setGroups({});
    insert->trigger();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TrayControllerTest, CommandsPauseSwitchThemeAndReachTheDelegate)
{
    auto controller = makeController();
    QList<QAction *> actions = open(*controller);
    find(actions, QStringLiteral("Pause Expansion"))->trigger();
    EXPECT_FALSE(store.settings().expansionEnabled);
    find(actions, QStringLiteral("Dark"))->trigger();
    EXPECT_EQ(appearance.theme(), ThemeChoice::dark);

    actions = open(*controller);
    EXPECT_NE(find(actions, QStringLiteral("Resume Expansion")), nullptr);
    EXPECT_TRUE(find(actions, QStringLiteral("Dark"))->isChecked());
    EXPECT_FALSE(find(actions, QStringLiteral("System"))->isChecked());

    find(actions, QStringLiteral("Search Snippets\u2026"))->trigger();
    find(actions, QStringLiteral("Add Selection as Snippet\u2026"))->trigger();
    find(actions, QStringLiteral("Open Ortix"))->trigger();
    find(actions, QStringLiteral("Settings\u2026"))->trigger();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("search"), QStringLiteral("quickAdd")}))
        << "the windows open only after the menu has closed";
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("search"), QStringLiteral("quickAdd"), QStringLiteral("manager"),
                                  QStringLiteral("settings")}));
}

TEST_F(TrayControllerTest, KeyboardGrabbedElsewhereIsNoted)
{
    backend.inputAccess().setKeyboardGrabbedElsewhere(true);
    auto controller = makeController();
    EXPECT_TRUE(controller->dumpMenu().contains(QStringLiteral("\n(Secure input is on: expansion is paused)\n\u2014\u2014\u2014\nOpen Ortix")));
}

TEST_F(TrayControllerTest, TrayIconFollowsTheAppearanceSetting)
{
    appearance.setShowTrayIcon(false);
    auto controller = makeController();
    EXPECT_EQ(controller->trayIcon(), nullptr);
    appearance.setShowTrayIcon(true);
    ASSERT_NE(controller->trayIcon(), nullptr);
    EXPECT_FALSE(controller->trayIcon()->icon().isNull());
    EXPECT_EQ(controller->trayIcon()->contextMenu(), controller->menu());
    appearance.setShowTrayIcon(false);
    EXPECT_EQ(controller->trayIcon(), nullptr);
}

enum class Shade { ink, plate, other, clear };

// What covers the point at (`x`, `y`), given as shares of the icon's side, drawn for a light
// desktop (black ink) or a dark one (white ink).
Shade shadeAt(const QImage &premultiplied, qreal x, qreal y, bool dark)
{
    const QImage image = premultiplied.convertToFormat(QImage::Format_ARGB32);
    const QColor pixel = QColor::fromRgba(image.pixel(int(x * image.width()), int(y * image.height())));
    if (pixel.alpha() < 20)
        return Shade::clear;
    if (pixel.alpha() < 230)
        return Shade::other;
    const int ink = dark ? 255 : 0;
    if (std::abs(pixel.lightness() - ink) < 40)
        return Shade::ink;
    return std::abs(pixel.lightness() - (255 - ink)) < 40 ? Shade::plate : Shade::other;
}

// The icon is the program's icon at each size panels ask for: the tile in ink with the text lines
// cut out of it, nothing outside the tile, and the state badged at the bottom-right corner.
TEST(TrayIcon, IsTheProgramsIconAtEveryPanelSizeWithItsStateBadged)
{
    for (const int size : {16, 22, 24}) {
        for (const qreal ratio : {1.0, 2.0})
            EXPECT_EQ(TrayController::icon(false, false, false, ratio, size).size(), QSize(size, size) * ratio) << size;
        for (const bool dark : {false, true}) {
            // Read at four pixels a point, so that the artwork's thin lines are whole pixels.
            const auto at = [&](bool paused, bool warning, qreal x, qreal y) {
                return shadeAt(TrayController::icon(paused, warning, dark, 4, size), x, y, dark);
            };
            const std::string what = std::to_string(size) + (dark ? " dark" : " light");
            EXPECT_EQ(at(false, false, 0.0, 0.0), Shade::clear) << what;
            EXPECT_EQ(at(false, false, 0.5, 0.16), Shade::ink) << what << ": the tile";
            EXPECT_EQ(at(false, false, 0.5, 0.68), Shade::plate) << what << ": a line of text";
            EXPECT_EQ(at(false, false, 0.72, 0.72), Shade::ink) << what << ": no badge";
            EXPECT_EQ(at(false, false, 0.63, 0.72), Shade::ink) << what << ": no badge";
            // Paused: the tile dimmed, two bars on the badge.
            EXPECT_NE(at(true, false, 0.5, 0.16), Shade::ink) << what;
            EXPECT_EQ(at(true, false, 0.63, 0.72), Shade::plate) << what << ": a bar";
            EXPECT_EQ(at(true, false, 0.72, 0.72), Shade::ink) << what << ": between the bars";
            // Out of the keyboard's reach: the exclamation mark, over the bars when paused too.
            for (const bool paused : {false, true}) {
                EXPECT_EQ(at(paused, true, 0.72, 0.62), Shade::plate) << what << ": the mark's stem";
                EXPECT_EQ(at(paused, true, 0.63, 0.72), Shade::ink) << what << ": no bar";
            }
        }
    }
}

// How many of the icon's pixels, laid on a panel of `panel`'s colour, differ from it clearly.
int visiblePixels(const QImage &icon, const QColor &panel)
{
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    painter.drawImage(0, 0, icon);
    painter.end();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (std::abs(qGray(shown.pixel(x, y)) - qGray(panel.rgb())) > 100)
                ++count;
        }
    }
    return count;
}

// The icon for either desktop preference reads on a panel of either shade: its tile on the panel
// of the other shade, its ring and its cut-out picture on the panel of its own.
TEST(TrayIcon, EveryStateReadsOnLightAndDarkPanelsAlike)
{
    for (const int size : {16, 22, 24}) {
        const int area = size * size;
        for (const bool dark : {false, true}) {
            for (const bool paused : {false, true}) {
                for (const bool warning : {false, true}) {
                    const QImage icon = TrayController::icon(paused, warning, dark, 1, size);
                    EXPECT_GT(visiblePixels(icon, Qt::white), area / 6) << size << dark << paused << warning;
                    EXPECT_GT(visiblePixels(icon, Qt::black), area / 6) << size << dark << paused << warning;
                }
            }
        }
    }
}

} // namespace
