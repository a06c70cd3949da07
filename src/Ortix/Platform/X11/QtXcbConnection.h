#pragma once

#include "Platform/X11/XcbHeaders.h"

namespace Platform::QtXcbConnection {

// Qt's own connection to the display, on which the selections it holds are asked for; null
// without a QGuiApplication on X11.
xcb_connection_t *get();

// The atom named so on Qt's connection; XCB_ATOM_NONE without one.
xcb_atom_t atom(const char *name);

} // namespace Platform::QtXcbConnection
