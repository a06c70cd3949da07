#pragma once

#include "Keys/KeyboardReach.h"
#include "Localization/LocalizationManager.h"

#include <QString>

#include <functional>
#include <optional>

// The "--selfcheck" run: without any window it proves that every language's string table and
// the keyboard table load from the program's resources, and says which trigger prefix the
// current keyboard would get. It writes only into its own scratch defaults suite, never into the
// program's defaults, library or log.
namespace SelfCheck {

// The defaults suite the check may write; emptied at the start of every run.
inline constexpr char scratchSuiteName[] = "ortix.selfcheck";

using KeyboardReader = std::function<std::optional<KeyboardReach>()>;

struct Inputs {
    // Where the scratch suite lives; empty for the user-defaults folder.
    QString defaultsFolder;
    // The resource bundle whose language folders are checked.
    QString resourceBundle;
    LocalizationManager::PreferredLanguages preferredLanguages;
    // The keyboard table file.
    QString keyboardTablePath;
    // The current keyboard layout; nothing when it cannot be read.
    KeyboardReader readKeyboard;
};

struct Report {
    bool passed = false;
    // The success line for standard output, or the failure block for standard error; each ends
    // with a line feed.
    QString text;

    int exitStatus() const { return passed ? 0 : 1; }
};

// Runs every test before deciding, so a failed run lists all its failures in the order found.
Report run(const Inputs &inputs);

} // namespace SelfCheck
