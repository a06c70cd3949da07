#pragma once

#include <QString>

namespace StateHome {

// $XDG_STATE_HOME, or ~/.local/state where it is unset or not absolute (a relative value is
// invalid there and ignored). Qt 6.4 has no standard location for it.
QString path();

} // namespace StateHome
