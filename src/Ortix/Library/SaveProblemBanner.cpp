#include "Library/SaveProblemBanner.h"

#include "Library/WarningBanner.h"
#include "Localization/LocalizationManager.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString bodyKey(SaveProblem::Kind kind)
{
    switch (kind) {
    case SaveProblem::Kind::diskFull:
        return QStringLiteral("save.problem.diskFull");
    case SaveProblem::Kind::readOnly:
        return QStringLiteral("save.problem.readOnly");
    case SaveProblem::Kind::other:
        break;
    }
    return QStringLiteral("save.problem.other");
}

} // namespace

SaveProblemBanner::SaveProblemBanner(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                                     QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
{
    setObjectName(QStringLiteral("saveProblemBanner"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_banner = new WarningBanner(appearance, this);
    m_banner->button()->setObjectName(QStringLiteral("saveProblemRetry"));
    frame->addWidget(m_banner);
    connect(m_banner->button(), &QPushButton::clicked, &m_store, &Store::retrySave);

    connect(&m_store, &Store::saveProblemChanged, this, &SaveProblemBanner::refresh);
    connect(&m_loc, &LocalizationManager::languageChanged, this, &SaveProblemBanner::refresh);
    connect(&appearance, &AppearanceSettings::paletteChanged, m_banner, &WarningBanner::restyle);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, m_banner, &WarningBanner::restyle);
    m_banner->restyle();
    refresh();
}

QString SaveProblemBanner::title() const
{
    return m_banner->title()->text();
}

QString SaveProblemBanner::body() const
{
    return m_banner->body()->text();
}

void SaveProblemBanner::refresh()
{
    const std::optional<SaveProblem> problem = m_store.saveProblem();
    if (problem) {
        // The texts first, so that the banner comes up laid out for them.
        m_banner->title()->setText(m_loc.localized(QStringLiteral("save.problem.title")));
        m_banner->body()->setText(problem->kind == SaveProblem::Kind::other
                                      ? m_loc.localized(bodyKey(problem->kind), {problem->message})
                                      : m_loc.localized(bodyKey(problem->kind)));
        m_banner->button()->setText(m_loc.localized(QStringLiteral("save.problem.retry")));
    }
    setVisible(problem.has_value());
}
