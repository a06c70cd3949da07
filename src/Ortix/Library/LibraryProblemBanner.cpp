#include "Library/LibraryProblemBanner.h"

#include "Desktop/Notifications.h"
#include "Library/ManagerBanners.h"
#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/ControlStyle.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LibraryProblemBanner::LibraryProblemBanner(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                                           QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
{
    setObjectName(QStringLiteral("libraryProblemBanner"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // The same ground as the keyboard-access banner: a warning the user can act on.
    auto *background = new PermissionBannerBackground(appearance, this);
    frame->addWidget(background);

    auto *row = new QHBoxLayout(background);
    row->setContentsMargins(16, 8, 16, 10);
    row->setSpacing(10);
    m_symbol = new QLabel(background);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new QLabel(background);
    m_title->setObjectName(QStringLiteral("libraryProblemTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = Typography::sized(TextStyle::callout);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    m_body = new QLabel(background);
    m_body->setObjectName(QStringLiteral("libraryProblemBody"));
    m_body->setTextFormat(Qt::PlainText);
    m_body->setFont(Typography::sized(TextStyle::subheadline));
    m_body->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_body);
    row->addLayout(texts, 1);
    m_button = new QPushButton(background);
    m_button->setObjectName(QStringLiteral("libraryProblemButton"));
    m_button->setAutoDefault(false);
    m_button->setStyle(ControlStyle::instance());
    connect(m_button, &QPushButton::clicked, this,
            [] { Notifications::defaultCenter().post(Notifications::openSettingsCommand); });
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    const auto changed = [this] {
        refresh();
        Q_EMIT neededChanged();
    };
    connect(&m_store, &Store::loadFailureChanged, this, changed);
    connect(&m_store, &Store::isLibraryUnavailableChanged, this, changed);
    connect(&m_loc, &LocalizationManager::languageChanged, this, &LibraryProblemBanner::refresh);
    connect(&m_appearance, &AppearanceSettings::paletteChanged, this, &LibraryProblemBanner::restyle);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &LibraryProblemBanner::restyle);
    restyle();
    refresh();
}

std::optional<QString> LibraryProblemBanner::headline(const Store &store, const LocalizationManager &loc)
{
    if (store.loadFailure())
        return loc.localized(QStringLiteral("loadFailure.title"));
    if (store.isLibraryUnavailable())
        return loc.localized(QStringLiteral("library.problem.unavailable.title"));
    return std::nullopt;
}

bool LibraryProblemBanner::isNeeded() const
{
    return headline(m_store, m_loc).has_value();
}

void LibraryProblemBanner::refresh()
{
    m_title->setText(headline(m_store, m_loc).value_or(QString()));
    if (m_store.loadFailure()) {
        m_body->setText(m_loc.localized(QStringLiteral("library.problem.unreadable.body")));
    } else {
        const QString folder = QDir::toNativeSeparators(QFileInfo(m_store.activeLocationURL()).absolutePath());
        m_body->setText(m_loc.localized(QStringLiteral("library.problem.unavailable.body"), {folder}));
    }
    m_button->setText(m_loc.localized(QStringLiteral("library.problem.openSettings")));
}

void LibraryProblemBanner::restyle()
{
    const Palette palette = Palette::named(m_appearance.palette());
    setPalette(ControlStyle::surfaced(QWidget::palette(), palette, palette.field.resolved()));
    const QColor warn = palette.warn.resolved();
    const QString warnRule = QStringLiteral("color: %1;").arg(SemanticStyle::css(warn));
    m_title->setStyleSheet(warnRule);
    m_body->setStyleSheet(warnRule);
    const int symbol = Typography::pixelSize(TextStyle::title3);
    m_symbol->setPixmap(SystemSymbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"), QSize(symbol, symbol),
                                             warn, devicePixelRatioF()));
}
