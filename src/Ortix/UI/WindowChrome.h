#pragma once

#include <QString>

class QWidget;

// The common frame of the program's windows (main, onboarding, fill-in, quick add and the
// snapshot windows): content drawn edge to edge below the window controls, with no toolbar items.
//
// Here the window manager draws the title bar with its controls and keeps the title in it, since
// task bars and window switchers name windows by it; the window's own content already starts
// right below that bar. What remains is the dressing's name: the window takes the toolbar
// identifier as its object name, which the style sheets and the snapshot code address it by, and
// is marked as a full-size-content window, so the style sheets paint its background to the edges
// instead of framing it.
namespace WindowChrome {

// The dynamic property that marks a dressed window; true on every window dressed here.
inline constexpr char fullSizeContentProperty[] = "ortixFullSizeContent";

// Dresses `window` in place: a second call replaces the first identifier. Nothing else of the
// window changes: title, size, flags and content stay as the caller set them.
void applyEmptyToolbar(QWidget *window, const QString &identifier);

} // namespace WindowChrome
