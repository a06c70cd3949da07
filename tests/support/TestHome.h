#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// Gives the test process a home and XDG folders of its own, so nothing a test does with the
// default locations (user defaults, the library, the log, the trash, the autostart folder, the
// single-instance socket) can reach the account that runs the tests. Fixtures that need their
// own folders still set them. Lives as long as the process's main.
//
// Started from a desktop session, the process would also inherit that desktop: its display, its
// session bus with the real desktop portal on it (colour scheme, animations, file chooser), its
// platform theme and its language. None of it is the test's to read, so it is cleared here; the
// session bus address names a socket that does not exist, so a test that wants a bus starts its
// own (PrivateSessionBus) and nothing falls back to the desktop's.
class TestHome
{
public:
    TestHome()
        : m_home(QDir::tempPath() + QStringLiteral("/ortix-test-home-XXXXXX"))
    {
        if (!m_home.isValid())
            return;
        const QByteArray root = m_home.path().toLocal8Bit();
        setenv("HOME", root.constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
        setenv("XDG_STATE_HOME", (root + "/.local/state").constData(), 1);
        setenv("XDG_CACHE_HOME", (root + "/.cache").constData(), 1);
        QDir().mkpath(m_home.path() + QStringLiteral("/run"));
        QFile::setPermissions(m_home.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("XDG_RUNTIME_DIR", (root + "/run").constData(), 1);
        unsetenv("ORTIX_STORE_DIR");
        unsetenv("ORTIX_SNAPSHOT_DIR");
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/run/no-session-bus").constData(), 1);
        for (const char *name : desktopVariables)
            unsetenv(name);
    }

    bool isValid() const { return m_home.isValid(); }

    // What a desktop session sets that changes how the program or Qt behaves.
    static constexpr const char *desktopVariables[] = {
        "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
        "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "QT_QPA_PLATFORMTHEME",
        "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "GTK_THEME",
        "LANGUAGE", "XMODIFIERS", "QT_IM_MODULE", "GTK_IM_MODULE", "SESSION_MANAGER"};

private:
    QTemporaryDir m_home;
};
