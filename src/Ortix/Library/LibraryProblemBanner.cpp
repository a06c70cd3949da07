#include "Library/LibraryProblemBanner.h"

#include "Desktop/Notifications.h"
#include "Library/WarningBanner.h"
#include "Localization/LocalizationManager.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LibraryProblemBanner::LibraryProblemBanner(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                                           QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
{
    setObjectName(QStringLiteral("libraryProblemBanner"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // The same look as the other banners that need the user: a warning they can act on.
    m_banner = new WarningBanner(appearance, this);
    m_banner->title()->setObjectName(QStringLiteral("libraryProblemTitle"));
    m_banner->title()->setWordWrap(true);
    m_banner->body()->setObjectName(QStringLiteral("libraryProblemBody"));
    m_banner->button()->setObjectName(QStringLiteral("libraryProblemButton"));
    frame->addWidget(m_banner);
    connect(m_banner->button(), &QPushButton::clicked, this,
            [] { Notifications::defaultCenter().post(Notifications::openSettingsCommand); });

    const auto changed = [this] {
        refresh();
        Q_EMIT neededChanged();
    };
    connect(&m_store, &Store::loadFailureChanged, this, changed);
    connect(&m_store, &Store::isLibraryUnavailableChanged, this, changed);
    connect(&m_store, &Store::remoteChangeChanged, this, changed);
    connect(&m_loc, &LocalizationManager::languageChanged, this, &LibraryProblemBanner::refresh);
    connect(&appearance, &AppearanceSettings::paletteChanged, m_banner, &WarningBanner::restyle);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, m_banner, &WarningBanner::restyle);
    m_banner->restyle();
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
    return headline(m_store, m_loc).has_value() || m_store.remoteChange().has_value();
}

void LibraryProblemBanner::refresh()
{
    if (const std::optional<QString> missing = headline(m_store, m_loc)) {
        m_banner->title()->setText(*missing);
        if (m_store.loadFailure()) {
            m_banner->body()->setText(m_loc.localized(QStringLiteral("library.problem.unreadable.body")));
        } else {
            const QString folder = QDir::toNativeSeparators(QFileInfo(m_store.activeLocationURL()).absolutePath());
            m_banner->body()->setText(m_loc.localized(QStringLiteral("library.problem.unavailable.body"), {folder}));
        }
    } else if (m_store.remoteChange()) {
        // The same words as the settings' banner, which holds the choice the edits wait for.
        m_banner->title()->setText(m_loc.localized(QStringLiteral("remoteChange.title")));
        m_banner->body()->setText(m_loc.localized(QStringLiteral("remoteChange.subtitle")));
    }
    m_banner->button()->setText(m_loc.localized(QStringLiteral("library.problem.openSettings")));
}
