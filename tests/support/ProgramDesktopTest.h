#pragma once

#include "PrivateSessionBus.h"
#include "ProgramProcess.h"
#include "X11TestSupport.h"
#include "XvfbServer.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

// The desktop the program runs on in these tests, as a user's would be: a virtual X server of the
// test's own with openbox on it and a session bus with no services. Skipped where a tool is missing.
class ProgramDesktopTest : public ::testing::Test
{
protected:
    // Call from SetUp and return when it skipped or failed (IsSkipped(), HasFatalFailure()).
    void startDesktop()
    {
        for (const char *tool : {"Xvfb", "xdotool", "wish", "openbox", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed; these tests drive the program on a real X server";
        }
        m_server = XvfbServer::start();
        ASSERT_TRUE(m_server) << "Xvfb did not start";
        // xdotool, wish and openbox are started by this process and find the server here.
        qputenv("DISPLAY", m_server->display().toLatin1());
        m_windowManager = X11Test::WindowManager::start();
        ASSERT_TRUE(m_windowManager) << "openbox did not start";
        m_bus = std::make_unique<PrivateSessionBus>();
        ASSERT_FALSE(m_bus->address().isEmpty()) << "dbus-daemon did not start";
    }

    // The program on this desktop with its library in `libraryFolder`, in a UTF-8 locale.
    void placeOnDesktop(ProgramProcess &program, const QString &libraryFolder) const
    {
        QProcessEnvironment &environment = program.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), m_server->display());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        environment.insert(QStringLiteral("ORTIX_STORE_DIR"), libraryFolder);
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }

    std::unique_ptr<XvfbServer> m_server;
    std::unique_ptr<X11Test::WindowManager> m_windowManager;
    std::unique_ptr<PrivateSessionBus> m_bus;
};
