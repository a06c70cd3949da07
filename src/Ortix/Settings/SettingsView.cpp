#include "Settings/SettingsView.h"

#include "Desktop/LoginItem.h"
#include "Logging/Log.h"
#include "Desktop/AppUpdater.h"
#include "Localization/LocalizationManager.h"
#include "Platform/InputAccessService.h"
#include "Settings/SettingsPrompts.h"
#include "Settings/SettingsTabBar.h"
#include "Snapshot/Snapshotter.h"
#include "Store/SyncFolderLibrary.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/ControlStyle.h"
#include "UI/ApplicationAppearance.h"
#include "UI/View.h"

#include <QCoreApplication>
#include <QEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int columnMaximumWidth = 760;
constexpr int permissionPollMs = 2000;

// The thin line under the tab bar, in the palette's `line` colour.
class Divider final : public QWidget
{
public:
    Divider(std::function<Palette()> palette, QWidget *parent)
        : QWidget(parent)
        , m_palette(std::move(palette))
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_palette().line.resolved()); }

private:
    std::function<Palette()> m_palette;
};

} // namespace

const QStringList &SettingsView::sectionKeys()
{
    static const QStringList keys = {
        QStringLiteral("settings.general.header"),    QStringLiteral("settings.appearance.header"),
        QStringLiteral("settings.menuBar.header"),    QStringLiteral("settings.prefix.header"),
        QStringLiteral("settings.quickAdd.header"),   QStringLiteral("settings.search.header"),
        QStringLiteral("settings.excluded.header"),   QStringLiteral("settings.icloud.header"),
        QStringLiteral("settings.permission.header"), QStringLiteral("settings.about.header"),
        QStringLiteral("settings.loadFailure.header"), QStringLiteral("settings.remoteChange.header"),
    };
    return keys;
}

SettingsView::SettingsView(const Services &services, std::function<void()> onBack, SettingsTab initialTab,
                           QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_onBack(std::move(onBack))
    , m_prompts(SettingsPrompts::real(services.loc, services.windows))
    , m_tab(initialTab)
    , m_keyboardAccessGranted(services.inputAccess && services.inputAccess->isAvailable())
    , m_launchAtLogin(LoginItem::isEnabled())
{
    setObjectName(QStringLiteral("settingsView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    const auto paletteNow = [this] { return palette(); };
    m_tabBar = new SettingsTabBar(m_services.loc, paletteNow, this);
    connect(m_tabBar, &SettingsTabBar::tabPressed, this, &SettingsView::setTab);
    stack->addWidget(m_tabBar);
    stack->addWidget(new Divider(paletteNow, this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *holder = new QWidget(m_scroll);
    holder->setObjectName(QStringLiteral("settingsHolder"));
    auto *centring = new QHBoxLayout(holder);
    centring->setContentsMargins(24, 16, 24, 16);
    centring->setSpacing(0);
    centring->addStretch(0);
    centring->addStretch(0);
    m_scroll->setWidget(holder);
    // A thin bar in the palette's colours, as the controls of the column are drawn.
    m_scroll->verticalScrollBar()->setStyle(ControlStyle::instance());
    m_scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    stack->addWidget(m_scroll, 1);

    // The whole window's Escape while the page shows: a page opened with the mouse has no
    // control of its own in focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_onBack)
            m_onBack();
    });

    auto *poll = new QTimer(this);
    poll->setInterval(permissionPollMs);
    connect(poll, &QTimer::timeout, this, &SettingsView::pollKeyboardAccess);
    poll->start();

    Store &store = m_services.store;
    connect(&store, &Store::settingsChanged, this, &SettingsView::settingsDidChange);
    connect(&store, &Store::groupsChanged, this, &SettingsView::rebuild);
    connect(&store, &Store::loadFailureChanged, this, &SettingsView::rebuild);
    connect(&store, &Store::isLibraryUnavailableChanged, this, &SettingsView::rebuild);
    connect(&store, &Store::remoteChangeChanged, this, [this] {
        if (m_services.store.remoteChange())
            m_conflictOutcome.reset();
        rebuild();
    });
    connect(&store, &Store::keptEditsFromQuitChanged, this, &SettingsView::rebuild);
    connect(&store, &Store::expansionCountChanged, this, &SettingsView::rebuild);
    connect(&m_services.loc, &LocalizationManager::languageChanged, this, [this] {
        m_tabBar->retranslate();
        rebuild();
    });
    AppearanceSettings &appearance = m_services.appearance;
    connect(&appearance, &AppearanceSettings::paletteChanged, this, &SettingsView::rebuild);
    connect(&appearance, &AppearanceSettings::themeChanged, this, &SettingsView::settingsDidChange);
    connect(&appearance, &AppearanceSettings::keepRunningWhenClosedChanged, this, &SettingsView::settingsDidChange);
    connect(&appearance, &AppearanceSettings::showTrayIconChanged, this, &SettingsView::settingsDidChange);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &SettingsView::rebuild);
    AppUpdater &updater = AppUpdater::shared();
    connect(&updater, &AppUpdater::canCheckChanged, this, &SettingsView::rebuild);
    connect(&updater, &AppUpdater::lastCheckChanged, this, &SettingsView::rebuild);
    connect(&updater, &AppUpdater::automaticChanged, this, &SettingsView::settingsDidChange);

    m_prefixText = store.settings().prefix;
    rebuild();
}

SettingsView::~SettingsView() = default;

Palette SettingsView::palette() const
{
    return Palette::named(m_services.appearance.palette());
}

void SettingsView::setTab(SettingsTab tab)
{
    m_tab = tab;
    rebuild();
}

void SettingsView::rebuild()
{
    const Palette p = palette();
    View::palette(this, p);
    // The page's controls take the palette's surfaces, as the floating panels' do.
    setPalette(ControlStyle::surfaced(QWidget::palette(), p, p.window.resolved()));
    m_tabBar->setCurrent(m_tab);
    m_tabBar->setGeneralBadge(!m_keyboardAccessGranted && !Snapshotter::isActive());
    m_tabBar->update();

    m_refreshers.clear();
    m_prefixField = nullptr;
    m_shownExcluded = m_services.store.settings().excludedWindowClasses;

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("settingsColumn"));
    column->setMaximumWidth(columnMaximumWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (QWidget *problems = banners())
        layout->addWidget(problems);
    switch (m_tab) {
    case SettingsTab::general:
        for (QWidget *part : {general(), prefix(), permissions(), excluded()})
            layout->addWidget(part);
        break;
    case SettingsTab::shortcuts:
        for (QWidget *part : {quickAdd(), search(), menuBar()})
            layout->addWidget(part);
        break;
    case SettingsTab::sync:
        layout->addWidget(icloud());
        break;
    case SettingsTab::appearance:
        layout->addWidget(appearanceSection());
        break;
    case SettingsTab::about:
        layout->addWidget(about());
        break;
    }
    layout->addStretch(1);

    // The old column may hold the control whose signal led here: it leaves the page now and is
    // deleted once that signal is handled.
    auto *centring = static_cast<QHBoxLayout *>(m_scroll->widget()->layout());
    if (m_column) {
        centring->removeWidget(m_column);
        m_column->hide();
        m_column->setParent(nullptr);
        m_column->deleteLater();
    }
    m_column = column;
    centring->insertWidget(1, column, 1);
    // Buttons, pop-ups and fields in the panels' outlined style rather than the bare base style.
    ControlStyle::apply(column);
    orderFocus();
    for (const auto &refresh : std::as_const(m_refreshers))
        refresh();
    update();
    Q_EMIT rebuilt();
}

void SettingsView::orderFocus()
{
    // Tab goes through the tab bar, then the controls of the column top to bottom: the order in
    // which the sections were put together is the order they are drawn in.
    QWidget *previous = m_tabBar->button(SettingsTabs::allCases().constLast());
    const auto visit = [&previous](const auto &self, QWidget *parent) -> void {
        for (QObject *child : parent->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (!widget || widget->isWindow() || widget->isHidden())
                continue;
            if (widget->focusPolicy() & Qt::TabFocus) {
                QWidget::setTabOrder(previous, widget);
                previous = widget;
            }
            self(self, widget);
        }
    };
    visit(visit, m_column);
}

void SettingsView::settingsDidChange()
{
    // Rows that come or go, and the palette cards' sample trigger, are made anew; nothing on those
    // tabs takes typing, so no focus is lost.
    if (m_services.store.settings().excludedWindowClasses != m_shownExcluded || m_tab == SettingsTab::appearance) {
        rebuild();
        return;
    }
    for (const auto &refresh : std::as_const(m_refreshers))
        refresh();
}

void SettingsView::writeSettings(const std::function<void(AppSettings &)> &change)
{
    AppSettings settings = m_services.store.settings();
    change(settings);
    m_services.store.setSettings(settings);
}

void SettingsView::setSyncMessage(const std::optional<QString> &message)
{
    m_syncMessage = message;
    rebuild();
}

void SettingsView::setBackupMessage(const std::optional<QString> &message)
{
    m_backupMessage = message;
    rebuild();
}

void SettingsView::pollKeyboardAccess()
{
    const bool granted = m_services.inputAccess && m_services.inputAccess->isAvailable();
    const bool changed = granted != m_keyboardAccessGranted;
    m_keyboardAccessGranted = granted;
    if (changed)
        rebuild();
}

void SettingsView::setLaunchAtLogin(bool on)
{
    if (on) {
        if (const std::optional<QString> failure = LoginItem::enable(m_services.programPath))
            Log::write(QStringLiteral("launch-at-login change failed: ") + *failure);
    } else if (!LoginItem::disable()) {
        Log::write(QStringLiteral("launch-at-login change failed: the autostart entry could not be removed"));
    }
    // The switch ends on what the desktop will do, whatever was asked.
    m_launchAtLogin = LoginItem::isEnabled();
    settingsDidChange();
}

void SettingsView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), palette().window.resolved());
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The backups sit beside the library, often in a sync folder that may answer slowly: their
    // date is read beside the main thread and shown when it is known.
    QPointer<SettingsView> view(this);
    QThreadPool::globalInstance()->start(
        [view, read = ++m_lastBackupRead, folder = SyncFolderLibrary::backupFolder(m_services.store)] {
            const std::optional<QDateTime> last = Store::lastBackupDate(folder);
            QMetaObject::invokeMethod(
                qApp,
                [view, read, last] {
                    if (!view || view->m_lastBackupRead != read)
                        return;
                    view->m_lastBackup = last;
                    for (const auto &refresh : std::as_const(view->m_refreshers))
                        refresh();
                },
                Qt::QueuedConnection);
        });
    m_prefixText = m_services.store.settings().prefix;
    prefixEdited(m_prefixText);
    rebuild();
    // The keyboard starts on the tab bar, at the tab shown.
    if (!window()->focusWidget())
        m_tabBar->button(m_tab)->setFocus(Qt::OtherFocusReason);
}

void SettingsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}
