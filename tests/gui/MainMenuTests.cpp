#include "Localization/LocalizationManager.h"
#include "Localization/QtTranslations.h"
#include "Menus/MainMenu.h"
#include "Menus/MenuMnemonics.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using MainMenu::Command;

class MainMenuTest : public ::testing::Test
{
protected:
    MainMenuTest() { loc.setLanguage(AppLanguage::en); }

    // "title [shortcut]" per item and "---" per separator, menu by menu.
    static QStringList describe(const QList<MainMenu::Menu> &menus)
    {
        QStringList lines;
        for (const MainMenu::Menu &menu : menus) {
            lines.append(QStringLiteral("# ") + menu.title);
            for (const MainMenu::Item &item : menu.items) {
                QString line = item.isSeparator ? QStringLiteral("---") : item.title;
                if (!item.shortcut.isEmpty())
                    line += QStringLiteral(" [") + item.shortcut.toString(QKeySequence::PortableText) + u']';
                lines.append(line);
            }
        }
        return lines;
    }

    static QStringList describe(QMenuBar *bar)
    {
        QStringList lines;
        for (QAction *menuAction : bar->actions()) {
            lines.append(QStringLiteral("# ") + MenuMnemonics::plain(menuAction->text()));
            for (QAction *action : menuAction->menu()->actions()) {
                QString line = action->isSeparator() ? QStringLiteral("---") : MenuMnemonics::plain(action->text());
                if (!action->shortcut().isEmpty())
                    line += QStringLiteral(" [") + action->shortcut().toString(QKeySequence::PortableText) + u']';
                lines.append(line);
            }
        }
        return lines;
    }

    static QAction *actionFor(QMenuBar *bar, Command command)
    {
        for (QAction *menuAction : bar->actions()) {
            for (QAction *action : menuAction->menu()->actions()) {
                if (action->data().isValid() && Command(action->data().toInt()) == command)
                    return action;
            }
        }
        return nullptr;
    }

    static QMenu *menuAt(QMenuBar *bar, int index) { return bar->actions().at(index)->menu(); }

    static void open(QMenu *menu) { Q_EMIT menu->aboutToShow(); }

    QTemporaryDir root;
    UserDefaults defaults{QString(), root.path()};
    LocalizationManager loc{defaults};
};

TEST_F(MainMenuTest, FileEditWindowAndHelpWithEveryCommandAndItsControlKey)
{
    // Quit ends File, Settings ends Edit and About is in Help, as on other Linux programs. No
    // updater, so no update item; nothing to hide on this desktop, so no Hide item.
    EXPECT_EQ(describe(MainMenu::model(loc)), QStringList({
                                                  "# File",
                                                  "New Snippet [Ctrl+N]",
                                                  "---",
                                                  "Close Window [Ctrl+W]",
                                                  "---",
                                                  "Quit Ortix [Ctrl+Q]",
                                                  "# Edit",
                                                  "Undo [Ctrl+Z]",
                                                  "Redo [Ctrl+Shift+Z]",
                                                  "---",
                                                  "Cut [Ctrl+X]",
                                                  "Copy [Ctrl+C]",
                                                  "Paste [Ctrl+V]",
                                                  "Delete",
                                                  "Select All [Ctrl+A]",
                                                  "---",
                                                  "Find Snippet [Ctrl+F]",
                                                  "---",
                                                  "Settings… [Ctrl+,]",
                                                  "# Window",
                                                  "Minimize [Ctrl+M]",
                                                  "Maximize",
                                                  "# Help",
                                                  "About Ortix",
                                              }));
    const QList<MainMenu::Menu> menus = MainMenu::model(loc);
    EXPECT_EQ((QList<bool>{menus[0].autoEnables, menus[1].autoEnables, menus[2].autoEnables, menus[3].autoEnables}),
              (QList<bool>{false, true, true, false}));
    EXPECT_EQ((QList<bool>{menus[0].listsWindows, menus[1].listsWindows, menus[2].listsWindows, menus[3].listsWindows}),
              (QList<bool>{false, false, true, false}));

    std::unique_ptr<QMenuBar> bar(MainMenu::build(loc, {}));
    EXPECT_EQ(describe(bar.get()), describe(menus));
}

TEST_F(MainMenuTest, ANewBuildSpeaksTheNewLanguageInEveryTitle)
{
    const QStringList english = describe(MainMenu::model(loc));
    loc.setLanguage(AppLanguage::de);
    const QList<MainMenu::Menu> german = MainMenu::model(loc);
    const char *const titleKeys[] = {"menu.file", "menu.edit", "menu.window", "menu.help"};
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(german[index].title, loc.localized(QString::fromLatin1(titleKeys[index])));
    EXPECT_EQ(german[0].title, QStringLiteral("Datei"));
    EXPECT_EQ(german[3].title, QStringLiteral("Hilfe"));
    EXPECT_EQ(german[1].items[0].title, loc.localized(QStringLiteral("menu.undo")));
    EXPECT_EQ(german[1].items.last().title, loc.localized(QStringLiteral("menu.settings")));
    EXPECT_NE(describe(german), english);

    std::unique_ptr<QMenuBar> bar(MainMenu::build(loc, {}));
    EXPECT_EQ(describe(bar.get()), describe(german));
}

TEST_F(MainMenuTest, TheDelegatesCommandsGoToTheDelegateOnly)
{
    QList<Command> received;
    std::unique_ptr<QMenuBar> bar(MainMenu::build(loc, [&received](Command command) { received.append(command); }));
    for (const Command command : {Command::newSnippet, Command::focusSearch, Command::openSettings})
        actionFor(bar.get(), command)->trigger();
    // With no window active these find nothing to act on.
    for (const Command command : {Command::closeWindow, Command::minimize, Command::zoom, Command::undo})
        actionFor(bar.get(), command)->trigger();
    EXPECT_EQ(received, QList<Command>({Command::newSnippet, Command::focusSearch, Command::openSettings}));
}

TEST_F(MainMenuTest, EditItemsFollowTheFocusedFieldAndActOnIt)
{
    QMainWindow window;
    std::unique_ptr<QMenuBar> bar(MainMenu::build(loc, {}));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *field = new QLineEdit(QStringLiteral("hello"));
    auto *button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(field);
    layout->addWidget(button);
    window.setCentralWidget(content);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QMenu *edit = menuAt(bar.get(), 1);
    QMenu *file = menuAt(bar.get(), 0);
    button->setFocus();
    open(edit);
    open(file);
    EXPECT_FALSE(actionFor(bar.get(), Command::copy)->isEnabled());
    EXPECT_FALSE(actionFor(bar.get(), Command::selectAll)->isEnabled());
    EXPECT_TRUE(actionFor(bar.get(), Command::focusSearch)->isEnabled());
    EXPECT_TRUE(actionFor(bar.get(), Command::closeWindow)->isEnabled());

    field->setFocus();
    field->deselect();
    open(edit);
    EXPECT_FALSE(actionFor(bar.get(), Command::copy)->isEnabled());
    EXPECT_TRUE(actionFor(bar.get(), Command::selectAll)->isEnabled());
    actionFor(bar.get(), Command::selectAll)->trigger();
    open(edit);
    EXPECT_TRUE(actionFor(bar.get(), Command::cut)->isEnabled());
    actionFor(bar.get(), Command::cut)->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    open(edit);
    EXPECT_TRUE(actionFor(bar.get(), Command::undo)->isEnabled());
    actionFor(bar.get(), Command::paste)->trigger();
    actionFor(bar.get(), Command::paste)->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("hellohello"));

    // A password field lets nothing out.
    field->setEchoMode(QLineEdit::Password);
    field->selectAll();
    open(edit);
    EXPECT_FALSE(actionFor(bar.get(), Command::copy)->isEnabled());
    EXPECT_FALSE(actionFor(bar.get(), Command::cut)->isEnabled());
    EXPECT_TRUE(actionFor(bar.get(), Command::deleteSelection)->isEnabled());
    actionFor(bar.get(), Command::deleteSelection)->trigger();
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(MainMenuTest, TheWindowMenuListsTheOpenWindowsOnceAtItsEnd)
{
    std::unique_ptr<QMenuBar> bar(MainMenu::build(loc, {}));
    QWidget first;
    first.setWindowTitle(QStringLiteral("Welcome & hello"));
    QWidget second;
    second.setWindowTitle(QStringLiteral("Ortix"));
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));

    QMenu *window = menuAt(bar.get(), 2);
    open(window);
    open(window);
    QStringList texts;
    for (QAction *action : window->actions())
        texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(texts, QStringList({"&Minimize", "M&aximize", "---", "Ortix", "Welcome && hello"}));

    // The window Qt shows a tray icon in is no window to list.
    QWidget trayHost(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    trayHost.setWindowTitle(QStringLiteral("tray"));
    trayHost.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&trayHost));
    second.hide();
    open(window);
    EXPECT_EQ(window->actions().size(), 4);
}

TEST_F(MainMenuTest, EveryMenuAndItemHasAMnemonicOfItsOwnInEveryLanguage)
{
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::de, AppLanguage::ru}) {
        loc.setLanguage(language);
        std::unique_ptr<QMenuBar> bar(MainMenu::build(loc, {}));
        const auto letterOf = [](const QString &text) {
            const qsizetype marker = text.indexOf(u'&');
            return marker >= 0 && marker + 1 < text.size() ? text[marker + 1].toLower() : QChar();
        };
        QSet<QChar> titles;
        for (QAction *menuAction : bar->actions()) {
            const QChar title = letterOf(menuAction->text());
            EXPECT_FALSE(title.isNull()) << menuAction->text().toStdString();
            EXPECT_FALSE(titles.contains(title)) << menuAction->text().toStdString();
            titles.insert(title);
            QSet<QChar> items;
            for (QAction *action : menuAction->menu()->actions()) {
                if (action->isSeparator())
                    continue;
                const QChar item = letterOf(action->text());
                EXPECT_FALSE(item.isNull()) << action->text().toStdString();
                EXPECT_FALSE(items.contains(item)) << action->text().toStdString();
                items.insert(item);
            }
        }
    }
    loc.setLanguage(AppLanguage::de);
    std::unique_ptr<QMenuBar> bar(MainMenu::build(loc, {}));
    EXPECT_EQ(bar->actions().at(0)->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(MenuMnemonics::plain(menuAt(bar.get(), 2)->actions().at(1)->text()), QStringLiteral("Maximieren"));
}

// Pictures for people to look at: the four menus side by side, in English and in the long
// languages, with Qt's key names in the same language.
TEST_F(MainMenuTest, GalleryOfTheMenusInLongLanguages)
{
    const QtTranslations qtTexts(loc);
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::de, AppLanguage::ru}) {
        loc.setLanguage(language);
        std::unique_ptr<QMenuBar> bar(MainMenu::build(loc, {}));
        QList<QPixmap> shots;
        for (QAction *menuAction : bar->actions()) {
            QMenu *menu = menuAction->menu();
            menu->popup(QPoint(20, 20));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            shots.append(menu->grab());
            menu->hide();
        }
        int width = 0;
        int height = 0;
        for (const QPixmap &shot : std::as_const(shots)) {
            width += shot.width() + 8;
            height = std::max(height, shot.height());
        }
        QPixmap sheet(width, height);
        sheet.fill(Qt::darkGray);
        QPainter painter(&sheet);
        int x = 0;
        for (const QPixmap &shot : std::as_const(shots)) {
            painter.drawPixmap(x, 0, shot);
            x += shot.width() + 8;
        }
        painter.end();
        QDir().mkpath(QStringLiteral(ORTIX_GALLERY_DIR));
        EXPECT_TRUE(sheet.save(QStringLiteral(ORTIX_GALLERY_DIR "/main-menu-") + language.rawValue() + QStringLiteral(".png")));
    }
    loc.setLanguage(AppLanguage::en);
}

TEST(MenuMnemonics, FirstLettersFirstThenWordStartsThenAnyAndAmpersandsStayText)
{
    EXPECT_EQ(MenuMnemonics::assign({"Cut", "Copy", "Paste", "Select All", "Salt & Pepper", "", "…", "Ccc"}),
              QStringList({"&Cut", "C&opy", "&Paste", "&Select All", "S&alt && Pepper", "", "…", "Ccc"}));
    EXPECT_EQ(MenuMnemonics::assign({"Datei", "Bearbeiten", "Fenster", "Файл"}),
              QStringList({"&Datei", "&Bearbeiten", "&Fenster", "&Файл"}));
    EXPECT_EQ(MenuMnemonics::plain(QStringLiteral("S&alt && Pepper")), QStringLiteral("Salt & Pepper"));
}

} // namespace
