#pragma once

#include "Model/AppLanguage.h"
#include "UI/SettingsTab.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class KeyboardAccessMonitor;
class AppearanceSettings;
class LocalizationManager;
class QWidget;
class Store;

// Snapshot mode: a run of the program that seeds a sample library, renders every window to image
// files and ends the process. It is chosen by the environment (SnapshotMode), so the delegate,
// the update wrapper and the windows can ask whether it is on before anything is shown.
//
// The run touches nothing of the user's: the shell gives it a throw-away library and a defaults
// suite of its own, and starts neither the engine, nor the hot keys, nor the services name.
namespace Snapshotter {

// "site" (exactly) chooses the site shot list and the English sample library.
inline constexpr char setEnvKey[] = "ORTIX_SNAPSHOT_SET";
// A language's raw value renders every shot in that language, under a name ending in it.
inline constexpr char languageEnvKey[] = "ORTIX_SNAPSHOT_LANGUAGE";

// ORTIX_SNAPSHOT_DIR as an absolute folder path (a relative one counts from the current folder);
// none when unset or empty.
std::optional<QString> outputDirectory();

bool isSiteSet();

std::optional<AppLanguage> languageOverride();

// The snippet the library page shows selected; set by the seeding step only, none before it.
std::optional<QUuid> preselectSnippetID();
void setPreselectSnippetID(const std::optional<QUuid> &id);

// The status menu as text, one line per item.
using MenuDump = std::function<QString()>;

// What the manager window's shots need besides the store, the texts and the appearance: the
// keyboard-access monitor its banner reads, and the maker of its settings page, opened on a tab
// (`back` returns to the library). Without either the manager window's shots are left out.
struct ManagerParts
{
    KeyboardAccessMonitor *keyboardAccess = nullptr;
    std::function<QWidget *(QWidget *parent, std::function<void()> back, SettingsTab tab)> settingsPage;
};

// Seeds the sample library, renders every shot into the output folder, writes the menu dump and
// the icon strip, prints "snapshots written to <folder>" and ends the event loop with exit code 0.
// When the folder cannot be made or a file cannot be written it says so on standard error and
// ends with exit code 1 instead. Returns at once, having done nothing, outside snapshot mode.
void run(Store &store, LocalizationManager &loc, AppearanceSettings &appearance, ManagerParts manager,
         MenuDump menuDump);

} // namespace Snapshotter
