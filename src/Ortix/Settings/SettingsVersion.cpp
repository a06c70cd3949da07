#include "Settings/SettingsView.h"

// The version and commit come from the build (see src/Ortix/CMakeLists.txt); a build made
// outside a git checkout has no commit and shows "?".

QString SettingsView::appVersion()
{
#ifdef ORTIX_APP_VERSION
    const QString version = QStringLiteral(ORTIX_APP_VERSION);
    return version.isEmpty() ? QStringLiteral("?") : version;
#else
    return QStringLiteral("?");
#endif
}

QString SettingsView::appBuild()
{
#ifdef ORTIX_APP_BUILD
    const QString build = QStringLiteral(ORTIX_APP_BUILD);
    return build.isEmpty() ? QStringLiteral("?") : build;
#else
    return QStringLiteral("?");
#endif
}
