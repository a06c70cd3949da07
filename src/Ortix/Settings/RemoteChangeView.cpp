#include "Settings/RemoteChangeView.h"

#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "Settings/SaveOutcomeText.h"
#include "Settings/LoadFailureView.h"
#include "Settings/SettingsFrame.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RemoteChangeView::RemoteChangeView(Store &store, const LocalizationManager &loc, const std::optional<QString> &message,
                                   Resolved resolved, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_resolved(std::move(resolved))
{
    setObjectName(QStringLiteral("remoteChangeView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(8);
    column->addWidget(SettingsFrame::label(QStringLiteral("arrow.triangle.2.circlepath"),
                                           loc.localized(QStringLiteral("remoteChange.title")),
                                           LoadFailureView::warningOrange(), TextStyle::body, this));
    QLabel *subtitle = SettingsFrame::text(loc.localized(QStringLiteral("remoteChange.subtitle")), TextStyle::subheadline,
                                           this, true);
    SettingsFrame::tint(subtitle, SemanticStyle::secondaryLabel(this));
    column->addWidget(subtitle);
    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, Choice> choices[] = {
        {"remoteChange.takeTheirs", Choice::takeTheirs},
        {"remoteChange.keepMine", Choice::keepMine},
        {"remoteChange.keepBoth", Choice::keepBoth},
    };
    for (const auto &[key, choice] : choices) {
        const QString name = QString::fromLatin1(key);
        QPushButton *button = SettingsFrame::button(name, loc.localized(name), this);
        connect(button, &QPushButton::clicked, this, [this, choice = choice] { resolve(choice); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The outcome of the last choice stays with the choices while the conflict is still open.
    if (message) {
        QLabel *outcome = SettingsFrame::text(*message, TextStyle::subheadline, this, true);
        outcome->setObjectName(QStringLiteral("remoteChangeMessage"));
        SettingsFrame::tint(outcome, SemanticStyle::secondaryLabel(this));
        column->addWidget(outcome);
    }
}

QString RemoteChangeView::outcomeText(const LocalizationManager &loc, Choice choice, const Store::ConflictResolution &result)
{
    if (!result.outcome.didSave())
        return loc.localized(QStringLiteral("remoteChange.failed"), {SaveOutcomeText::reason(loc, result.outcome)});
    QString key;
    switch (choice) {
    case Choice::takeTheirs:
        key = QStringLiteral("remoteChange.tookTheirs");
        break;
    case Choice::keepMine:
        key = QStringLiteral("remoteChange.keptMine");
        break;
    case Choice::keepBoth:
        key = QStringLiteral("remoteChange.keptBoth");
        break;
    }
    if (!result.backupURL)
        return loc.localized(key);
    return loc.localized(key + QStringLiteral("Backup"), {QFileInfo(*result.backupURL).fileName()});
}

void RemoteChangeView::resolve(Choice choice)
{
    Store::ConflictResolution result;
    switch (choice) {
    case Choice::takeTheirs:
        result = m_store.resolveByTakingRemote();
        break;
    case Choice::keepMine:
        result = m_store.resolveByKeepingLocal();
        break;
    case Choice::keepBoth:
        result = m_store.resolveByKeepingBoth();
        break;
    }
    m_resolved(outcomeText(m_loc, choice, result), result);
}
