#include "Settings/SettingsView.h"

#include "Localization/LocalizationManager.h"
#include "Settings/LoadFailureView.h"
#include "Settings/RemoteChangeView.h"
#include "Store/Store.h"
#include "UI/PaletteBox.h"

#include <QVBoxLayout>

// The library's problems, above the sections of every tab: the load failure first.
QWidget *SettingsView::banners()
{
    Store &store = m_services.store;
    const std::optional<Store::LoadFailure> failure = store.loadFailure();
    const bool remote = store.remoteChange().has_value();
    if (!failure && !remote)
        return nullptr;
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("banners"));
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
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
