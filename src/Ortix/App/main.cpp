#include "App/AppDelegate.h"
#include "App/CommandLine.h"
#include "App/DisplayLoss.h"
#include "App/ImmediateExit.h"
#include "Keys/KeyboardPrefixTable.h"
#include "App/KeyboardReachReader.h"
#include "Localization/LocalizationManager.h"
#include "Desktop/LoginItem.h"
#include "App/PlatformStartGuard.h"
#include "Platform/BackendFactory.h"
#include "Platform/X11/QtPrimarySelectionService.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyboardLayoutService.h"
#include "App/SelfCheck.h"
#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Snapshot/OffscreenNotices.h"
#include "Support/SnapshotMode.h"
#include "UI/AppIconArtwork.h"
#include "UI/Typography.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int enableLoginItem(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    if (const std::optional<QString> error = LoginItem::enable(QCoreApplication::applicationFilePath())) {
        print(stderr, QStringLiteral("Could not enable launch at login: ") + *error + u'\n');
        return 1;
    }
    print(stdout, QStringLiteral("Ortix will now launch at login.\n"));
    return 0;
}

int selfCheck(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    SelfCheck::Inputs inputs;
    inputs.resourceBundle = LocalizationManager::resourceBundle();
    inputs.preferredLanguages = &LocalizationManager::systemPreferredLanguages;
    inputs.keyboardTablePath = QString::fromLatin1(KeyboardPrefixTable::resourcePath);
    // Only the keyboard part of the platform: the check needs no display, and without one the
    // layout cannot be read.
    Platform::X11Connection connection;
    const Platform::X11KeyboardLayoutService layout(connection);
    inputs.readKeyboard = [&layout] { return KeyboardReachReader::current(layout); };
    const SelfCheck::Report report = SelfCheck::run(inputs);
    print(report.passed ? stdout : stderr, report.text);
    return report.exitStatus();
}

std::unique_ptr<QApplication> makeApplication(int &argc, char **argv, const QStringList &arguments)
{
    const PlatformStartGuard guard(arguments, QProcessEnvironment::systemEnvironment());
    return std::make_unique<QApplication>(argc, argv);
}

int runApplication(int argc, char **argv, const QStringList &arguments)
{
    // Snapshot mode renders into images only, so it draws offscreen whatever the display: on a
    // desktop its windows would otherwise show (a window manager pulls windows placed off every
    // screen back onto one) and take the keyboard from the user at every shot.
    const bool snapshotMode = SnapshotMode::isActive();
    if (snapshotMode)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv, arguments);
    if (snapshotMode && QGuiApplication::platformName() == QStringLiteral("offscreen"))
        OffscreenNotices::silence();
    QApplication::setApplicationName(QStringLiteral("Ortix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ortix"));
    QApplication::setApplicationVersion(QStringLiteral(ORTIX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("ortix"));
    // The program lives on in the tray when its windows close; only Quit, or closing the main
    // window with keep-running off, ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows speak in the desktop's faces; a snapshot run draws with the shipped ones, so
    // its pictures come out the same on every machine.
    Typography::installApplicationFont(snapshotMode ? Typography::DesktopFonts()
                                                    : Typography::DesktopFonts::fromPlatform());

    // A later launch brings the running program's window back, except a login launch, which has
    // nothing to show and only ends.
    // A snapshot run neither reaches the running program nor takes its socket.
    SingleInstance instance;
    const QByteArray message =
        LoginItem::wasLaunchedAsLoginItem(arguments) ? QByteArray() : SingleInstance::reopenMessage;
    if (!snapshotMode) {
        switch (instance.claim()) {
        case SingleInstance::Claim::heldElsewhere:
            // Another launch owns the program, perhaps still starting, or ending (its display gone
            // with the last session): this one then carries on once the lock is free. Otherwise
            // it ends even when the message does not arrive: two programs would each cancel the
            // other's expansions.
            switch (instance.handOverOrTakeOver(message)) {
            case SingleInstance::Arrival::handedOver:
                return 0;
            case SingleInstance::Arrival::noAnswer:
                print(stderr, QStringLiteral("Ortix is already running.\n"));
                return 0;
            case SingleInstance::Arrival::tookOver:
                break;
            }
            break;
        case SingleInstance::Claim::unavailable:
            if (SingleInstance::handOver(instance.socketPath(), message))
                return 0;
            break;
        case SingleInstance::Claim::owner:
            break;
        }
        instance.listen();
    }

    QApplication::setWindowIcon(AppIconArtwork::image());
    const std::unique_ptr<Platform::Backend> backend = Platform::makeBackend();
    Platform::QtPrimarySelectionService primarySelection;
    AppDelegate::Context context{*backend, primarySelection, QDBusConnection::sessionBus(), arguments};
    // A large library takes a while to read: the tray icon shows meanwhile.
    context.loadLibraryAside = true;
    AppDelegate delegate(context);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, &AppDelegate::handleReopen);

    const TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, app.get(), &QCoreApplication::quit);

    // A program without its display ends, saved, and lets the next session's launch run.
    std::unique_ptr<DisplayLoss> displayLoss;
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        displayLoss = std::make_unique<DisplayLoss>([&instance, &delegate] {
            instance.stopListening();
            delegate.displayWasLost();
            delegate.finishQuitting();
            ImmediateExit::now(0);
        });
    }

    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    const int status = QApplication::exec();
    // The library is saved, or its edits are in the safety copy: a write or a read still held up
    // by a slow folder would keep the process for as long as the folder takes.
    if (!delegate.finishQuitting())
        ImmediateExit::now(status);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The switches run without a display, so they are handled before any GUI object exists.
    switch (CommandLine::mode(arguments)) {
    case CommandLine::Mode::enableLoginItem:
        return enableLoginItem(argc, argv);
    case CommandLine::Mode::selfCheck:
        return selfCheck(argc, argv);
    case CommandLine::Mode::help:
        print(stdout, CommandLine::usage());
        return 0;
    case CommandLine::Mode::version:
        print(stdout, QStringLiteral("Ortix " ORTIX_VERSION "\n"));
        return 0;
    case CommandLine::Mode::usageError:
        print(stderr, QStringLiteral("ortix: unknown option \u201c") + CommandLine::unknownOption(arguments)
                          + QStringLiteral("\u201d\n") + CommandLine::usage());
        return CommandLine::usageErrorStatus;
    case CommandLine::Mode::application:
        break;
    }

    return runApplication(argc, argv, arguments);
}
