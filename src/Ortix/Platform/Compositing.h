#pragma once

namespace Platform {

// Whether a compositing manager draws the windows of the screen the program shows its panels on:
// only then do translucent window parts (rounded corners) show what lies behind them; without
// one they come out black. False when the program does not draw on an X display (offscreen).
bool compositingManagerRunning();

} // namespace Platform
