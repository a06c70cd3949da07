#include "Menus/TrayController.h"

#include "Expansion/KeyboardAccessMonitor.h"
#include "Expansion/ApplicationExclusion.h"
#include "Desktop/AppUpdater.h"
#include "Logging/Log.h"
#include "Expansion/HotkeyFormatter.h"
#include "Localization/LocalizationManager.h"
#include "Menus/MenuMnemonics.h"
#include "Menus/TrayIconAccessibility.h"
#include "Menus/TrayIconArtwork.h"
#include "Platform/Backend.h"
#include "Platform/HotKeyService.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/ControlStyle.h"
#include "UI/SystemSymbol.h"
#include "UI/ThemeChoice.h"

#include <QAction>
#include <QCollator>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <utility>

using StatusMenu::Action;
using StatusMenu::Item;
using StatusMenu::Items;

const QString TrayController::productName = QStringLiteral("Ortix Duvorera");

namespace {

// What the grant-permission item tells the monitor about who asked.
const QString grantReason = QStringLiteral("menu bar");

Item titled(const QString &title, Action action)
{
    Item item;
    item.title = title;
    item.action = action;
    return item;
}

// Menu texts are plain text: an ampersand is no mnemonic, a tab would start the key column and a
// line break has no place in a menu. Each item that can be chosen, but the copy items, which stand
// in for their insert item, gets a mnemonic letter.
QString plainTitle(const Item &item)
{
    QString title = item.title;
    for (QChar &character : title) {
        if (character == u'\t' || character == u'\n' || character == u'\r')
            character = u' ';
    }
    return title;
}

// `title` is the item's title as a menu text, its mnemonic marked.
QString menuText(const Item &item, const QString &title)
{
    // The key column is written out rather than left to the menu, which would name the Super key
    // "Meta".
    QString detail = item.detail;
    if (detail.isEmpty() && !item.keyEquivalent.isEmpty())
        detail = HotkeyFormatter::chord(item.keyModifiers, Text::upper(item.keyEquivalent));
    if (detail.isEmpty())
        return title;
    detail.replace(u'&', QStringLiteral("&&"));
    return title + u'\t' + detail;
}

} // namespace

TrayController::TrayController(Store &store, const LocalizationManager &loc, AppearanceSettings &appearance,
                                         KeyboardAccessMonitor &keyboardAccess, Platform::Backend &backend, Actions actions,
                                         QSystemTrayIcon *startingIcon, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_keyboardAccess(keyboardAccess)
    , m_backend(backend)
    , m_actions(std::move(actions))
    , m_granted(keyboardAccess.isGranted())
    , m_menu(std::make_unique<QMenu>())
    , m_startingIcon(startingIcon)
{
    m_menu->setToolTipsVisible(true);
    // The base style outlines a check box in a menu in a shade of the menu's own surface, which
    // vanishes on the dark one; the program's control style outlines it as its windows do.
    m_menu->setStyle(ControlStyle::instance());
    m_menu->installEventFilter(this);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayController::menuAboutToShow);
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] { setAltHeld(false); });

    connect(&m_appearance, &AppearanceSettings::showTrayIconChanged, this, &TrayController::setVisible);
    // Each of these signals comes after its change is in place, so the icon's texts are those of
    // the new language and the new permission state.
    connect(&m_store, &Store::settingsChanged, this, &TrayController::updateIcon);
    connect(&m_loc, &LocalizationManager::languageChanged, this, &TrayController::updateIcon);
    connect(&m_keyboardAccess, &KeyboardAccessMonitor::isGrantedChanged, this, &TrayController::setGranted);
    // The groups' submenus list snippets with their triggers in the interface's language; an open
    // menu keeps them until it closes, and the next opening makes them anew.
    const auto groupMenusStale = [this] { m_groupMenusStale = true; };
    connect(&m_store, &Store::groupsChanged, this, groupMenusStale);
    connect(&m_store, &Store::settingsChanged, this, groupMenusStale);
    connect(&m_loc, &LocalizationManager::languageChanged, this, groupMenusStale);
    // The icon sits on the desktop's panel, so it follows the desktop's shade, not the theme the
    // program's own windows are forced into.
    if (ApplicationAppearance *look = ApplicationAppearance::instance()) {
        connect(look, &ApplicationAppearance::desktopPrefersDarkChanged, this, &TrayController::updateIcon);
        // The menu is the program's own and follows its look; an open one keeps its items (and
        // the one under the pointer), and only their symbols take the new text colour.
        connect(look, &ApplicationAppearance::darkChanged, this, [this] { tintSymbols(m_menu.get()); });
    }

    setVisible(m_appearance.showTrayIcon());
    delete m_startingIcon;
    m_startingIcon = nullptr;
}

TrayController::~TrayController()
{
    delete m_trayIcon;
}

QImage TrayController::icon(bool paused, bool warning, bool dark, qreal devicePixelRatio, int size)
{
    return TrayIconArtwork::image(size, paused, warning, dark, devicePixelRatio);
}

QString TrayController::statusText() const
{
    return statusText(m_loc, m_store.settings().expansionEnabled, m_granted);
}

QString TrayController::statusText(const LocalizationManager &loc, bool expansionEnabled, bool granted)
{
    if (!granted)
        return loc.localized(QStringLiteral("status.accessibilityTooltip"));
    return loc.localized(expansionEnabled ? QStringLiteral("status.expansionOn") : QStringLiteral("status.expansionOff"));
}

namespace {

// The name of the symbol an item shows, kept on its action to tint it again.
constexpr char symbolProperty[] = "ortixSymbol";
// The id of the group whose snippets a kept submenu lists.
constexpr char groupMenuProperty[] = "ortixGroup";

// A group's item: its submenu lists the group's snippets as it first opens.
bool isGroupItem(const Item &item)
{
    return item.submenu.empty() && item.value.canConvert<QUuid>();
}

QIcon trayImage(bool paused, bool warning)
{
    const bool dark = ApplicationAppearance::instance() && ApplicationAppearance::instance()->desktopPrefersDark();
    // Every size a panel asks for, drawn for it rather than scaled from another.
    QIcon image;
    for (const int size : TrayIconArtwork::sizes) {
        for (const qreal ratio : {1.0, 2.0})
            image.addPixmap(QPixmap::fromImage(TrayController::icon(paused, warning, dark, ratio, size)));
    }
    return image;
}

void describeTrayIcon(QSystemTrayIcon *trayIcon, const QString &status, bool granted)
{
    trayIcon->setToolTip(granted ? TrayController::productName + QStringLiteral(" \u00b7 ") + status : status);
    TrayIconAccessibility::describeHosts(TrayController::productName, status);
}

} // namespace

QSystemTrayIcon *TrayController::showStartingIcon(const LocalizationManager &loc,
                                                       const AppearanceSettings &appearance, bool expansionEnabled,
                                                       bool granted)
{
    if (!appearance.showTrayIcon())
        return nullptr;
    auto *trayIcon = new QSystemTrayIcon;
    trayIcon->setIcon(trayImage(!expansionEnabled, !granted));
    trayIcon->show();
    Log::write(QStringLiteral("tray icon shown"));
    describeTrayIcon(trayIcon, statusText(loc, expansionEnabled, granted), granted);
    return trayIcon;
}

void TrayController::setVisible(bool visible)
{
    if (visible && !m_trayIcon) {
        const bool started = m_startingIcon;
        m_trayIcon = started ? std::exchange(m_startingIcon, nullptr) : new QSystemTrayIcon;
        m_trayIcon->setParent(this);
        m_trayIcon->setContextMenu(m_menu.get());
        // A plain click opens the menu too, as on panels that show it only on a click.
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_menu->popup(QCursor::pos());
        });
        if (!started) {
            // A tray icon shown without a picture is an empty slot on the panel until updateIcon.
            m_trayIcon->setIcon(trayImage(!m_store.settings().expansionEnabled, !m_granted));
            m_trayIcon->show();
            Log::write(QStringLiteral("tray icon shown"));
        }
        // After show(), which makes the window an embedding panel shows, so it is described too.
        updateIcon();
    } else if (!visible && m_trayIcon) {
        m_trayIcon->hide();
        delete m_trayIcon;
        m_trayIcon = nullptr;
    }
}

void TrayController::setGranted(bool granted)
{
    m_granted = granted;
    updateIcon();
}

void TrayController::updateIcon()
{
    if (!m_trayIcon)
        return;
    m_trayIcon->setIcon(trayImage(!m_store.settings().expansionEnabled, !m_granted));
    describeTrayIcon(m_trayIcon, statusText(), m_granted);
}

StatusMenu::Items TrayController::menuModel() const
{
    return menuModel(true);
}

StatusMenu::Items TrayController::menuModel(bool withSnippets) const
{
    const AppSettings settings = m_store.settings();
    const bool listsSnippets = settings.menuShowsSnippets && !m_store.groups().isEmpty();
    Items items;

    if (!m_granted) {
        Item grant = titled(m_loc.localized(QStringLiteral("status.accessibilityNeeded")), Action::grantKeyboardAccess);
        grant.symbol = QStringLiteral("exclamationmark.triangle.fill");
        grant.emphasized = true;
        items.push_back(grant);
        items.push_back(StatusMenu::separator());
    }
    if (listsSnippets) {
        Item hint = titled(m_loc.localized(QStringLiteral("status.optionHint")), Action::none);
        hint.enabled = false;
        items.push_back(hint);
        items.push_back(StatusMenu::separator());
    }

    const Platform::KeyboardLayoutService &layout = m_backend.keyboardLayout();
    const auto hotKey = [&layout](Item &item, quint32 keyCode, quint32 modifiers) {
        // Only a key with a one-character name can label the item; the hot key itself is global.
        if (keyCode == 0)
            return;
        const QString name = Text::lower(HotkeyFormatter::keyName(keyCode, layout));
        if (Text::length(name) != 1)
            return;
        item.keyEquivalent = name;
        item.keyModifiers = modifiers & (Platform::HotKeyMask::command | Platform::HotKeyMask::option
                                         | Platform::HotKeyMask::control | Platform::HotKeyMask::shift);
    };

    Item search = titled(m_loc.localized(QStringLiteral("status.searchSnippets")), Action::openSearch);
    search.enabled = settings.inlineSearchEnabled;
    hotKey(search, settings.inlineSearchKeyCode, settings.inlineSearchModifiers);
    items.push_back(search);

    Item quickAdd = titled(m_loc.localized(QStringLiteral("status.quickAdd")), Action::quickAdd);
    hotKey(quickAdd, settings.quickAddKeyCode, settings.quickAddModifiers);
    items.push_back(quickAdd);

    Item pause = titled(m_loc.localized(settings.expansionEnabled ? QStringLiteral("status.pause")
                                                                  : QStringLiteral("status.resume")),
                        Action::togglePause);
    hotKey(pause, settings.pauseKeyCode, settings.pauseModifiers);
    items.push_back(pause);

    Item theme = titled(m_loc.localized(QStringLiteral("status.theme")), Action::none);
    theme.hasSubmenu = true;
    for (ThemeChoice choice : ThemeChoices::allCases()) {
        const QString raw = ThemeChoices::rawValue(choice);
        const QString titleKey = QStringLiteral("theme.") + raw;
        Item entry = titled(m_loc.localized(titleKey), Action::setTheme);
        entry.value = raw;
        entry.checked = m_appearance.theme() == choice;
        theme.submenu.push_back(entry);
    }
    items.push_back(theme);

    const Platform::FrontApplication front = m_backend.frontApplication().frontApplication();
    if (front.isValid() && !front.windowClass.isEmpty() && !isThisProgram(front)) {
        // The class is all a window tells of its application here; it names the application too.
        Item exclude = titled(m_loc.localized(QStringLiteral("status.excludeApp"), {front.windowClass}),
                              Action::toggleAppExclusion);
        // The entry as the list holds it, so choosing the item again removes what the chooser added.
        exclude.value = ApplicationExclusion::listedEntry(front.windowClass, settings.excludedWindowClasses)
                            .value_or(front.windowClass);
        exclude.checked = ApplicationExclusion::excludes(settings, front.windowClass);
        items.push_back(exclude);
    }
    if (m_backend.inputAccess().isKeyboardGrabbedElsewhere()) {
        Item secure = titled(m_loc.localized(QStringLiteral("status.secureInput")), Action::none);
        secure.enabled = false;
        items.push_back(secure);
    }
    items.push_back(StatusMenu::separator());

    // These items show no key: Control+O, Control+, and Control+Q work inside the main window
    // only, not while the tray menu is open over another program.
    items.push_back(titled(m_loc.localized(QStringLiteral("status.openOrtix")), Action::openManager));
    items.push_back(titled(m_loc.localized(QStringLiteral("menu.settings")), Action::openSettings));
    // Without an updater behind it the item could only bring the program forward.
    if (AppUpdater::shared().canCheck())
        items.push_back(titled(m_loc.localized(QStringLiteral("menu.checkUpdates")), Action::checkForUpdates));

    if (listsSnippets) {
        items.push_back(StatusMenu::separator());
        const Items groups = groupItems(withSnippets);
        items.insert(items.end(), groups.begin(), groups.end());
    }
    items.push_back(StatusMenu::separator());
    items.push_back(titled(m_loc.localized(QStringLiteral("menu.quit")), Action::quit));
    return items;
}

StatusMenu::Items TrayController::groupItems(bool withSnippets) const
{
    Items items;
    for (const SnippetGroup &group : m_store.groups()) {
        Item groupItem = titled(group.name, Action::none);
        groupItem.hasSubmenu = true;
        groupItem.value = group.id;
        if (!group.enabled)
            groupItem.toolTip = m_loc.localized(QStringLiteral("snippets.group.disabled.help"));
        if (withSnippets)
            groupItem.submenu = groupSubmenu(group);
        items.push_back(groupItem);
    }
    return items;
}

StatusMenu::Items TrayController::groupSubmenu(const SnippetGroup &group) const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    Items items;
    QList<Snippet> listed;
    for (const Snippet &snippet : group.snippets) {
        if (snippet.enabled && !snippet.abbreviation.isEmpty())
            listed.append(snippet);
    }
    if (listed.isEmpty()) {
        Item empty = titled(m_loc.localized(QStringLiteral("status.groupEmpty")), Action::none);
        empty.enabled = false;
        items.push_back(empty);
    }
    std::stable_sort(listed.begin(), listed.end(), [&collator](const Snippet &a, const Snippet &b) {
        return collator.compare(a.displayTitle(), b.displayTitle()) < 0;
    });
    for (const Snippet &snippet : std::as_const(listed)) {
        const QString trigger = m_store.trigger(snippet, group);
        Item insert = titled(snippet.displayTitle(), Action::insertSnippet);
        insert.detail = trigger;
        insert.value = snippet.id;
        items.push_back(insert);

        Item copy = titled(m_loc.localized(QStringLiteral("status.copyItem"), {snippet.displayTitle()}),
                           Action::copySnippet);
        copy.detail = trigger;
        copy.value = snippet.id;
        copy.isAlternate = true;
        copy.keyModifiers = Platform::HotKeyMask::option;
        items.push_back(copy);
    }
    return items;
}

void TrayController::fillGroupSubmenu(QMenu *submenu, const QUuid &groupID)
{
    submenu->clear();
    const std::optional<qsizetype> index = m_store.groupIndex(groupID);
    if (index) {
        fill(submenu, groupSubmenu(m_store.groups().at(*index)));
    } else {
        Item empty = titled(m_loc.localized(QStringLiteral("status.groupEmpty")), Action::none);
        empty.enabled = false;
        fill(submenu, {empty});
    }
    setAltHeld(m_altHeld);
}

QString TrayController::dumpMenu() const
{
    return StatusMenu::dump(menuModel());
}

bool TrayController::isThisProgram(const Platform::FrontApplication &application) const
{
    return application.pid && *application.pid == qint32(QCoreApplication::applicationPid());
}

void TrayController::menuAboutToShow()
{
    const Platform::FrontApplication front = m_backend.frontApplication().frontApplication();
    m_targetApp = front.isValid() && !isThisProgram(front) ? std::optional(front) : std::nullopt;

    StatusMenu::Items items = menuModel(false);
    if (m_groupMenusStale) {
        for (QMenu *submenu : std::as_const(m_groupMenus))
            submenu->deleteLater();
        m_groupMenus.clear();
        m_insertActions.clear();
        m_copyActions.clear();
        m_groupMenusStale = false;
        m_shownItems.reset();
    }
    // Laying out a menu of a thousand groups again costs more than the rest of an opening: a menu
    // whose items are all as they were stays as it is.
    if (m_shownItems != items) {
        for (QMenu *child : m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
            if (m_groupMenus.value(child->property(groupMenuProperty).toUuid()) != child)
                child->deleteLater();
        }
        m_menu->clear();
        fill(m_menu.get(), items);
        m_shownItems = std::move(items);
    }
    setAltHeld(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
}

void TrayController::fill(QMenu *menu, const StatusMenu::Items &items)
{
    const QColor symbolColor = menu->palette().color(QPalette::WindowText);
    // Notes that cannot be chosen take no letter from the items that can.
    const auto takesMnemonic = [](const Item &item) { return !item.isSeparator && !item.isAlternate && item.enabled; };
    QStringList titles;
    for (const Item &item : items) {
        if (takesMnemonic(item))
            titles.append(plainTitle(item));
    }
    const QStringList marked = MenuMnemonics::assign(titles);
    qsizetype nextMarked = 0;
    for (const Item &item : items) {
        if (item.isSeparator) {
            menu->addSeparator();
            continue;
        }
        const QString title =
            takesMnemonic(item) ? marked[nextMarked++] : plainTitle(item).replace(u'&', QStringLiteral("&&"));
        if (item.hasSubmenu && isGroupItem(item) && menu == m_menu.get()) {
            // A group's submenu is kept, and its snippets listed as it first opens; until then it
            // holds a stand-in, as a menu without items would not open.
            const QUuid group = item.value.toUuid();
            QMenu *submenu = m_groupMenus.value(group);
            if (submenu && submenu->menuAction()->associatedObjects().contains(menu)) {
                // Another group with the same id: it gets a submenu of its own for this opening.
                submenu = nullptr;
            } else if (submenu) {
                submenu->setTitle(menuText(item, title));
            }
            if (!submenu) {
                submenu = new QMenu(menuText(item, title), menu);
                submenu->setToolTipsVisible(true);
                submenu->setStyle(ControlStyle::instance());
                submenu->installEventFilter(this);
                submenu->addAction(QString())->setEnabled(false);
                connect(submenu, &QMenu::aboutToShow, this, [this, submenu, group, filled = false]() mutable {
                    if (!std::exchange(filled, true))
                        fillGroupSubmenu(submenu, group);
                });
                if (!m_groupMenus.contains(group)) {
                    submenu->setProperty(groupMenuProperty, group);
                    m_groupMenus.insert(group, submenu);
                }
            }
            QAction *action = menu->addMenu(submenu);
            action->setToolTip(item.toolTip);
            continue;
        }
        if (item.hasSubmenu) {
            auto *submenu = new QMenu(menuText(item, title), menu);
            submenu->setToolTipsVisible(true);
            submenu->setStyle(ControlStyle::instance());
            submenu->installEventFilter(this);
            fill(submenu, item.submenu);
            QAction *action = menu->addMenu(submenu);
            action->setToolTip(item.toolTip);
            continue;
        }
        QAction *action = menu->addAction(menuText(item, title));
        action->setEnabled(item.enabled);
        if (!item.symbol.isEmpty()) {
            action->setIcon(SystemSymbol::icon(item.symbol, symbolColor));
            action->setProperty(symbolProperty, item.symbol);
        }
        if (item.emphasized) {
            QFont font = menu->font();
            font.setWeight(QFont::DemiBold);
            action->setFont(font);
        }
        if (item.action == Action::setTheme || item.action == Action::toggleAppExclusion) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        if (!item.toolTip.isEmpty())
            action->setToolTip(item.toolTip);
        if (item.action == Action::insertSnippet)
            m_insertActions.append(action);
        if (item.isAlternate)
            m_copyActions.append(action);
        connect(action, &QAction::triggered, this, [this, action = item.action, value = item.value] {
            Item chosen;
            chosen.action = action;
            chosen.value = value;
            perform(chosen);
        });
    }
}

void TrayController::tintSymbols(QMenu *menu)
{
    const QColor symbolColor = menu->palette().color(QPalette::WindowText);
    for (QAction *action : menu->actions()) {
        if (action->menu())
            tintSymbols(action->menu());
        const QString symbol = action->property(symbolProperty).toString();
        if (!symbol.isEmpty())
            action->setIcon(SystemSymbol::icon(symbol, symbolColor));
    }
}

void TrayController::setAltHeld(bool held)
{
    m_altHeld = held;
    // Each copy item follows its insert item in the same submenu; the highlighted one hands its
    // highlight to its partner, so Return chooses what the menu now shows.
    const QList<QPointer<QAction>> &shown = held ? m_copyActions : m_insertActions;
    const QList<QPointer<QAction>> &hidden = held ? m_insertActions : m_copyActions;
    for (const QPointer<QAction> &action : shown) {
        if (action)
            action->setVisible(true);
    }
    for (const QPointer<QAction> &action : hidden) {
        if (!action)
            continue;
        auto *menu = qobject_cast<QMenu *>(action->parent());
        if (menu && menu->activeAction() == action) {
            const QList<QAction *> actions = menu->actions();
            const qsizetype index = actions.indexOf(action.data());
            const qsizetype partner = held ? index + 1 : index - 1;
            if (partner >= 0 && partner < actions.size())
                menu->setActiveAction(actions[partner]);
        }
        action->setVisible(false);
    }
}

bool TrayController::eventFilter(QObject *watched, QEvent *event)
{
    if (qobject_cast<QMenu *>(watched) && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Alt) {
            if (!key->isAutoRepeat())
                setAltHeld(event->type() == QEvent::KeyPress);
            // The style's menu-bar handling would close the menu on Alt; here Alt switches the
            // snippet items to copying, as the menu's hint says, and nothing else.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<Snippet> TrayController::snippet(const QVariant &id) const
{
    if (!id.canConvert<QUuid>())
        return std::nullopt;
    const QUuid uuid = id.toUuid();
    if (uuid.isNull())
        return std::nullopt;
    for (const Snippet &candidate : m_store.allSnippets()) {
        if (candidate.id == uuid)
            return candidate;
    }
    return std::nullopt;
}

void TrayController::perform(const StatusMenu::Item &item)
{
    switch (item.action) {
    case Action::none:
        return;
    case Action::insertSnippet:
        if (const std::optional<Snippet> chosen = snippet(item.value)) {
            if (m_altHeld || QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier))
                m_actions.copy(*chosen);
            else
                m_actions.insert(*chosen, m_targetApp);
        }
        return;
    case Action::copySnippet:
        if (const std::optional<Snippet> chosen = snippet(item.value))
            m_actions.copy(*chosen);
        return;
    case Action::togglePause: {
        AppSettings settings = m_store.settings();
        settings.expansionEnabled = !settings.expansionEnabled;
        m_store.setSettings(settings);
        return;
    }
    case Action::setTheme:
        if (item.value.typeId() == QMetaType::QString) {
            if (const std::optional<ThemeChoice> theme = ThemeChoices::fromRawValue(item.value.toString()))
                m_appearance.setTheme(*theme);
        }
        return;
    case Action::toggleAppExclusion: {
        if (item.value.typeId() != QMetaType::QString)
            return;
        const QString windowClass = item.value.toString();
        AppSettings settings = m_store.settings();
        if (const qsizetype index = settings.excludedWindowClasses.indexOf(windowClass); index >= 0)
            settings.excludedWindowClasses.removeAt(index);
        else
            settings.excludedWindowClasses.append(windowClass);
        m_store.setSettings(settings);
        return;
    }
    case Action::openManager:
        // After the menu has closed, so the window opens on top of it.
        QTimer::singleShot(0, this, [this] { m_actions.openManager(); });
        return;
    case Action::openSettings:
        QTimer::singleShot(0, this, [this] { m_actions.openSettings(); });
        return;
    case Action::openSearch:
        m_actions.openSearch();
        return;
    case Action::quickAdd:
        m_actions.quickAdd();
        return;
    case Action::grantKeyboardAccess:
        m_keyboardAccess.requestAndOpenSettings(grantReason);
        return;
    case Action::checkForUpdates:
        AppUpdater::shared().checkNow();
        return;
    case Action::quit:
        QCoreApplication::quit();
        return;
    }
}
