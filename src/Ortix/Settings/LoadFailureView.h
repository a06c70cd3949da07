#pragma once

#include "Settings/SettingsView.h"
#include "Store/Store.h"

#include <QWidget>

// The banner of a library file that could not be read: what failed, where its untouched copy
// went, and the ways out: show the file, try loading it again (a beep when it still fails), or
// start with an empty library after a confirmation. Every recovery step is the store's.
class LoadFailureView final : public QWidget
{
    Q_OBJECT

public:
    LoadFailureView(Store &store, const LocalizationManager &loc, const Store::LoadFailure &failure,
                    SettingsView::Prompts &prompts, QWidget *parent = nullptr);

    void showFile();
    void tryAgain();
    void confirmStartFresh();

    // The orange of the problem banners' titles: the desktop's warning orange, not a palette role.
    static QColor warningOrange();

private:
    Store &m_store;
    const LocalizationManager &m_loc;
    Store::LoadFailure m_failure;
    SettingsView::Prompts &m_prompts;
};
