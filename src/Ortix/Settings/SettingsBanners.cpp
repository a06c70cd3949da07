#include "Settings/SettingsView.h"

#include "Library/KeptEditsBanner.h"
#include "Localization/LocalizationManager.h"
#include "Settings/LoadFailureView.h"
#include "Settings/RemoteChangeView.h"
#include "Settings/SettingsFrame.h"
#include "Store/Store.h"
#include "UI/PaletteBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The library's problems, above the sections of every tab: edits kept at the last quit, then
// the load failure, then a change made elsewhere and the choices it waits for, or what the last
// choice did once it ended it.
QWidget *SettingsView::banners()
{
    Store &store = m_services.store;
    const std::optional<Store::LoadFailure> failure = store.loadFailure();
    const bool remote = store.remoteChange().has_value();
    const bool kept = !store.keptEditsFromQuit().isEmpty();
    const bool resolved = m_conflictOutcome && !remote;
    if (!failure && !remote && !kept && !resolved)
        return nullptr;
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("banners"));
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (kept) {
        // The same banner as on the library page: the edits are offered wherever the user looks.
        column->addWidget(new KeptEditsBanner(store, m_services.loc, m_services.appearance,
                                              [this](const QString &path) { m_prompts.reveal(path); }));
    }
    if (failure) {
        column->addWidget(section(header(QStringLiteral("exclamationmark.triangle"), QStringLiteral("settings.loadFailure.header")),
                                  {box({new LoadFailureView(store, m_services.loc, *failure, m_prompts)})}));
    }
    if (remote) {
        column->addWidget(section(
            header(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("settings.remoteChange.header")),
            {box({new RemoteChangeView(store, m_services.loc, m_syncMessage,
                                       [this](const QString &message, const Store::ConflictResolution &result) {
                                           if (result.outcome.didSave())
                                               m_conflictOutcome = ConflictOutcome{message, result.backupURL};
                                           setSyncMessage(message);
                                       })})}));
    }
    if (resolved) {
        column->addWidget(section(
            header(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("settings.remoteChange.header")),
            {box({conflictOutcome()})}));
    }
    return widget;
}

QWidget *SettingsView::conflictOutcome()
{
    const LocalizationManager &loc = m_services.loc;
    auto *widget = new QWidget;
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(8);
    QLabel *line = SettingsFrame::text(m_conflictOutcome->message, TextStyle::body, widget, true);
    line->setObjectName(QStringLiteral("conflictOutcome"));
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(line);
    auto *buttons = new QHBoxLayout;
    if (const std::optional<QString> copy = m_conflictOutcome->copy) {
        QPushButton *reveal = SettingsFrame::button(QStringLiteral("conflictOutcomeReveal"),
                                                    loc.localized(QStringLiteral("settings.sync.reveal")), widget);
        connect(reveal, &QPushButton::clicked, this, [this, path = *copy] { m_prompts.reveal(path); });
        buttons->addWidget(reveal);
    }
    // The same word as the other banners that go once read.
    QPushButton *dismiss = SettingsFrame::button(QStringLiteral("conflictOutcomeDismiss"),
                                                 loc.localized(QStringLiteral("keptEdits.dismiss")), widget);
    connect(dismiss, &QPushButton::clicked, this, [this] {
        m_conflictOutcome.reset();
        rebuild();
    });
    buttons->addWidget(dismiss);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return widget;
}
