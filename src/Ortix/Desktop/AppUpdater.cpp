#include "Desktop/AppUpdater.h"

#include "Desktop/ApplicationActivation.h"

AppUpdater &AppUpdater::shared()
{
    static AppUpdater instance;
    return instance;
}

AppUpdater::AppUpdater() = default;

bool AppUpdater::automatic() const
{
    return false;
}

void AppUpdater::setAutomatic(bool)
{
    Q_EMIT automaticChanged();
}

void AppUpdater::checkNow()
{
    ApplicationActivation::activate();
}
