#pragma once

#include <QString>

// Snapshot mode: a run of the program that seeds a sample library, renders every window to image
// files and ends the process. It is chosen by the environment, so the delegate, the update
// wrapper and the windows can ask whether it is on before anything is shown.
namespace Snapshotter {

// The folder the images go to; a non-empty value switches snapshot mode on.
inline constexpr char outputDirEnvKey[] = "ORTIX_SNAPSHOT_DIR";

// True exactly when the environment holds a non-empty ORTIX_SNAPSHOT_DIR.
bool isActive();

} // namespace Snapshotter
