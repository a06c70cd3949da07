#pragma once

#include <QString>

// Without a display snapshot mode draws with Qt's offscreen platform, which has no window
// manager behind it: for each window it says on stderr that it cannot raise it, grab the keyboard
// for it or pass its size hints on, and that the tray has no panel to embed in. A run that only
// draws needs none of that, and those lines would hide a message that matters. Every other
// message goes on as before.
namespace OffscreenNotices {

// A notice of the platform plugin about window management it does not offer.
bool isWindowManagementNotice(const QString &message);

// Drops those notices from here on; other messages reach the handler installed before.
void silence();

} // namespace OffscreenNotices
