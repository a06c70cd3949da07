#pragma once

#include <QWidget>

class AppearanceSettings;
class LocalizationManager;
class Store;
class WarningBanner;

// The banner above both pages of the main window while the library cannot be saved: what keeps
// it from the disk in plain words ("The disk is full", "The folder is read-only"), that the
// program keeps trying, and a button to try now. It goes when a save succeeds.
class SaveProblemBanner final : public QWidget
{
    Q_OBJECT

public:
    SaveProblemBanner(Store &store, LocalizationManager &loc, AppearanceSettings &appearance,
                      QWidget *parent = nullptr);

    QString title() const;
    QString body() const;

private:
    void refresh();

    Store &m_store;
    LocalizationManager &m_loc;
    WarningBanner *m_banner = nullptr;
};
