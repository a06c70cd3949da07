#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

// Every test process gets a home and XDG folders of its own, so nothing a test does with the
// default locations (user defaults, the library, the log, the trash) can reach the account that
// runs the tests; fixtures that need their own folders still set them. Keep the returned folder
// alive for the whole run.
inline std::unique_ptr<QTemporaryDir> isolateTestHome()
{
    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ortix-test-home-XXXXXX"));
    if (!home->isValid())
        return nullptr;
    const QByteArray root = home->path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/.local/state").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/.cache").constData(), 1);
    unsetenv("ORTIX_STORE_DIR");
    return home;
}
