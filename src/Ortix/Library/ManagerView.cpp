#include "Library/ManagerView.h"

#include "Desktop/Notifications.h"
#include "Expansion/KeyboardAccessMonitor.h"
#include "Library/BarButton.h"
#include "Library/KeptEditsBanner.h"
#include "Library/LibraryProblemBanner.h"
#include "Library/ManagerBanners.h"
#include "Library/SaveProblemBanner.h"
#include "Library/WarningBanner.h"
#include "Library/SnippetsTab.h"
#include "Localization/LocalizationManager.h"
#include "Settings/SettingsPrompts.h"
#include "Store/Store.h"
#include "UI/AppIconArtwork.h"
#include "UI/AppearanceSettings.h"
#include "UI/ControlStyle.h"
#include "UI/ApplicationAppearance.h"
#include "UI/MainWindowState.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/ThemeChoice.h"
#include "UI/Typography.h"
#include "UI/View.h"
#include "UI/ReturnKey.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 20;

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString symbolOf(ThemeChoice theme)
{
    switch (theme) {
    case ThemeChoice::light:
        return QStringLiteral("sun.max");
    case ThemeChoice::dark:
        return QStringLiteral("moon");
    case ThemeChoice::system:
        break;
    }
    return QStringLiteral("circle.lefthalf.filled");
}

ThemeChoice nextTheme(ThemeChoice theme)
{
    switch (theme) {
    case ThemeChoice::system:
        return ThemeChoice::light;
    case ThemeChoice::light:
        return ThemeChoice::dark;
    case ThemeChoice::dark:
        break;
    }
    return ThemeChoice::system;
}

} // namespace

ManagerView::ManagerView(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                         MainWindowState &windowState, KeyboardAccessMonitor &keyboardAccess, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_windowState(windowState)
    , m_keyboardAccess(keyboardAccess)
{
    setObjectName(QStringLiteral("managerView"));

    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->addWidget(makeTopBar());
    m_stack->addWidget(makePermissionBanner());
    m_stack->addWidget(makePauseBanner());
    m_stack->addWidget(new SaveProblemBanner(m_store, m_loc, m_appearance, this));
    m_libraryProblem = new LibraryProblemBanner(m_store, m_loc, m_appearance, this);
    m_stack->addWidget(m_libraryProblem);
    connect(m_libraryProblem, &LibraryProblemBanner::neededChanged, this, &ManagerView::refresh);
    m_revealFile = [this](const QString &path) {
        SettingsPrompts::reveal(path, QDBusConnection::sessionBus(), &QDesktopServices::openUrl,
                                [this](const QString &folder) { SettingsPrompts::showPath(window(), m_loc, folder); });
    };
    m_keptEdits = new KeptEditsBanner(m_store, m_loc, m_appearance,
                                      [this](const QString &path) { m_revealFile(path); }, this);
    m_stack->addWidget(m_keptEdits);
    connect(m_keptEdits, &KeptEditsBanner::neededChanged, this, &ManagerView::refresh);
    m_divider = new PaletteDivider(m_appearance, Qt::Horizontal, this);
    m_stack->addWidget(m_divider);
    // The banners' buttons are outlined like the controls of the pages below them.
    m_resumeButton->setStyle(ControlStyle::instance());

    connect(&m_windowState, &MainWindowState::showingSettingsChanged, this, &ManagerView::showPage);
    connect(&m_store, &Store::settingsChanged, this, &ManagerView::refresh);
    connect(&m_keyboardAccess, &KeyboardAccessMonitor::isGrantedChanged, this, &ManagerView::refresh);
    connect(&m_appearance, &AppearanceSettings::themeChanged, this, &ManagerView::refresh);
    connect(&m_appearance, &AppearanceSettings::paletteChanged, this, &ManagerView::restyle);
    connect(&m_loc, &LocalizationManager::languageChanged, this, &ManagerView::refresh);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &ManagerView::restyle);

    Notifications &center = Notifications::defaultCenter();
    connect(&center, &Notifications::openSettingsRequested, this, [this] {
        // While a chosen or synced library is out of reach, the settings open where that is said
        // and where syncing can be stopped.
        const SettingsTab usual = m_windowState.initialSettingsTab();
        if (m_store.isLibraryUnavailable() && !m_store.loadFailure())
            m_windowState.setInitialSettingsTab(SettingsTab::sync);
        m_windowState.setShowingSettings(true);
        m_windowState.setInitialSettingsTab(usual);
    });
    connect(&center, &Notifications::showLibraryRequested, this, [this] { m_windowState.setShowingSettings(false); });

    showPage();
    restyle();
    refresh();
}

void ManagerView::setFileRevealer(std::function<void(const QString &path)> reveal)
{
    m_revealFile = std::move(reveal);
}

void ManagerView::setSettingsPageFactory(SettingsPageFactory factory)
{
    m_settingsFactory = std::move(factory);
    if (m_pageIsSettings) {
        m_pageIsSettings = false;   // make it again
        showPage();
    }
}

QWidget *ManagerView::makeTopBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setFixedHeight(topBarHeight);
    auto *layers = new QGridLayout(bar);
    layers->setContentsMargins(0, 0, 0, 0);

    auto *centre = new QWidget(bar);
    auto *title = new QHBoxLayout(centre);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(6);
    m_icon = new QLabel(centre);
    m_icon->setPixmap(AppIconArtwork::image().pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setScaledContents(true);
    title->addWidget(m_icon);
    m_title = plainLabel(centre);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setFont(Typography::sized(TextStyle::headline));
    title->addWidget(m_title);
    layers->addWidget(centre, 0, 0, Qt::AlignCenter);

    auto *trailing = new QWidget(bar);
    auto *buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 12, 0);
    buttons->setSpacing(4);
    buttons->addStretch(1);
    m_settingsButton = new BarButton(m_appearance, trailing);
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    m_settingsButton->setSymbol(QStringLiteral("gearshape"));
    connect(m_settingsButton, &BarButton::clicked, this,
            [this] { m_windowState.setShowingSettings(!m_windowState.showingSettings()); });
    m_themeButton = new BarButton(m_appearance, trailing);
    m_themeButton->setObjectName(QStringLiteral("themeButton"));
    connect(m_themeButton, &BarButton::clicked, this, &ManagerView::cycleTheme);
    m_pauseButton = new BarButton(m_appearance, trailing);
    m_pauseButton->setObjectName(QStringLiteral("pauseButton"));
    connect(m_pauseButton, &BarButton::clicked, this,
            [this] { setExpansionEnabled(!m_store.settings().expansionEnabled); });
    buttons->addWidget(m_settingsButton);
    buttons->addWidget(m_themeButton);
    buttons->addWidget(m_pauseButton);
    // The buttons' layer lies over the title's, which stays centred on the whole bar.
    layers->addWidget(trailing, 0, 0);
    return bar;
}

QWidget *ManagerView::makePermissionBanner()
{
    m_permissionBanner = new WarningBanner(m_appearance, this);
    m_permissionBanner->setObjectName(QStringLiteral("permissionBanner"));
    m_permissionBanner->button()->setObjectName(QStringLiteral("permissionButton"));
    connect(m_permissionBanner->button(), &QPushButton::clicked, this,
            [this] { m_keyboardAccess.requestAndOpenSettings(QStringLiteral("banner")); });
    return m_permissionBanner;
}

QWidget *ManagerView::makePauseBanner()
{
    m_pauseBanner = new Hatch(m_appearance, this);
    m_pauseBanner->setObjectName(QStringLiteral("pauseBanner"));
    auto *row = new QHBoxLayout(m_pauseBanner);
    row->setContentsMargins(16, 7, 16, 7);
    row->setSpacing(10);
    m_pauseSymbol = new QLabel(m_pauseBanner);
    row->addWidget(m_pauseSymbol);
    m_pauseText = plainLabel(m_pauseBanner);
    m_pauseText->setFont(Typography::sized(TextStyle::callout));
    m_pauseText->setWordWrap(true);
    row->addWidget(m_pauseText, 1);
    m_resumeButton = new QPushButton(m_pauseBanner);
    m_resumeButton->setObjectName(QStringLiteral("resumeButton"));
    ReturnKey::pressesButton(m_resumeButton);
    connect(m_resumeButton, &QPushButton::clicked, this, [this] { setExpansionEnabled(true); });
    row->addWidget(m_resumeButton);
    return m_pauseBanner;
}

void ManagerView::showPage()
{
    const bool settings = m_windowState.showingSettings();
    if (m_page && settings == m_pageIsSettings) {
        refresh();
        return;
    }
    if (m_page) {
        m_stack->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
        m_page = nullptr;
    }
    if (settings) {
        if (m_settingsFactory)
            m_page = m_settingsFactory(this, [this] { m_windowState.setShowingSettings(false); });
        if (!m_page) {
            m_page = new QWidget(this);
            m_page->setObjectName(QStringLiteral("settingsPlaceholder"));
        }
    } else {
        m_page = new SnippetsTab(m_store, m_loc, m_appearance, this);
    }
    m_pageIsSettings = settings;
    m_stack->addWidget(m_page, 1);
    m_page->show();
    refresh();
}

void ManagerView::refresh()
{
    const bool settings = m_windowState.showingSettings();
    m_title->setText(m_loc.localized(settings ? QStringLiteral("tab.settings") : QStringLiteral("tab.snippets")));

    m_settingsButton->setHelp(m_loc.localized(QStringLiteral("toolbar.settings")));
    m_settingsButton->setShownPressed(settings);

    const ThemeChoice theme = m_appearance.theme();
    m_themeButton->setSymbol(symbolOf(theme));
    const QString themeKey = QStringLiteral("theme.") + ThemeChoices::rawValue(theme);
    m_themeButton->setHelp(m_loc.localized(QStringLiteral("toolbar.theme"), {m_loc.localized(themeKey)}));

    const bool enabled = m_store.settings().expansionEnabled;
    m_pauseButton->setSymbol(enabled ? QStringLiteral("pause") : QStringLiteral("play"));
    m_pauseButton->setHelp(m_loc.localized(enabled ? QStringLiteral("status.pause") : QStringLiteral("status.resume")));
    m_pauseButton->setShownPressed(!enabled);

    m_permissionBanner->title()->setText(m_loc.localized(QStringLiteral("permission.banner.title")));
    m_permissionBanner->body()->setText(m_loc.localized(QStringLiteral("permission.banner.body")));
    m_permissionBanner->button()->setText(m_loc.localized(QStringLiteral("permission.banner.button")));
    m_permissionBanner->setVisible(!m_keyboardAccess.isGranted());

    m_pauseText->setText(m_loc.localized(QStringLiteral("pause.banner")));
    m_resumeButton->setText(m_loc.localized(QStringLiteral("status.resume")));
    m_pauseBanner->setVisible(!enabled);
    // The settings page has a banner of its own for the same state, with the ways out.
    m_libraryProblem->setVisible(!settings && m_libraryProblem->isNeeded());
    m_keptEdits->setVisible(!settings && m_keptEdits->isNeeded());
}

void ManagerView::restyle()
{
    const Palette palette = Palette::named(m_appearance.palette());
    View::palette(this, palette);
    // The top bar, the banners and the library page take the palette's surfaces, as the
    // settings page and the floating panels do.
    setPalette(ControlStyle::surfaced(QWidget::palette(), palette, palette.window.resolved()));
    m_permissionBanner->restyle();
    const int symbol = Typography::pixelSize(TextStyle::title3);
    const QColor text = QWidget::palette().color(QPalette::WindowText);
    m_pauseSymbol->setPixmap(SystemSymbol::pixmap(QStringLiteral("pause.fill"), QSize(symbol, symbol), text,
                                                  devicePixelRatioF()));
    update();
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
}

void ManagerView::cycleTheme()
{
    m_appearance.setTheme(nextTheme(m_appearance.theme()));
}

void ManagerView::setExpansionEnabled(bool enabled)
{
    AppSettings settings = m_store.settings();
    settings.expansionEnabled = enabled;
    m_store.setSettings(settings);
}

QSize ManagerView::minimumSizeHint() const
{
    // A hint, not a fixed minimum: a fixed one would win over the page's own, and the window
    // would cut the panes and footers that do not fit.
    return QWidget::minimumSizeHint().expandedTo(minimumWindowSize);
}

void ManagerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::named(m_appearance.palette()).window.resolved());
}

void ManagerView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();
}
