#include "Library/KeptEditsBanner.h"

#include "Library/WarningBanner.h"
#include "Localization/LocalizationManager.h"
#include "Settings/SaveOutcomeText.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KeptEditsBanner::KeptEditsBanner(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                                 Reveal reveal, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_reveal(std::move(reveal))
{
    setObjectName(QStringLiteral("keptEditsBanner"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_banner = new WarningBanner(appearance, this);
    m_banner->title()->setObjectName(QStringLiteral("keptEditsTitle"));
    m_banner->title()->setWordWrap(true);
    m_banner->body()->setObjectName(QStringLiteral("keptEditsBody"));
    m_banner->button()->setObjectName(QStringLiteral("keptEditsBringBack"));
    QPushButton *show = m_banner->addButton();
    show->setObjectName(QStringLiteral("keptEditsShow"));
    QPushButton *dismiss = m_banner->addButton();
    dismiss->setObjectName(QStringLiteral("keptEditsDismiss"));
    frame->addWidget(m_banner);

    connect(m_banner->button(), &QPushButton::clicked, this, &KeptEditsBanner::bringBack);
    connect(show, &QPushButton::clicked, this, [this] {
        const QStringList copies = m_store.keptEditsFromQuit();
        if (!copies.isEmpty() && m_reveal)
            m_reveal(copies.first());
    });
    connect(dismiss, &QPushButton::clicked, this, [this] {
        const QStringList copies = m_store.keptEditsFromQuit();
        if (!copies.isEmpty())
            m_store.dismissKeptEdits(copies.first());
    });
    connect(&m_store, &Store::keptEditsFromQuitChanged, this, [this] {
        refresh();
        Q_EMIT neededChanged();
    });
    connect(&m_loc, &LocalizationManager::languageChanged, this, &KeptEditsBanner::refresh);
    connect(&appearance, &AppearanceSettings::paletteChanged, m_banner, &WarningBanner::restyle);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, m_banner, &WarningBanner::restyle);
    m_banner->restyle();
    refresh();
}

bool KeptEditsBanner::isNeeded() const
{
    return !m_store.keptEditsFromQuit().isEmpty();
}

void KeptEditsBanner::bringBack()
{
    const QStringList copies = m_store.keptEditsFromQuit();
    if (copies.isEmpty())
        return;
    const Store::SaveOutcome outcome = m_store.bringBackKeptEdits(copies.first());
    if (outcome.didSave())
        return;
    // The copy stays offered; the banner says why it is still there.
    m_failedCopy = copies.first();
    m_failure = SaveOutcomeText::reason(m_loc, outcome);
    refresh();
}

void KeptEditsBanner::refresh()
{
    const QStringList copies = m_store.keptEditsFromQuit();
    m_banner->title()->setText(m_loc.localized(QStringLiteral("keptEdits.title")));
    m_banner->button()->setText(m_loc.localized(QStringLiteral("keptEdits.bringBack")));
    m_banner->findChild<QPushButton *>(QStringLiteral("keptEditsShow"))
        ->setText(m_loc.localized(QStringLiteral("keptEdits.show")));
    m_banner->findChild<QPushButton *>(QStringLiteral("keptEditsDismiss"))
        ->setText(m_loc.localized(QStringLiteral("keptEdits.dismiss")));
    if (copies.isEmpty())
        return;
    if (copies.first() != m_failedCopy)
        m_failure.clear();
    const QString copy = QDir::toNativeSeparators(copies.first());
    m_banner->body()->setText(m_failure.isEmpty()
                                  ? m_loc.localized(QStringLiteral("keptEdits.body"), {copy})
                                  : m_loc.localized(QStringLiteral("keptEdits.failed"), {m_failure}));
}
