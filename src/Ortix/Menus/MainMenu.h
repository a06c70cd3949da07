#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class LocalizationManager;
class QMenuBar;

// The main window's menu bar, laid out as Linux programs lay theirs out: File (with Quit), Edit
// (with Settings at its end), Window and Help (with About). Titles are looked up when the menu is
// built, so the delegate builds a new one whenever the interface language changes. The menu is
// first described as a model (testable without widgets), then built, with a mnemonic letter for
// every title (see MenuMnemonics).
//
// Key equivalents use Control where the other platform uses Command. The desktop has no "hide the
// application" of its own (a window minimizes, the tray keeps the program), so there is no Hide
// item; Zoom maximizes the window, or restores a maximized one.
namespace MainMenu {

enum class Command {
    about,
    checkForUpdates,
    openSettings,
    quit,
    newSnippet,
    closeWindow,
    undo,
    redo,
    cut,
    copy,
    paste,
    deleteSelection,
    selectAll,
    focusSearch,
    minimize,
    zoom,
};

// One entry of a menu: a separator, or a titled command with an optional key equivalent.
struct Item {
    bool isSeparator = false;
    QString title;
    std::optional<Command> command;
    QKeySequence shortcut;

    bool operator==(const Item &) const = default;
};

struct Menu {
    QString title;
    // On: an item is enabled only while something can carry out its command. Off: every item
    // stays enabled and one that finds nothing to act on does nothing.
    bool autoEnables = true;
    // The open windows are listed at the end of this menu.
    bool listsWindows = false;
    QList<Item> items;

    bool operator==(const Menu &) const = default;
};

// The four menus in menu-bar order (File, Edit, Window, Help), their titles in `loc`'s language.
QList<Menu> model(const LocalizationManager &loc);

// The commands that open the main window and post a command notification (new snippet, find
// snippet, settings): carried out by the delegate, not by the focused window.
bool isDelegateCommand(Command command);

using DelegateCommands = std::function<void(Command)>;

// A new menu bar for model(loc). The delegate's commands go to `delegateCommands`; the others go
// to whatever can carry them out: the focused text field, the active window or the application.
// The caller owns the menu bar (a main window takes it with setMenuBar).
QMenuBar *build(const LocalizationManager &loc, const DelegateCommands &delegateCommands);

} // namespace MainMenu
