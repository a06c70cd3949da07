#pragma once

#include "UI/SettingsTab.h"

#include <QObject>

// Which page the main window shows, the library or the settings page, and the settings tab the
// settings page opens on. One instance lives as long as the program and outlives every closing
// of the main window; the window switches pages on it, and so does snapshot mode per shot.
// Main thread only.
class MainWindowState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showingSettings READ showingSettings WRITE setShowingSettings NOTIFY
                   showingSettingsChanged)

public:
    explicit MainWindowState(QObject *parent = nullptr);

    // True while the main window shows the settings page instead of the library.
    bool showingSettings() const { return m_showingSettings; }
    void setShowingSettings(bool showing);

    // Read when the settings page is made; changing it redraws nothing by itself.
    SettingsTab initialSettingsTab() const { return m_initialSettingsTab; }
    void setInitialSettingsTab(SettingsTab tab) { m_initialSettingsTab = tab; }

Q_SIGNALS:
    void showingSettingsChanged(bool showing);

private:
    bool m_showingSettings = false;
    SettingsTab m_initialSettingsTab = SettingsTab::general;
};
