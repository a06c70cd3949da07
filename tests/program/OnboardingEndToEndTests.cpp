#include "PrivateSessionBus.h"
#include "ProgramProcess.h"
#include "X11TestSupport.h"
#include "XvfbServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int patienceMs = 15'000;

QString xdotoolOutput(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(patienceMs) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString activeWindowName()
{
    return xdotoolOutput({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
}

// A first run of build/ortix, as a new user meets it: an empty home on a virtual X server with a
// window manager and a session bus. The onboarding window is walked with the keyboard to its end,
// the example group added on the way, and one of its triggers typed into another program.
TEST(OnboardingEndToEnd, AFirstRunWalksOnboardingAndAnExampleTriggerExpands)
{
    for (const char *tool : {"Xvfb", "xdotool", "wish", "openbox", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed; this test drives the program on a real X server";
    }
    const std::unique_ptr<XvfbServer> server = XvfbServer::start();
    ASSERT_TRUE(server) << "Xvfb did not start";
    qputenv("DISPLAY", server->display().toLatin1());
    const std::unique_ptr<X11Test::WindowManager> windowManager = X11Test::WindowManager::start();
    ASSERT_TRUE(windowManager) << "openbox did not start";
    const PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";

    ProgramProcess program;
    QProcessEnvironment &environment = program.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), server->display());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    const std::unique_ptr<QProcess> running = program.start({});
    ASSERT_TRUE(running->waitForStarted()) << "build/ortix did not start";
    const QString logFile = program.home() + QStringLiteral("/.local/state/Ortix/Ortix.log");
    const auto log = [&] {
        QFile file(logFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const auto stop = [&] {
        ::kill(pid_t(running->processId()), SIGTERM);
        running->waitForFinished(patienceMs);
    };

    // The welcome step comes to the front by itself.
    ASSERT_TRUE(X11Test::waitFor([] { return activeWindowName() == QStringLiteral("Welcome to Ortix"); }, patienceMs))
        << "the onboarding window never became active; log:\n" << log().toStdString();
    // Continue past the welcome and the keyboard step.
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    X11Test::settle(300);
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    X11Test::settle(300);
    // On the library step the focus moves from Continue to Add Examples, which Space presses.
    ASSERT_TRUE(X11Test::xdotool({"key", "Tab"}));
    X11Test::settle(200);
    ASSERT_TRUE(X11Test::xdotool({"key", "space"}));
    const QString library = program.home() + QStringLiteral("/.local/share/Ortix/store.json");
    ASSERT_TRUE(X11Test::waitFor(
        [&] {
            QFile file(library);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"Examples\"");
        },
        patienceMs))
        << "the example group was never saved; log:\n" << log().toStdString();
    // On to the demonstration, and Start.
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    X11Test::settle(300);
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    const QString defaults = program.configHome() + QStringLiteral("/Ortix/ortixapp.Ortix.json");
    ASSERT_TRUE(X11Test::waitFor(
        [&] {
            QFile file(defaults);
            return file.open(QIODevice::ReadOnly)
                && QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("Ortix.device.didFinishOnboarding"))
                       == QJsonValue(true);
        },
        patienceMs))
        << "onboarding never finished; log:\n" << log().toStdString();
    ASSERT_TRUE(X11Test::waitFor([&] { return log().contains(QStringLiteral("engine started\n")); }, patienceMs));

    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();
    ASSERT_TRUE(target) << "the Tk target did not open";
    ASSERT_TRUE(X11Test::waitFor([] { return activeWindowName() == QStringLiteral("ortix-target"); }, patienceMs));
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "Hi \\sig"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return target->text() == QStringLiteral("Hi Best regards,\nAnna Smith"); }, patienceMs))
        << "target holds: " << target->text().toStdString() << "\nlog:\n" << log().toStdString();
    stop();
}

} // namespace
