#pragma once

#include <QIcon>

// The application icon shown in the manager window's top bar, the About section and the
// onboarding welcome step.
namespace AppIconArtwork {

// The "AppIcon" artwork shipped with the program, else the application's window icon; made on
// first use and kept for the life of the process.
QIcon image();

// The artwork at `resourcePath`, else the application's window icon.
QIcon make(const QString &resourcePath);

} // namespace AppIconArtwork
