#include "Menus/MainMenu.h"

#include "Desktop/AppUpdater.h"
#include "Desktop/ApplicationActivation.h"
#include "Localization/LocalizationManager.h"
#include "Menus/MenuMnemonics.h"
#include "Menus/StandardCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace MainMenu {

namespace {

// Marks the window entries the Window menu adds, so each opening replaces the last list.
constexpr char windowListEntryProperty[] = "ortixWindowListEntry";

Item separator()
{
    return Item{true, QString(), std::nullopt, QKeySequence()};
}

Item item(const LocalizationManager &loc, const char *key, Command command, QKeySequence shortcut = {})
{
    return Item{false, loc.localized(QString::fromLatin1(key)), command, shortcut};
}

QKeySequence control(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

// Window titles are text; an ampersand in them is no mnemonic marker.
QString literalMenuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

void refreshEnabledStates(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        const QVariant command = action->data();
        if (command.isValid())
            action->setEnabled(isDelegateCommand(Command(command.toInt()))
                               || StandardCommands::canPerform(Command(command.toInt())));
    }
}

void refreshWindowList(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (action->property(windowListEntryProperty).toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const QList<QWidget *> windows = ApplicationActivation::openWindows();
    if (windows.isEmpty())
        return;
    QAction *line = menu->addSeparator();
    line->setProperty(windowListEntryProperty, true);
    for (QWidget *window : windows) {
        QAction *entry = menu->addAction(literalMenuText(window->windowTitle()));
        entry->setProperty(windowListEntryProperty, true);
        entry->setCheckable(true);
        entry->setChecked(window == QApplication::activeWindow());
        QObject::connect(entry, &QAction::triggered, window, [window] { ApplicationActivation::present(window); });
    }
}

} // namespace

QList<Menu> model(const LocalizationManager &loc)
{
    Menu file{loc.localized(QStringLiteral("menu.file")), false, false,
              {
                  item(loc, "menu.newSnippet", Command::newSnippet, control(Qt::Key_N)),
                  separator(),
                  item(loc, "menu.closeWindow", Command::closeWindow, control(Qt::Key_W)),
                  separator(),
                  item(loc, "menu.quit", Command::quit, control(Qt::Key_Q)),
              }};
    Menu edit{loc.localized(QStringLiteral("menu.edit")), true, false,
              {
                  item(loc, "menu.undo", Command::undo, control(Qt::Key_Z)),
                  item(loc, "menu.redo", Command::redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)),
                  separator(),
                  item(loc, "menu.cut", Command::cut, control(Qt::Key_X)),
                  item(loc, "menu.copy", Command::copy, control(Qt::Key_C)),
                  item(loc, "menu.paste", Command::paste, control(Qt::Key_V)),
                  item(loc, "menu.delete", Command::deleteSelection),
                  item(loc, "menu.selectAll", Command::selectAll, control(Qt::Key_A)),
                  separator(),
                  item(loc, "menu.findSnippet", Command::focusSearch, control(Qt::Key_F)),
                  separator(),
                  item(loc, "menu.settings", Command::openSettings, control(Qt::Key_Comma)),
              }};
    Menu window{loc.localized(QStringLiteral("menu.window")), true, true,
                {
                    item(loc, "menu.minimize", Command::minimize, control(Qt::Key_M)),
                    item(loc, "menu.zoom", Command::zoom),
                }};
    Menu help{loc.localized(QStringLiteral("menu.help")), false, false, {item(loc, "menu.about", Command::about)}};
    // Without an updater the item could only bring the program forward.
    if (AppUpdater::shared().canCheck())
        help.items.append(item(loc, "menu.checkUpdates", Command::checkForUpdates));
    return {file, edit, window, help};
}

bool isDelegateCommand(Command command)
{
    return command == Command::newSnippet || command == Command::focusSearch || command == Command::openSettings;
}

QMenuBar *build(const LocalizationManager &loc, const DelegateCommands &delegateCommands)
{
    auto *bar = new QMenuBar();
    const QList<Menu> menus = model(loc);
    QStringList menuTitles;
    for (const Menu &description : menus)
        menuTitles.append(description.title);
    const QStringList menuTexts = MenuMnemonics::assign(menuTitles);
    for (qsizetype menuIndex = 0; menuIndex < menus.size(); ++menuIndex) {
        const Menu &description = menus[menuIndex];
        QMenu *menu = bar->addMenu(menuTexts[menuIndex]);
        QStringList itemTitles;
        for (const Item &entry : description.items)
            itemTitles.append(entry.title);
        const QStringList itemTexts = MenuMnemonics::assign(itemTitles);
        for (qsizetype itemIndex = 0; itemIndex < description.items.size(); ++itemIndex) {
            const Item &entry = description.items[itemIndex];
            if (entry.isSeparator) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(itemTexts[itemIndex]);
            action->setShortcut(entry.shortcut);
            const Command command = *entry.command;
            action->setData(int(command));
            if (isDelegateCommand(command)) {
                QObject::connect(action, &QAction::triggered, bar, [delegateCommands, command] {
                    if (delegateCommands)
                        delegateCommands(command);
                });
            } else {
                QObject::connect(action, &QAction::triggered, bar, [command] {
                    if (StandardCommands::canPerform(command))
                        StandardCommands::perform(command);
                });
            }
        }
        if (description.autoEnables)
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshEnabledStates(menu); });
        if (description.listsWindows)
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshWindowList(menu); });
    }
    return bar;
}

} // namespace MainMenu
