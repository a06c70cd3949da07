#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// The status menu as data: what TrayController builds each time the menu opens, turns into
// the tray's QMenu, and writes out as text for snapshot mode, without any tray being there.
namespace StatusMenu {

// What choosing an item does.
enum class Action {
    none,
    grantKeyboardAccess,
    openSearch,
    quickAdd,
    togglePause,
    setTheme,             // value: the theme's raw value
    toggleAppExclusion,   // value: the application's class (its bundle identifier here)
    openManager,
    openSettings,
    checkForUpdates,
    insertSnippet,        // value: the snippet's id
    copySnippet,          // value: the snippet's id
    quit,
};

struct Item {
    bool isSeparator = false;
    QString title;
    // Right-aligned after the title, as a second column (a snippet's trigger).
    QString detail;
    Action action = Action::none;
    QVariant value;
    bool enabled = true;
    bool checked = false;
    // Shown in place of the item before it while Alt is held.
    bool isAlternate = false;
    // The title drawn in the semibold face.
    bool emphasized = false;
    // System symbol name of the item's image; empty for none.
    QString symbol;
    // One lower-case character with a modifier mask of the library's hot-key bits (command 0x100,
    // shift 0x200, option 0x800, control 0x1000); empty for no key equivalent.
    QString keyEquivalent;
    quint32 keyModifiers = 0;
    QString toolTip;
    bool hasSubmenu = false;
    std::vector<Item> submenu;

    bool operator==(const Item &) const = default;
};

using Items = std::vector<Item>;

Item separator();

// The menu as text, one line per item and a line feed after each: separators as "———", other
// items as their title (tabs shown as "  ⇥  " before the detail), "[⌥] " before an alternate,
// the key equivalent after three blanks as the menu shows it ("Ctrl+Alt+Super+S"), "✓ " before
// a checked item, parentheses around a disabled item without action or submenu; submenus follow
// their item indented by two blanks per level.
QString dump(const Items &items);

} // namespace StatusMenu
