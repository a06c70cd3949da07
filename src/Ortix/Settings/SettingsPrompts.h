#pragma once

#include "Settings/SettingsView.h"

// The real questions, file panels and desktop hand-offs of the settings page: application-modal
// message boxes with the confirming button first, QFileDialog with a JSON filter, the chooser of
// applications, the file manager's ShowItems call and the desktop's default programs.
namespace SettingsPrompts {

SettingsView::Prompts real(const LocalizationManager &loc, const Platform::FrontApplicationService *windows);

// Shows `path` selected in the file manager through org.freedesktop.FileManager1.ShowItems;
// without a file manager that answers, opens the folder that holds it (or the folder itself).
void reveal(const QString &path);

} // namespace SettingsPrompts
