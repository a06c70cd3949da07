#pragma once

#include <QString>

// Sounds of the desktop's freedesktop sound theme, played by event name ("message"). Nothing
// happens when the session has no sound theme or no sound server. Main thread only.
namespace SystemSound {

// The event the program plays when an expansion has gone in.
inline const QString expansionEvent = QStringLiteral("message");

void play(const QString &eventID);

} // namespace SystemSound
