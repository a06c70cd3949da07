#pragma once

// Ends the process at once, without the teardown of its objects, for the two ends that must not
// wait for it: the display is gone (Qt would end the process itself, and the windows cannot be
// torn down without it), or a write stuck in a slow folder would hold the process for as long as
// the folder takes. Callers first put the library on disk or its edits in the safety copy. The
// log's last lines are written first; the single-instance lock goes with the process.
namespace ImmediateExit {

[[noreturn]] void now(int status);

} // namespace ImmediateExit
