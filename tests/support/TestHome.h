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
    }

    bool isValid() const { return m_home.isValid(); }

private:
    QTemporaryDir m_home;
};
