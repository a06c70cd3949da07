#include "UI/MainWindowState.h"

MainWindowState::MainWindowState(QObject *parent)
    : QObject(parent)
{
}

void MainWindowState::setShowingSettings(bool showing)
{
    if (m_showingSettings == showing)
        return;
    m_showingSettings = showing;
    Q_EMIT showingSettingsChanged(showing);
}
