#pragma once

#include "Platform/FrontApplication.h"
#include "Model/Snippet.h"
#include "Menus/StatusMenu.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class KeyboardAccessMonitor;
class AppearanceSettings;
class LocalizationManager;
class QAction;
class QMenu;
class QSystemTrayIcon;
class Store;
struct SnippetGroup;

namespace Platform {
class Backend;
}

// The program's icon in the desktop's tray and its menu, the main surface while the program runs
// without a window. The icon shows whether expansion is on, paused, or cannot reach the keyboard;
// its tooltip says which. The menu is built anew from the library, the settings and the desktop's
// state every time it opens: search, quick add, pause, theme, excluding the front application,
// the manager window and settings, and every group's snippets to insert (or, with Alt held, to
// copy). A large library has a thousand groups: their submenus are kept from one opening to the
// next until the library, the settings or the language change, and a menu whose items are all as
// they were is shown as it stands.
//
// Pause, exclusion and theme are written straight into the Store and the AppearanceSettings; the
// rest goes to the delegate's actions. Main thread only.
class TrayController : public QObject
{
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> openManager;
        // Opens the manager window on its settings page.
        std::function<void()> openSettings;
        // Opens the search palette, or closes the open one.
        std::function<void()> openSearch;
        // Quick add from the front application's selection.
        std::function<void()> quickAdd;
        // Expands the snippet into the application that was in front when the menu opened (none
        // when there was none, or when it was this program).
        std::function<void(const Snippet &snippet, const std::optional<Platform::FrontApplication> &target)> insert;
        // Puts the snippet's rendered text on the clipboard.
        std::function<void(const Snippet &snippet)> copy;
    };

    // Title of the icon's status, before the state in the tooltip while the keyboard is reachable.
    static const QString productName;   // "Ortix Duvorera"

    // Shows the icon at once when the appearance settings ask for it. The backend tells the front
    // application, the secure-input state and the keyboard layout; the monitor whether the
    // keyboard is reachable.
    // `startingIcon` (see showStartingIcon) is taken over as the icon when one is to show, and
    // deleted otherwise.
    TrayController(Store &store, const LocalizationManager &loc, AppearanceSettings &appearance,
                        KeyboardAccessMonitor &keyboardAccess, Platform::Backend &backend, Actions actions,
                        QSystemTrayIcon *startingIcon = nullptr, QObject *parent = nullptr);
    ~TrayController() override;

    // The icon, `size` logical pixels square (see TrayIconArtwork): the program's icon in the
    // desktop's contrasting shade, dimmed and badged with two bars when paused, badged with an
    // exclamation mark when the keyboard cannot be reached (which wins over the bars).
    static QImage icon(bool paused, bool warning, bool dark = false, qreal devicePixelRatio = 1.0, int size = 22);

    // The tray icon of a start that is still reading the library, shown before the controller
    // exists: the icon and tooltip of the expansion switch and keyboard access given, and no menu,
    // as nothing of the library may show before it is loaded. Null when the appearance settings
    // hide the icon.
    static QSystemTrayIcon *showStartingIcon(const LocalizationManager &loc, const AppearanceSettings &appearance,
                                             bool expansionEnabled, bool granted);
    // The icon's status text for that state.
    static QString statusText(const LocalizationManager &loc, bool expansionEnabled, bool granted);

    // The menu as it would open now, the groups' submenus with their snippets.
    StatusMenu::Items menuModel() const;
    // The whole menu as text (see StatusMenu::dump).
    QString dumpMenu() const;

    // The tray's menu; brought up to date each time it is about to show. Alt, held or pressed while it or a
    // group's submenu is open, shows the copy items in place of the insert items until it is let go.
    QMenu *menu() const { return m_menu.get(); }
    // The tray icon while it is shown; null while the appearance settings hide it.
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    // The icon's status text (its tooltip).
    QString statusText() const;

private:
    void setVisible(bool visible);
    void updateIcon();
    void setGranted(bool granted);

    void menuAboutToShow();
    void fill(QMenu *menu, const StatusMenu::Items &items);
    // Draws the items' symbols again in the text colour of `menu` and its submenus as they are now.
    void tintSymbols(QMenu *menu);
    void setAltHeld(bool held);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void perform(const StatusMenu::Item &item);

    // The menu with the group items' submenus left empty when `withSnippets` is false: the tray's
    // menu fills each as it opens (see fill), so a large library costs the opening of the menu
    // only the groups, and a submenu only its own snippets.
    StatusMenu::Items menuModel(bool withSnippets) const;
    StatusMenu::Items groupItems(bool withSnippets) const;
    StatusMenu::Items groupSubmenu(const SnippetGroup &group) const;
    // The snippets' submenu of the group with that id, as it opens.
    void fillGroupSubmenu(QMenu *submenu, const QUuid &groupID);
    std::optional<Snippet> snippet(const QVariant &id) const;
    bool isThisProgram(const Platform::FrontApplication &application) const;

    Store &m_store;
    const LocalizationManager &m_loc;
    AppearanceSettings &m_appearance;
    KeyboardAccessMonitor &m_keyboardAccess;
    Platform::Backend &m_backend;
    Actions m_actions;

    bool m_granted = false;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_trayIcon = nullptr;
    // The starting icon until setVisible() takes it over.
    QSystemTrayIcon *m_startingIcon = nullptr;
    // The application in front when the menu opened; the next insert goes there.
    std::optional<Platform::FrontApplication> m_targetApp;
    // Alt held while the menu is open: copy items stand in for insert items.
    bool m_altHeld = false;
    QList<QPointer<QAction>> m_insertActions;
    QList<QPointer<QAction>> m_copyActions;
    // The items the menu shows now, and the groups' submenus by group id; `m_groupMenusStale` once
    // what their snippets and texts were made from changed.
    std::optional<StatusMenu::Items> m_shownItems;
    QHash<QUuid, QMenu *> m_groupMenus;
    bool m_groupMenusStale = false;
};
