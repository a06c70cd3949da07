#include "Menus/StatusBarController.h"

#include "Expansion/AccessibilityMonitor.h"
#include "App/AppUpdater.h"
#include "Expansion/HotkeyFormatter.h"
#include "Localization/LocalizationManager.h"
#include "Platform/Backend.h"
#include "Platform/HotKeyService.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/SystemSymbol.h"
#include "UI/ThemeChoice.h"
#include "UI/Typography.h"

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

using StatusMenu::Action;
using StatusMenu::Item;
using StatusMenu::Items;

const QString StatusBarController::productName = QStringLiteral("Ortix Duvorera");

namespace {

// The icon's size in logical pixels.
constexpr qreal iconWidth = 22;
constexpr qreal iconHeight = 16;
// The product's mark inside the square.
const QString productLetter = QStringLiteral("O");

// What the grant-permission item tells the monitor about who asked.
const QString grantReason = QStringLiteral("menu bar");

// The icon's shapes are laid out from its bottom-left corner, y upwards.
QRectF fromBottom(qreal x, qreal y, qreal width, qreal height)
{
    return QRectF(x, iconHeight - y - height, width, height);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

Item titled(const QString &title, Action action)
{
    Item item;
    item.title = title;
    item.action = action;
    return item;
}

// A key equivalent for a menu item of the other platform's Command shortcuts: Control here.
void controlKey(Item &item, const char *key)
{
    item.keyEquivalent = QString::fromLatin1(key);
    item.keyModifiers = Platform::HotKeyMask::control;
}

// Menu texts are plain text: an ampersand is no mnemonic, a tab would start the shortcut column
// and a line break has no place in a menu.
QString menuText(const Item &item)
{
    QString title = item.title;
    title.replace(u'&', QStringLiteral("&&"));
    for (QChar &character : title) {
        if (character == u'\t' || character == u'\n' || character == u'\r')
            character = u' ';
    }
    if (item.detail.isEmpty())
        return title;
    QString detail = item.detail;
    detail.replace(u'&', QStringLiteral("&&"));
    return title + u'\t' + detail;
}

// Keys whose names are glyphs rather than the character they type.
Qt::Key glyphKey(QChar glyph)
{
    switch (glyph.unicode()) {
    case 0x21A9: return Qt::Key_Return;
    case 0x21E5: return Qt::Key_Tab;
    case 0x2423: return Qt::Key_Space;
    case 0x232B: return Qt::Key_Backspace;
    case 0x238B: return Qt::Key_Escape;
    case 0x2190: return Qt::Key_Left;
    case 0x2192: return Qt::Key_Right;
    case 0x2191: return Qt::Key_Up;
    case 0x2193: return Qt::Key_Down;
    default: return Qt::Key(glyph.toUpper().unicode());
    }
}

QKeySequence shortcut(const Item &item)
{
    if (item.keyEquivalent.size() != 1)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (item.keyModifiers & Platform::HotKeyMask::command)
        modifiers |= Qt::MetaModifier;
    if (item.keyModifiers & Platform::HotKeyMask::option)
        modifiers |= Qt::AltModifier;
    if (item.keyModifiers & Platform::HotKeyMask::control)
        modifiers |= Qt::ControlModifier;
    if (item.keyModifiers & Platform::HotKeyMask::shift)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, glyphKey(item.keyEquivalent.front())));
}

} // namespace

StatusBarController::StatusBarController(Store &store, const LocalizationManager &loc, AppearanceSettings &appearance,
                                         AccessibilityMonitor &accessibility, Platform::Backend &backend, Actions actions,
                                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_accessibility(accessibility)
    , m_backend(backend)
    , m_actions(std::move(actions))
    , m_granted(accessibility.isGranted())
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->setToolTipsVisible(true);
    m_menu->installEventFilter(this);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusBarController::menuAboutToShow);
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] { setOptionHeld(false); });

    connect(&m_appearance, &AppearanceSettings::showMenuBarIconChanged, this, &StatusBarController::setVisible);
    // Each of these signals comes after its change is in place, so the icon's texts are those of
    // the new language and the new permission state.
    connect(&m_store, &Store::settingsChanged, this, &StatusBarController::updateIcon);
    connect(&m_loc, &LocalizationManager::languageChanged, this, &StatusBarController::updateIcon);
    connect(&m_accessibility, &AccessibilityMonitor::isGrantedChanged, this, &StatusBarController::setGranted);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &StatusBarController::updateIcon);

    setVisible(m_appearance.showMenuBarIcon());
}

StatusBarController::~StatusBarController()
{
    delete m_trayIcon;
}

QImage StatusBarController::icon(bool paused, bool warning, bool dark, qreal devicePixelRatio)
{
    QImage image(QSize(qRound(iconWidth * devicePixelRatio), qRound(iconHeight * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter, paused, warning, dark);
    return image;
}

void StatusBarController::paintIcon(QPainter &painter, bool paused, bool warning, bool dark)
{
    // The state is carried by strength alone, the way a monochrome panel icon must: paused dims
    // the square, the marks beside it stay solid.
    const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor base = withAlpha(ink, paused ? 0.45 : 1.0);
    const QColor frame = withAlpha(ink, paused ? 0.35 : 0.75);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(base, 1.4));
    painter.drawRoundedRect(fromBottom(0.7, 0.7, 14.6, 14.6), 3.4, 3.4);
    painter.setPen(QPen(frame, 0.8));
    painter.drawRoundedRect(fromBottom(3.1, 3.1, 9.8, 9.4), 1.8, 1.8);

    QFont font;
    font.setFamilies(Typography::families(false));
    font.setPixelSize(7);
    font.setWeight(QFont::ExtraBold);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(productLetter);
    const qreal height = metrics.height();
    painter.setFont(font);
    painter.setPen(base);
    // The letter's line box is centred on (8, 7.8) from the bottom.
    painter.drawText(QPointF(8 - width / 2, iconHeight - 7.8 - height / 2 + metrics.ascent()), productLetter);

    if (warning) {
        painter.fillRect(fromBottom(18.5, 5.5, 2.2, 9.0), ink);
        painter.fillRect(fromBottom(18.5, 1.0, 2.2, 2.4), ink);
    } else if (paused) {
        painter.fillRect(fromBottom(17, 1, 2, 6), ink);
        painter.fillRect(fromBottom(20, 1, 2, 6), ink);
    }
    painter.restore();
}

QString StatusBarController::statusText() const
{
    if (!m_granted)
        return m_loc.localized(QStringLiteral("status.accessibilityTooltip"));
    return m_loc.localized(m_store.settings().expansionEnabled ? QStringLiteral("status.expansionOn")
                                                               : QStringLiteral("status.expansionOff"));
}

void StatusBarController::setVisible(bool visible)
{
    if (visible && !m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(this);
        m_trayIcon->setContextMenu(m_menu.get());
        // A plain click opens the menu too, as on panels that show it only on a click.
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_menu->popup(QCursor::pos());
        });
        updateIcon();
        m_trayIcon->show();
    } else if (!visible && m_trayIcon) {
        m_trayIcon->hide();
        delete m_trayIcon;
        m_trayIcon = nullptr;
    }
}

void StatusBarController::setGranted(bool granted)
{
    m_granted = granted;
    updateIcon();
}

void StatusBarController::updateIcon()
{
    if (!m_trayIcon)
        return;
    const bool paused = !m_store.settings().expansionEnabled;
    const bool warning = !m_granted;
    const bool dark = ApplicationAppearance::instance() && ApplicationAppearance::instance()->isDark();
    QIcon image;
    for (const qreal ratio : {1.0, 2.0})
        image.addPixmap(QPixmap::fromImage(icon(paused, warning, dark, ratio)));
    m_trayIcon->setIcon(image);
    const QString status = statusText();
    m_trayIcon->setToolTip(m_granted ? productName + QStringLiteral(" \u00b7 ") + status : status);
}

StatusMenu::Items StatusBarController::menuModel() const
{
    const AppSettings settings = m_store.settings();
    const bool listsSnippets = settings.menuShowsSnippets && !m_store.groups().isEmpty();
    Items items;

    if (!m_granted) {
        Item grant = titled(m_loc.localized(QStringLiteral("status.accessibilityNeeded")), Action::grantAccessibility);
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
    if (front.isValid() && !front.bundleIdentifier.isEmpty() && !isThisProgram(front)) {
        // The class is all a window tells of its application here; it names the application too.
        Item exclude = titled(m_loc.localized(QStringLiteral("status.excludeApp"), {front.bundleIdentifier}),
                              Action::toggleAppExclusion);
        exclude.value = front.bundleIdentifier;
        exclude.checked = settings.isExcluded(front.bundleIdentifier);
        items.push_back(exclude);
    }
    if (m_backend.inputAccess().isSecureInputActive()) {
        Item secure = titled(m_loc.localized(QStringLiteral("status.secureInput")), Action::none);
        secure.enabled = false;
        items.push_back(secure);
    }
    items.push_back(StatusMenu::separator());

    Item manager = titled(m_loc.localized(QStringLiteral("status.openOrtix")), Action::openManager);
    controlKey(manager, "o");
    items.push_back(manager);
    Item settingsItem = titled(m_loc.localized(QStringLiteral("menu.settings")), Action::openSettings);
    controlKey(settingsItem, ",");
    items.push_back(settingsItem);
    items.push_back(titled(m_loc.localized(QStringLiteral("menu.checkUpdates")), Action::checkForUpdates));

    if (listsSnippets) {
        items.push_back(StatusMenu::separator());
        const Items groups = groupItems();
        items.insert(items.end(), groups.begin(), groups.end());
    }
    items.push_back(StatusMenu::separator());
    Item quit = titled(m_loc.localized(QStringLiteral("menu.quit")), Action::quit);
    controlKey(quit, "q");
    items.push_back(quit);
    return items;
}

StatusMenu::Items StatusBarController::groupItems() const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    Items items;
    for (const SnippetGroup &group : m_store.groups()) {
        Item groupItem = titled(group.name, Action::none);
        groupItem.hasSubmenu = true;
        if (!group.enabled)
            groupItem.toolTip = m_loc.localized(QStringLiteral("snippets.group.disabled.help"));

        QList<Snippet> listed;
        for (const Snippet &snippet : group.snippets) {
            if (snippet.enabled && !snippet.abbreviation.isEmpty())
                listed.append(snippet);
        }
        if (listed.isEmpty()) {
            Item empty = titled(m_loc.localized(QStringLiteral("status.groupEmpty")), Action::none);
            empty.enabled = false;
            groupItem.submenu.push_back(empty);
        }
        std::stable_sort(listed.begin(), listed.end(), [&collator](const Snippet &a, const Snippet &b) {
            return collator.compare(a.displayTitle(), b.displayTitle()) < 0;
        });
        for (const Snippet &snippet : std::as_const(listed)) {
            const QString trigger = m_store.trigger(snippet, group);
            Item insert = titled(snippet.displayTitle(), Action::insertSnippet);
            insert.detail = trigger;
            insert.value = snippet.id;
            groupItem.submenu.push_back(insert);

            Item copy = titled(m_loc.localized(QStringLiteral("status.copyItem"), {snippet.displayTitle()}),
                               Action::copySnippet);
            copy.detail = trigger;
            copy.value = snippet.id;
            copy.isAlternate = true;
            copy.keyModifiers = Platform::HotKeyMask::option;
            groupItem.submenu.push_back(copy);
        }
        items.push_back(groupItem);
    }
    return items;
}

QString StatusBarController::dumpMenu() const
{
    return StatusMenu::dump(menuModel());
}

bool StatusBarController::isThisProgram(const Platform::FrontApplication &application) const
{
    return application.pid && *application.pid == qint32(QCoreApplication::applicationPid());
}

void StatusBarController::menuAboutToShow()
{
    const Platform::FrontApplication front = m_backend.frontApplication().frontApplication();
    m_targetApp = front.isValid() && !isThisProgram(front) ? std::optional(front) : std::nullopt;

    for (QMenu *child : m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        child->deleteLater();
    m_menu->clear();
    m_insertActions.clear();
    m_copyActions.clear();
    fill(m_menu.get(), menuModel());
    setOptionHeld(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
}

void StatusBarController::fill(QMenu *menu, const StatusMenu::Items &items)
{
    const QColor symbolColor = menu->palette().color(QPalette::WindowText);
    for (const Item &item : items) {
        if (item.isSeparator) {
            menu->addSeparator();
            continue;
        }
        if (item.hasSubmenu) {
            auto *submenu = new QMenu(menuText(item), menu);
            submenu->setToolTipsVisible(true);
            submenu->installEventFilter(this);
            fill(submenu, item.submenu);
            QAction *action = menu->addMenu(submenu);
            action->setToolTip(item.toolTip);
            continue;
        }
        QAction *action = menu->addAction(menuText(item));
        action->setEnabled(item.enabled);
        if (!item.symbol.isEmpty())
            action->setIcon(SystemSymbol::icon(item.symbol, symbolColor));
        if (item.emphasized) {
            QFont font = menu->font();
            font.setWeight(QFont::DemiBold);
            action->setFont(font);
        }
        if (item.action == Action::setTheme || item.action == Action::toggleAppExclusion) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        if (const QKeySequence keys = shortcut(item); !keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutVisibleInContextMenu(true);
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

void StatusBarController::setOptionHeld(bool held)
{
    m_optionHeld = held;
    for (const QPointer<QAction> &action : std::as_const(m_insertActions)) {
        if (action)
            action->setVisible(!held);
    }
    for (const QPointer<QAction> &action : std::as_const(m_copyActions)) {
        if (action)
            action->setVisible(held);
    }
}

bool StatusBarController::eventFilter(QObject *watched, QEvent *event)
{
    if (qobject_cast<QMenu *>(watched) && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat())
            setOptionHeld(event->type() == QEvent::KeyPress);
    }
    return QObject::eventFilter(watched, event);
}

std::optional<Snippet> StatusBarController::snippet(const QVariant &id) const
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

void StatusBarController::perform(const StatusMenu::Item &item)
{
    switch (item.action) {
    case Action::none:
        return;
    case Action::insertSnippet:
        if (const std::optional<Snippet> chosen = snippet(item.value)) {
            if (m_optionHeld || QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier))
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
        const QString bundleID = item.value.toString();
        AppSettings settings = m_store.settings();
        if (const qsizetype index = settings.excludedBundleIDs.indexOf(bundleID); index >= 0)
            settings.excludedBundleIDs.removeAt(index);
        else
            settings.excludedBundleIDs.append(bundleID);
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
    case Action::grantAccessibility:
        m_accessibility.requestAndOpenSettings(grantReason);
        return;
    case Action::checkForUpdates:
        AppUpdater::shared().checkNow();
        return;
    case Action::quit:
        QCoreApplication::quit();
        return;
    }
}
