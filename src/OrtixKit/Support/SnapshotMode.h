#pragma once

// Whether this process is a snapshot run (see Snapshotter): one environment switch that the log,
// the windows and the program's start all read. It sits down here so that reading it ties no
// reader to the code that renders the shots.
namespace SnapshotMode {

// The folder the images go to; a non-empty value switches snapshot mode on.
inline constexpr char outputDirEnvKey[] = "ORTIX_SNAPSHOT_DIR";

// True exactly when the environment holds a non-empty ORTIX_SNAPSHOT_DIR.
bool isActive();

} // namespace SnapshotMode
