#include "Onboarding/OnboardingView.h"

#include "Localization/LocalizationManager.h"
#include "Desktop/Notifications.h"
#include "Onboarding/OnboardingDemoView.h"
#include "Onboarding/OnboardingLibrarySetup.h"
#include "Onboarding/OnboardingStepDots.h"
#include "Onboarding/ReducedMotion.h"
#include "Panels/SemanticStyle.h"
#include "Store/Store.h"
#include "UI/AppIconArtwork.h"
#include "UI/AppearanceSettings.h"
#include "UI/Contrast.h"
#include "UI/ControlStyle.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Palette.h"
#include "UI/ReturnKey.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "UI/View.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int contentMargin = 28;
constexpr int footerMargin = 16;
constexpr int textWidth = 460;
constexpr int demoTextWidth = 520;
// The width inside the content margins. Wrapped texts get a fixed width, so a layout never
// squeezes one into fewer lines than its text needs.
constexpr int contentWidth = OnboardingView::viewWidth - 2 * contentMargin;

QString colorRule(const QColor &color)
{
    return QStringLiteral("color: %1;").arg(SemanticStyle::css(color));
}

// A palette colour moved toward the text colour just as far as a body text in it needs to be read
// on the window.
QColor readable(const Color &color, const Palette &palette, const QColor &text)
{
    return Contrast::reaching(color.resolved(), text, palette.window.resolved(), Contrast::textMinimum);
}

// A button that reads as a link; with the keyboard it carries a ring as wide as a button's.
QString linkRule(const Palette &palette, const QColor &text)
{
    const QColor link = readable(palette.ink, palette, text);
    return QStringLiteral("QPushButton { background: transparent; border: 2px solid transparent; border-radius: 3px;"
                          " color: %1; padding: 1px 4px; }"
                          " QPushButton:focus { border-color: %1; }"
                          " QPushButton:hover { text-decoration: underline; }")
        .arg(SemanticStyle::css(link));
}

// A widget's colouring stays on it, so a change of look recolours the page in place and the
// demonstration keeps playing.
const char *const inkProperty = "onboardingInk";
// Symbols keep their name and whether they are drawn in the success colour or the accent.
const char *const symbolProperty = "symbol";
const char *const symbolSucceedsProperty = "symbolSucceeds";

} // namespace

enum class OnboardingView::Ink { subdued, heading, success, link };

OnboardingView::OnboardingView(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                               int initialStep, std::optional<double> demoFrozenAt, std::function<void()> onFinished,
                               Services services, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_demoFrozenAt(demoFrozenAt)
    , m_onFinished(std::move(onFinished))
    , m_services(std::move(services))
    , m_step(initialStep)
{
    setObjectName(QStringLiteral("onboarding"));
    setMinimumSize(viewWidth, viewHeight);
    m_keyboardAccessGranted = m_services.isAccessGranted && m_services.isAccessGranted();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(contentMargin, contentMargin, contentMargin, contentMargin);
    root->addWidget(content, 1);
    auto *divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    root->addWidget(divider);
    root->addWidget(makeFooter());

    // Return presses the button the focus ring is on, and Continue or Start when none has it.
    ReturnKey::route(this, [this] { primaryPressed(); });

    m_permissionTimer.setInterval(permissionPollInterval);
    connect(&m_permissionTimer, &QTimer::timeout, this, &OnboardingView::refreshAccess);
    m_permissionTimer.start();

    // The library step reads the library when it is drawn: the Examples button and the Join
    // offer follow every change.
    connect(&m_store, &Store::groupsChanged, this, [this] {
        if (m_step == 2)
            rebuild();
    });
    connect(&m_store, &Store::settingsChanged, this, [this] {
        if (m_step == 0)
            rebuild();
    });
    // A light or dark switch only recolours; another palette or language can change the fonts
    // and so the wrapped texts' heights, which are measured as the page is built.
    const auto restyleAndRebuild = [this] {
        restyle();
        rebuild();
    };
    connect(&m_appearance, &AppearanceSettings::paletteChanged, this, restyleAndRebuild);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &OnboardingView::restyle);
    connect(&Notifications::defaultCenter(), &Notifications::languageChanged, this, restyleAndRebuild);
    if (m_services.reducedMotion) {
        connect(m_services.reducedMotion, &ReducedMotion::changed, this, [this](bool on) {
            if (m_demo)
                m_demo->setReduceMotion(on);
        });
    }

    restyleAndRebuild();
}

void OnboardingView::goBack()
{
    if (m_step <= 0)
        return;
    --m_step;
    rebuild();
}

void OnboardingView::goOn()
{
    if (isLastStep())
        return;
    ++m_step;
    rebuild();
}

void OnboardingView::primaryPressed()
{
    if (isLastStep()) {
        if (m_onFinished)
            m_onFinished();
        return;
    }
    goOn();
}

void OnboardingView::refreshAccess()
{
    const bool granted = m_services.isAccessGranted && m_services.isAccessGranted();
    if (granted == m_keyboardAccessGranted)
        return;
    m_keyboardAccessGranted = granted;
    if (m_step == 1)
        rebuild();
}

void OnboardingView::setSummary(const QString &summary)
{
    m_setupSummary = summary;
    rebuild();
}

void OnboardingView::restyle()
{
    const Palette palette = Palette::named(m_appearance.palette());
    View::palette(this, palette);
    // The buttons take the palette's surfaces, as those of the other windows do.
    setPalette(ControlStyle::surfaced(QWidget::palette(), palette, palette.window.resolved()));
    if (QWidget *divider = findChild<QWidget *>(QStringLiteral("divider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(SemanticStyle::css(palette.line.resolved())));
    for (QWidget *widget : findChildren<QWidget *>()) {
        if (widget->property(inkProperty).isValid())
            paintInk(widget);
        else if (auto *symbol = qobject_cast<QLabel *>(widget); symbol && symbol->property(symbolProperty).isValid())
            paintSymbol(symbol);
    }
    update();
}

void OnboardingView::rebuild()
{
    const bool newStep = m_pageStep != m_step;
    // The step drawn again (a setup button used, the library or the look changed) keeps the
    // keyboard where it was: hiding the old page would hand it to Back, and a second Space would
    // go back a step.
    QString focusedControl;
    if (!newStep && m_page) {
        QWidget *focused = QApplication::focusWidget();
        if (focused && m_page->isAncestorOf(focused))
            focusedControl = focused->objectName();
    }
    if (m_page) {
        // The page may hold the button whose click got us here: it goes once that click is done.
        m_page->hide();
        m_contentLayout->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_demo = nullptr;
    switch (m_step) {
    case 0:
        m_page = makeWelcome();
        break;
    case 1:
        m_page = makePermission();
        break;
    case 2:
        m_page = makeLibrarySetup();
        break;
    default:
        m_page = makeDemo();
        break;
    }
    // A centred label is laid out at its size hint, which knows nothing of its wrapped lines: each
    // wrapped text asks for the height its lines take at its width.
    for (QLabel *label : m_page->findChildren<QLabel *>()) {
        if (!label->wordWrap())
            continue;
        label->ensurePolished();
        label->setMinimumHeight(label->heightForWidth(label->maximumWidth()));
    }
    m_contentLayout->addWidget(m_page);
    m_pageStep = m_step;
    if (!focusedControl.isEmpty()) {
        m_page->show();
        QWidget *same = m_page->findChild<QWidget *>(focusedControl);
        // A control that went or can no longer be used hands over to Continue.
        QWidget *next = same && same->isEnabled() ? same : static_cast<QWidget *>(m_primary);
        next->setFocus(Qt::OtherFocusReason);
    } else if (newStep) {
        // A new step starts on the button that Return presses, never on Back.
        m_primary->setFocus(Qt::OtherFocusReason);
    }

    m_back->setVisible(m_step > 0);
    m_back->setText(m_loc.localized(QStringLiteral("common.back")));
    m_primary->setText(m_loc.localized(isLastStep() ? QStringLiteral("onboarding.start") : QStringLiteral("onboarding.continue")));
    m_primary->setObjectName(isLastStep() ? QStringLiteral("start") : QStringLiteral("continue"));
    m_dots->setCurrent(m_step);

    if (newStep && m_demo && isVisible() && m_services.startEngine)
        m_services.startEngine();
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_demo && m_services.startEngine)
        m_services.startEngine();
}

void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::named(m_appearance.palette()).window.resolved());
}

QWidget *OnboardingView::makeFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(footerMargin, footerMargin, footerMargin, footerMargin);
    // Back and Continue share a width, so the dots stay in the middle whatever the texts.
    m_back = new QPushButton(footer);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setAutoDefault(false);
    m_back->setStyle(ControlStyle::instance());
    connect(m_back, &QPushButton::clicked, this, &OnboardingView::goBack);
    auto *backSlot = new QWidget(footer);
    auto *backLayout = new QHBoxLayout(backSlot);
    backLayout->setContentsMargins(0, 0, 0, 0);
    backLayout->addWidget(m_back);
    backLayout->addStretch(1);
    row->addWidget(backSlot, 1);

    m_dots = new OnboardingStepDots(m_appearance, totalSteps, footer);
    row->addWidget(m_dots, 0, Qt::AlignVCenter);

    m_primary = new QPushButton(footer);
    m_primary->setAutoDefault(false);
    m_primary->setDefault(true);
    m_primary->setStyle(ControlStyle::instance());
    connect(m_primary, &QPushButton::clicked, this, &OnboardingView::primaryPressed);
    auto *primarySlot = new QWidget(footer);
    auto *primaryLayout = new QHBoxLayout(primarySlot);
    primaryLayout->setContentsMargins(0, 0, 0, 0);
    primaryLayout->addStretch(1);
    primaryLayout->addWidget(m_primary);
    row->addWidget(primarySlot, 1);
    return footer;
}

QLabel *OnboardingView::makeTitle(const QString &key, QWidget *parent)
{
    auto *title = new QLabel(m_loc.localized(key), parent);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setFixedWidth(contentWidth);
    QFont font = Typography::sized(TextStyle::title);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    setInk(title, Ink::heading);
    return title;
}

QLabel *OnboardingView::makeText(const QString &text, int maxWidth, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setInk(label, Ink::subdued);
    label->setFixedWidth(maxWidth > 0 ? qMin(maxWidth, contentWidth) : contentWidth);
    return label;
}

QPushButton *OnboardingView::makeButton(const QString &key, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(m_loc.localized(key), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    // Drawn as the other windows draw their buttons: the one with the keyboard by a ring, the
    // default one outlined only while no other button has the keyboard.
    button->setStyle(ControlStyle::instance());
    return button;
}

QLabel *OnboardingView::makeSymbol(const QString &symbol, int size, bool succeeds, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setProperty(symbolProperty, symbol);
    label->setProperty(symbolSucceedsProperty, succeeds);
    label->setFixedSize(size, size);
    paintSymbol(label);
    return label;
}

void OnboardingView::paintSymbol(QLabel *label) const
{
    const Palette palette = Palette::named(m_appearance.palette());
    const Color &tint = label->property(symbolSucceedsProperty).toBool() ? palette.ok : palette.ink;
    const QColor color = Contrast::reaching(tint.resolved(), this->palette().color(QPalette::WindowText),
                                            palette.window.resolved(), Contrast::controlMinimum);
    label->setPixmap(SystemSymbol::pixmap(label->property(symbolProperty).toString(), label->size(), color,
                                          devicePixelRatioF()));
}

void OnboardingView::setInk(QWidget *widget, Ink ink) const
{
    widget->setProperty(inkProperty, int(ink));
    paintInk(widget);
}

void OnboardingView::paintInk(QWidget *widget) const
{
    const Palette palette = Palette::named(m_appearance.palette());
    const QColor text = this->palette().color(QPalette::WindowText);
    QString rule;
    switch (Ink(widget->property(inkProperty).toInt())) {
    case Ink::subdued:
        rule = colorRule(readable(palette.muted, palette, text));
        break;
    case Ink::heading:
        if (palette.headingColor)
            rule = colorRule(palette.headingColor->resolved());
        break;
    case Ink::success:
        rule = colorRule(readable(palette.ok, palette, text));
        break;
    case Ink::link:
        rule = linkRule(palette, text);
        break;
    }
    widget->setStyleSheet(rule);
}

QWidget *OnboardingView::makeWelcome()
{
    const QString prefix = m_store.settings().prefix;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("welcomeStep"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addStretch(1);

    auto *icon = new QLabel(page);
    icon->setPixmap(AppIconArtwork::image().pixmap(QSize(96, 96), devicePixelRatioF()));
    icon->setFixedSize(96, 96);
    icon->setScaledContents(true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(makeTitle(QStringLiteral("onboarding.welcome.title"), page));
    QLabel *body = makeText(m_loc.localized(QStringLiteral("onboarding.welcome.body"), {prefix}), textWidth, page);
    body->setObjectName(QStringLiteral("body"));
    column->addWidget(body, 0, Qt::AlignHCenter);

    auto *points = new QWidget(page);
    points->setObjectName(QStringLiteral("points"));
    points->setFixedWidth(textWidth);
    auto *pointColumn = new QVBoxLayout(points);
    pointColumn->setContentsMargins(0, 6, 0, 0);
    pointColumn->setSpacing(10);
    const QString texts[] = {m_loc.localized(QStringLiteral("onboarding.welcome.point1"), {prefix, prefix, prefix}),
                             m_loc.localized(QStringLiteral("onboarding.welcome.point2")),
                             m_loc.localized(QStringLiteral("onboarding.welcome.point3"))};
    for (const QString &text : texts) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *bullet = new QLabel(QStringLiteral("\u2022"), points);
        QFont bold = bullet->font();
        bold.setWeight(QFont::Bold);
        bullet->setFont(bold);
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto *label = new QLabel(text, points);
        label->setObjectName(QStringLiteral("point"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFixedWidth(textWidth - row->spacing() - bullet->sizeHint().width());
        row->addWidget(label, 1);
        pointColumn->addLayout(row);
    }
    column->addWidget(points, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *OnboardingView::makePermission()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("permissionStep"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addStretch(1);

    const QString symbol =
        m_keyboardAccessGranted ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("hand.raised.square");
    QLabel *icon = makeSymbol(symbol, 48, m_keyboardAccessGranted, page);
    icon->setObjectName(QStringLiteral("permissionSymbol"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(makeTitle(QStringLiteral("onboarding.permission.title"), page));
    column->addWidget(makeText(m_loc.localized(QStringLiteral("onboarding.permission.body")), 0, page));

    if (m_keyboardAccessGranted) {
        auto *granted = new QWidget(page);
        granted->setObjectName(QStringLiteral("granted"));
        auto *row = new QHBoxLayout(granted);
        // 8 more above than the column's spacing.
        row->setContentsMargins(0, 8, 0, 0);
        row->setSpacing(6);
        const int size = Typography::pixelSize(TextStyle::headline);
        row->addWidget(makeSymbol(QStringLiteral("checkmark.circle.fill"), size, true, granted));
        auto *text = new QLabel(m_loc.localized(QStringLiteral("onboarding.permission.granted")), granted);
        text->setFont(Typography::sized(TextStyle::headline));
        setInk(text, Ink::success);
        row->addWidget(text);
        column->addWidget(granted, 0, Qt::AlignHCenter);
    } else {
        auto *block = new QWidget(page);
        block->setObjectName(QStringLiteral("requestBlock"));
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 8, 0, 0);
        blockColumn->setSpacing(10);
        QPushButton *grant = makeButton(QStringLiteral("onboarding.permission.grant"), "grant", block);
        connect(grant, &QPushButton::clicked, this, [this] {
            if (m_services.requestAccess)
                m_services.requestAccess();
        });
        blockColumn->addWidget(grant, 0, Qt::AlignHCenter);
        QLabel *instructions = makeText(m_loc.localized(QStringLiteral("onboarding.permission.instructions")), textWidth, block);
        instructions->setFont(Typography::sized(TextStyle::subheadline));
        blockColumn->addWidget(instructions, 0, Qt::AlignHCenter);
        QPushButton *retry = makeButton(QStringLiteral("onboarding.permission.clearRetry"), "clearRetry", block);
        retry->setFont(Typography::sized(TextStyle::subheadline));
        setInk(retry, Ink::link);
        retry->setCursor(Qt::PointingHandCursor);
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_services.resetAndRetry)
                m_services.resetAndRetry();
        });
        blockColumn->addWidget(retry, 0, Qt::AlignHCenter);
        column->addWidget(block, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

QWidget *OnboardingView::makeLibrarySetup()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("libraryStep"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(makeTitle(QStringLiteral("onboarding.library.title"), page));
    column->addWidget(makeText(m_loc.localized(QStringLiteral("onboarding.library.body")), textWidth, page), 0,
                      Qt::AlignHCenter);

    auto *buttons = new QWidget(page);
    buttons->setObjectName(QStringLiteral("setupButtons"));
    auto *buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->setSpacing(10);
    if (OnboardingLibrarySetup::canJoinSyncFolder(m_store)) {
        QPushButton *join = makeButton(QStringLiteral("onboarding.library.joinICloud"), "joinSyncFolder", buttons);
        connect(join, &QPushButton::clicked, this,
                [this] { setSummary(OnboardingLibrarySetup::joinSyncFolder(m_store, m_loc)); });
        buttonColumn->addWidget(join, 0, Qt::AlignHCenter);
    }
    QPushButton *examples = makeButton(QStringLiteral("onboarding.library.examples"), "examples", buttons);
    examples->setEnabled(!OnboardingLibrarySetup::hasStarterGroup(m_store, m_loc));
    connect(examples, &QPushButton::clicked, this,
            [this] { setSummary(OnboardingLibrarySetup::addExamples(m_store, m_loc)); });
    buttonColumn->addWidget(examples, 0, Qt::AlignHCenter);
    QPushButton *empty = makeButton(QStringLiteral("onboarding.library.empty"), "empty", buttons);
    connect(empty, &QPushButton::clicked, this, [this] { setSummary(OnboardingLibrarySetup::startEmpty(m_store, m_loc)); });
    buttonColumn->addWidget(empty, 0, Qt::AlignHCenter);
    column->addWidget(buttons, 0, Qt::AlignHCenter);

    if (m_setupSummary) {
        QLabel *summary = makeText(*m_setupSummary, textWidth, page);
        summary->setObjectName(QStringLiteral("setupSummary"));
        summary->setFont(Typography::sized(TextStyle::callout));
        summary->setContentsMargins(0, 4, 0, 0);
        column->addWidget(summary, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

QWidget *OnboardingView::makeDemo()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("demoStep"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(makeTitle(QStringLiteral("onboarding.demo.title"), page));
    column->addWidget(makeText(m_loc.localized(QStringLiteral("onboarding.demo.body")), demoTextWidth, page), 0,
                      Qt::AlignHCenter);
    const bool reduceMotion = m_services.reducedMotion && m_services.reducedMotion->isOn();
    m_demo = new OnboardingDemoView(m_store, m_loc, m_appearance, m_demoFrozenAt, reduceMotion, page);
    column->addWidget(m_demo, 0, Qt::AlignHCenter);
    QLabel *tip = makeText(m_loc.localized(QStringLiteral("onboarding.demo.menuTip")), demoTextWidth, page);
    tip->setFont(Typography::sized(TextStyle::subheadline));
    column->addWidget(tip, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}
