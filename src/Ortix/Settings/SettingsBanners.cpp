#include "Settings/SettingsView.h"

#include "Library/KeptEditsBanner.h"
#include "Localization/LocalizationManager.h"
#include "Settings/LoadFailureView.h"
#include "Settings/RemoteChangeView.h"
#include "Store/Store.h"
#include "UI/PaletteBox.h"

#include <QVBoxLayout>

// The library's problems, above the sections of every tab: edits kept at the last quit, then
// the load failure.
QWidget *SettingsView::banners()
{
    Store &store = m_services.store;
    const std::optional<Store::LoadFailure> failure = store.loadFailure();
    const bool remote = store.remoteChange().has_value();
    const bool kept = !store.keptEditsFromQuit().isEmpty();
    if (!failure && !remote && !kept)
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
                                       [this](const QString &message) { setSyncMessage(message); })})}));
    }
    return widget;
}
