#include "ProgramDesktopTest.h"
#include "ProgramProcess.h"
#include "ReadableContrast.h"
#include "X11TestSupport.h"
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <cstdlib>

namespace {

constexpr int patienceMs = 15'000;

const QString signature = QStringLiteral("Best regards");
const QString address = QStringLiteral("42 Harbour Lane");

// The program exactly as a user runs it, on a virtual X server with a window manager, a session
// bus, a home and a library of its own, typing into a Tk window through the server the way a
// person at the keyboard would. Each test gets a fresh server, so nothing one test leaves behind
// (a grab, a panel, a locked modifier) can reach the next.
class ProgramEndToEndTest : public ProgramDesktopTest
{
protected:
    void SetUp() override
    {
        startDesktop();
        if (IsSkipped() || HasFatalFailure())
            return;

        writeLibrary();
        finishOnboarding();
        placeOnDesktop(m_program, libraryFolder());

        m_running = m_program.start({QStringLiteral("--launched-at-login")});
        ASSERT_TRUE(m_running->waitForStarted()) << "build/ortix did not start";
        ASSERT_TRUE(X11Test::waitFor([&] { return logHasLine(QStringLiteral("engine started")); }, patienceMs))
            << "the engine never started; log:\n" << logText().toStdString();

        m_target = X11Test::TkTarget::start();
        ASSERT_TRUE(m_target) << "the Tk target did not open";
        ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowName() == QStringLiteral("ortix-target"); }, patienceMs))
            << "the Tk target never became the active window";
    }

    void TearDown() override
    {
        // A test that failed half way leaves the program running; it must not outlive the server.
        if (m_running && m_running->state() != QProcess::NotRunning) {
            m_running->kill();
            m_running->waitForFinished(5000);
        }
        m_target.reset();
    }

    QString libraryFolder() const { return m_program.home() + QStringLiteral("/library"); }
    QString libraryFile() const { return libraryFolder() + QStringLiteral("/store.json"); }
    QString defaultsFile() const { return m_program.configHome() + QStringLiteral("/Ortix/ortixapp.Ortix.json"); }
    QString logFile() const { return m_program.home() + QStringLiteral("/.local/state/Ortix/Ortix.log"); }

    // A signature typed by its trigger, with the default "\" prefix, and an address the user finds
    // by searching for its label.
    void writeLibrary() const
    {
        const auto snippet = [](const char *abbreviation, const QString &content, const char *label) {
            return QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {QStringLiteral("abbreviation"), QString::fromLatin1(abbreviation)},
                               {QStringLiteral("content"), content},
                               {QStringLiteral("label"), QString::fromLatin1(label)},
                               {QStringLiteral("caseSensitive"), true},
                               {QStringLiteral("enabled"), true},
                               {QStringLiteral("createdAt"), QStringLiteral("2026-03-14T08:26:53Z")},
                               {QStringLiteral("modifiedAt"), QStringLiteral("2026-03-14T08:26:53Z")}};
        };
        const QJsonObject group{
            {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), QStringLiteral("Everyday")},
            {QStringLiteral("enabled"), true},
            {QStringLiteral("snippets"),
             QJsonArray{snippet("sig", signature, "Signature"), snippet("home", address, "Postal address")}}};
        const QJsonObject library{{QStringLiteral("version"), 1},
                                  {QStringLiteral("groups"), QJsonArray{group}},
                                  {QStringLiteral("settings"),
                                   QJsonObject{{QStringLiteral("didFinishOnboarding"), true},
                                               {QStringLiteral("expandImmediately"), true}}},
                                  {QStringLiteral("expansionCount"), 0}};
        QDir().mkpath(libraryFolder());
        QFile file(libraryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(library).toJson());
    }

    // The device keeps its own record of a finished onboarding next to the library's.
    void finishOnboarding() const
    {
        QDir().mkpath(m_program.configHome() + QStringLiteral("/Ortix"));
        QFile defaults(defaultsFile());
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"Ortix.device.didFinishOnboarding": true})");
    }

    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QJsonObject readJson(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QString logText() const
    {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool logHasLine(const QString &suffix) const { return logText().contains(suffix + u'\n'); }

    static QString xdotoolOutput(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        if (!process.waitForFinished(10'000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // What the X server shows of `area` of a window: what a person at the screen sees there.
    static QImage windowPixels(quint32 window, const QRect &area)
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return {};
        }
        // Read from the screen at the window's place: what is on show there, whatever visual the
        // window itself was made with.
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        const QPoint origin = place ? QPoint(place->dst_x, place->dst_y) : QPoint();
        std::free(place);
        const xcb_get_image_cookie_t cookie =
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(origin.x() + area.x()),
                          qint16(origin.y() + area.y()), quint16(area.width()), quint16(area.height()), ~0u);
        xcb_generic_error_t *error = nullptr;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(connection, cookie, &error);
        std::free(error);
        QImage image;
        // The virtual server's screen is 24 bits deep in 32-bit pixels: the layout of RGB32.
        if (reply && xcb_get_image_data_length(reply) >= area.width() * area.height() * 4)
            image = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4,
                           QImage::Format_RGB32)
                        .copy();
        std::free(reply);
        xcb_disconnect(connection);
        return image;
    }

    static QString activeWindowName()
    {
        return xdotoolOutput({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    }

    qint64 activeWindowPid() const
    {
        return xdotoolOutput({QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")}).toLongLong();
    }

    // Ends the program the way a session ends it; its exit status, or -1 when it crashed or hung.
    int terminate()
    {
        ::kill(pid_t(m_running->processId()), SIGTERM);
        if (!m_running->waitForFinished(patienceMs))
            return -1;
        return m_running->exitStatus() == QProcess::NormalExit ? m_running->exitCode() : -1;
    }

    // A second launch brings the main window (the settings page) forward; the keyboard starts on
    // its General tab.
    void openMainWindow()
    {
        ASSERT_EQ(m_program.run({}).exitStatus, 0);
        ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowPid() == m_running->processId(); }, patienceMs))
            << "the main window never took the focus; log:\n" << logText().toStdString();
        X11Test::settle(500);
    }

    // The main menu's Settings shortcut turns the manager window to the settings page. The
    // library page's focus moves on to the bar's settings button as the page goes, so the
    // keyboard reaches the settings page's General tab past the theme and pause buttons.
    void openSettingsOnTheGeneralTab()
    {
        ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+comma"}));
        X11Test::settle(500);
        pressTimes("Tab", 3);
    }

    static void pressTimes(const char *key, int times)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(X11Test::xdotool({"key", key}));
    }

    void activateTarget()
    {
        ASSERT_TRUE(X11Test::xdotool({"search", "--name", "ortix-target", "windowactivate", "--sync"}));
        ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowName() == QStringLiteral("ortix-target"); }, patienceMs));
    }

    QJsonObject savedSettings() const { return readJson(libraryFile()).value(QStringLiteral("settings")).toObject(); }

    // Where the active window is and how big, as xdotool reads it from the server.
    static QRect activeWindowGeometry()
    {
        const QString shell = xdotoolOutput({QStringLiteral("getactivewindow"), QStringLiteral("getwindowgeometry"),
                                             QStringLiteral("--shell")});
        QMap<QString, int> values;
        for (const QString &line : shell.split(u'\n')) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))};
    }

    QString supportFolder() const { return m_program.home() + QStringLiteral("/.local/share/Ortix"); }
    QString stateFolder() const { return m_program.home() + QStringLiteral("/.local/state/Ortix"); }

    // The files in `folder` whose names start with `prefix`.
    static QStringList filesStartingWith(const QString &folder, const QString &prefix)
    {
        QStringList files;
        for (const QString &name : QDir(folder).entryList({prefix + u'*'}, QDir::Files))
            files.append(folder + u'/' + name);
        return files;
    }

    // Whether the library document at `file` holds a snippet of `abbreviation`.
    static bool holds(const QString &file, const QString &abbreviation)
    {
        for (const QJsonValue &group : readJson(file).value(QStringLiteral("groups")).toArray()) {
            for (const QJsonValue &snippet : group.toObject().value(QStringLiteral("snippets")).toArray()) {
                if (snippet.toObject().value(QStringLiteral("abbreviation")).toString() == abbreviation)
                    return true;
            }
        }
        return false;
    }

    // The copies of unsaved edits that quitting kept, in the state folder (or, failing that, the
    // support folder).
    QStringList copiesKeptAtQuit() const
    {
        const QString prefix = QStringLiteral("ortix-backup-unsaved-at-quit-");
        return filesStartingWith(stateFolder(), prefix) + filesStartingWith(supportFolder(), prefix);
    }

    // Whether a snippet of `abbreviation` is in the library file, or else in a copy of unsaved
    // edits that quitting kept.
    bool isKept(const QString &abbreviation) const
    {
        const QStringList files = QStringList{libraryFile()} + copiesKeptAtQuit();
        return std::any_of(files.cbegin(), files.cend(), [&](const QString &file) { return holds(file, abbreviation); });
    }

    // The program started again with `slowFolder` answering slowly (every file operation in it
    // taking a second and a half), a snippet added, and SIGTERM: ends once the program has, with
    // a hang guard only, and prints how long quitting took.
    void quitWithAnEditUnderASlowFolder(const QString &slowFolder)
    {
        QProcessEnvironment &environment = m_program.environment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORTIX_SLOW_FOLDER_SHIM));
        environment.insert(QStringLiteral("ORTIX_SLOW_FOLDER"), slowFolder);
        environment.insert(QStringLiteral("ORTIX_SLOW_MILLISECONDS"), QStringLiteral("1500"));
        // Reading the library through the slow folder takes a while.
        restart(2, 90'000);
        if (HasFatalFailure())
            return;
        typeNewSnippet("slow");
        if (HasFatalFailure())
            return;
        X11Test::settle(300);

        QElapsedTimer quitting;
        quitting.start();
        ::kill(pid_t(m_running->processId()), SIGTERM);
        const bool ended = m_running->waitForFinished(15'000);
        std::cout << "quit took " << quitting.elapsed() << " ms\n";
        ASSERT_TRUE(ended) << "quitting waited for the slow folder";
        EXPECT_EQ(m_running->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_running->exitCode(), 0);
    }

    // Ends the program started by the fixture and starts it again on `environment`'s changes,
    // waiting (up to `patience` ms) for its engine; `starts` counts the program's starts so far.
    void restart(int starts, int patience = patienceMs)
    {
        if (m_running->state() != QProcess::NotRunning) {
            ASSERT_EQ(terminate(), 0);
        }
        m_running = m_program.start({QStringLiteral("--launched-at-login")});
        ASSERT_TRUE(X11Test::waitFor([&] { return logText().count(QStringLiteral("engine started\n")) == starts; }, patience))
            << "log:\n" << logText().toStdString();
    }

    // The manager window of a second launch, with a new snippet whose abbreviation is typed in.
    void typeNewSnippet(const char *abbreviation)
    {
        const std::unique_ptr<QProcess> second = m_program.start({});
        ASSERT_TRUE(second->waitForFinished(patienceMs)) << "the second launch did not hand over and end";
        ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowPid() == m_running->processId(); }, patienceMs))
            << "the manager window never took the focus; log:\n" << logText().toStdString();
        ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+n"}));
        // The abbreviation field takes the focus a moment after the editor opens.
        X11Test::settle(800);
        ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", abbreviation}));
    }

    // Ends the X server under the program, which then ends too, saved and of its own accord.
    void endTheDisplay()
    {
        QElapsedTimer sinceTheEnd;
        sinceTheEnd.start();
        m_server.reset();
        ASSERT_TRUE(m_running->waitForFinished(patienceMs)) << "the program lives on without its display";
        std::cout << "ended " << sinceTheEnd.elapsed() << " ms after its X server was told to end\n";
        EXPECT_EQ(m_running->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_running->exitCode(), 0);
        EXPECT_TRUE(logHasLine(QStringLiteral("the display is gone: saving and ending"))) << logText().toStdString();
    }

    ProgramProcess m_program;
    std::unique_ptr<QProcess> m_running;
    std::unique_ptr<X11Test::TkTarget> m_target;
};

// A trigger typed into another program is replaced by its snippet; the count of expansions is this
// device's, kept in its preferences: SIGTERM ends the program with status 0 and, the library
// holding no edit, leaves its file as it was.
TEST_F(ProgramEndToEndTest, ATypedTriggerExpandsInAnotherProgramAndSigtermKeepsTheCount)
{
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "Hi \\sig"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("Hi ") + signature; }, patienceMs))
        << "target holds: " << m_target->text().toStdString() << "\nlog:\n" << logText().toStdString();
    // The count is recorded once the paste is done and the clipboard is back, which the log
    // tells; it reaches the device's preferences later, with the next save or at quit.
    ASSERT_TRUE(X11Test::waitFor([&] { return logText().contains(QStringLiteral("inject done")); }, patienceMs));
    EXPECT_EQ(readJson(libraryFile()).value(QStringLiteral("expansionCount")).toInt(), 0)
        << "an expansion alone schedules no save";

    const QByteArray before = readBytes(libraryFile());
    EXPECT_EQ(terminate(), 0);
    EXPECT_EQ(readJson(defaultsFile()).value(QStringLiteral("Ortix.device.expansionCount")).toInt(), 1);
    EXPECT_EQ(readBytes(libraryFile()), before) << "a quit without edits rewrote the library";
    const QJsonObject saved = readJson(libraryFile());
    const QJsonArray snippets =
        saved.value(QStringLiteral("groups")).toArray().at(0).toObject().value(QStringLiteral("snippets")).toArray();
    ASSERT_EQ(snippets.size(), 2);
    EXPECT_EQ(snippets.at(0).toObject().value(QStringLiteral("content")).toString(), signature);
    EXPECT_EQ(snippets.at(1).toObject().value(QStringLiteral("content")).toString(), address);
    // The typed text is a secret: the log says that a trigger matched, never what was typed.
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("matched a trigger\n")));
    EXPECT_FALSE(log.contains(signature));
    EXPECT_FALSE(log.contains(QStringLiteral("\\sig")));
}

// The search palette opens on its hot key over the program the user is typing in, finds a snippet
// by what the user types, and Return puts it into that program.
TEST_F(ProgramEndToEndTest, TheSearchHotKeyInsertsTheChosenSnippetIntoTheProgramInFront)
{
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "To: "}));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("To: "); }, patienceMs));

    ASSERT_TRUE(X11Test::xdotool({"key", "super+slash"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowPid() == m_running->processId(); }, patienceMs))
        << "the search palette never took the focus; log:\n" << logText().toStdString();
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "postal"}));
    // Nothing outside tells when the list has caught up with the query, so give it a moment.
    X11Test::settle(800);
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));

    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("To: ") + address; }, patienceMs))
        << "target holds: " << m_target->text().toStdString() << "\nlog:\n" << logText().toStdString();
    EXPECT_EQ(activeWindowName(), QStringLiteral("ortix-target"));
    EXPECT_EQ(terminate(), 0);
}

// The pause hot key stops and restarts expansion at once. The switch is this device's and leaves
// nothing of the library unsaved.
TEST_F(ProgramEndToEndTest, ThePauseHotKeyStopsAndResumesExpansionAndSigtermKeepsTheSwitch)
{
    const auto onDevice = [&](const char *key) {
        return readJson(defaultsFile()).value(QStringLiteral("Ortix.device.") + QString::fromLatin1(key));
    };
    ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+alt+super+p"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return onDevice("expansionEnabled") == QJsonValue(false); }, patienceMs))
        << "log:\n" << logText().toStdString();
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "\\sig "}));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("\\sig "); }, patienceMs))
        << "target holds: " << m_target->text().toStdString();

    ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+alt+super+p"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return onDevice("expansionEnabled") == QJsonValue(true); }, patienceMs));
    // Had the paused trigger expanded, it would have done so long before this one.
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "\\sig"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("\\sig ") + signature; }, patienceMs))
        << "target holds: " << m_target->text().toStdString();
    ASSERT_TRUE(X11Test::waitFor([&] { return logText().contains(QStringLiteral("inject done")); }, patienceMs));

    ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+alt+super+p"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return onDevice("expansionEnabled") == QJsonValue(false); }, patienceMs));
    // The switch and the count are this device's: quitting keeps them in its preferences and,
    // the library holding no edit, leaves the library file as it was.
    const QByteArray before = readBytes(libraryFile());
    EXPECT_EQ(terminate(), 0);
    EXPECT_EQ(onDevice("expansionEnabled"), QJsonValue(false));
    EXPECT_EQ(onDevice("expansionCount"), QJsonValue(1)) << "only the trigger typed while running";
    EXPECT_EQ(readBytes(libraryFile()), before) << "a quit without edits rewrote the library";
}

// On a panel that embeds tray icons, Qt shows the icon in a small window of the program's own.
// Starting the program again must still bring its main window up: the icon's window is no window
// a user can bring back.
TEST_F(ProgramEndToEndTest, StartingTheProgramAgainOpensItsWindowWithTheIconInAnEmbeddingTray)
{
    EXPECT_EQ(terminate(), 0);
    // A tray as embedding panels are: the owner of the screen's tray selection.
    const std::unique_ptr<X11Test::TkTarget> tray = X11Test::TkTarget::start(QStringLiteral("tray"));
    ASSERT_TRUE(tray);
    ASSERT_EQ(tray->eval(QStringLiteral("selection own -selection _NET_SYSTEM_TRAY_S0 .; set _ ok")), QStringLiteral("ok"));

    m_running = m_program.start({QStringLiteral("--launched-at-login")});
    ASSERT_TRUE(m_running->waitForStarted());
    ASSERT_TRUE(X11Test::waitFor([&] { return logText().count(QStringLiteral("engine started\n")) == 2; }, patienceMs))
        << "log:\n" << logText().toStdString();
    // This tray never embeds the icon's window, so it stays unmapped: the hidden window a user
    // never sees, which the program took for an open one.
    const QString pid = QString::number(m_running->processId());
    ASSERT_TRUE(X11Test::waitFor(
        [&] {
            return !xdotoolOutput({QStringLiteral("search"), QStringLiteral("--pid"), pid, QStringLiteral("--class"),
                                   QStringLiteral("Ortix")})
                        .isEmpty();
        },
        patienceMs))
        << "the tray icon's window was never made";
    EXPECT_FALSE(logText().contains(QStringLiteral("manager window:"))) << "a login launch opens no window";

    const ProgramProcess::Result again = m_program.run({}, patienceMs);
    EXPECT_EQ(again.exitStatus, 0) << again.err.toStdString();
    EXPECT_TRUE(X11Test::waitFor(
        [&] { return activeWindowPid() == m_running->processId() && activeWindowName() == QStringLiteral("Ortix"); },
        patienceMs))
        << "the manager window never came forward; log:\n" << logText().toStdString();
}

// The road a new user takes first: the manager window opens on a second launch, the new-snippet
// command starts an empty snippet with the cursor in its abbreviation, the user types the
// abbreviation and the text, and the trigger then expands in another program.
TEST_F(ProgramEndToEndTest, ASnippetCreatedInTheManagerWindowExpandsInAnotherProgram)
{
    typeNewSnippet("hw");
    if (HasFatalFailure())
        return;
    // Tab: the label; Tab again: the content.
    ASSERT_TRUE(X11Test::xdotool({"key", "--delay", "100", "Tab", "Tab"}));
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "Hello world"}));

    const auto created = [&] {
        const QJsonArray snippets = readJson(libraryFile())
                                        .value(QStringLiteral("groups")).toArray().at(0).toObject()
                                        .value(QStringLiteral("snippets")).toArray();
        for (const QJsonValue &value : snippets) {
            const QJsonObject snippet = value.toObject();
            if (snippet.value(QStringLiteral("abbreviation")).toString() == QStringLiteral("hw")
                && snippet.value(QStringLiteral("content")).toString() == QStringLiteral("Hello world"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(X11Test::waitFor(created, patienceMs))
        << "library:\n" << QJsonDocument(readJson(libraryFile())).toJson().toStdString();

    ASSERT_TRUE(X11Test::xdotool({"search", "--name", "ortix-target", "windowactivate", "--sync"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowName() == QStringLiteral("ortix-target"); }, patienceMs));
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "Hi \\hw"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("Hi Hello world"); }, patienceMs))
        << "target holds: " << m_target->text().toStdString() << "\nlog:\n" << logText().toStdString();
    EXPECT_EQ(terminate(), 0);
}

// A new search hot key recorded on the settings page's Shortcuts tab opens the search palette at
// once over the program in front, and the old one no longer does.
TEST_F(ProgramEndToEndTest, ASearchHotKeyRecordedInTheSettingsOpensThePalette)
{
    openMainWindow();
    openSettingsOnTheGeneralTab();
    // General tab -> Shortcuts tab, shown; then past the other tabs, the quick-add row and the
    // search switch to the search recorder, which starts recording.
    ASSERT_TRUE(X11Test::xdotool({"key", "Tab"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "space"}));
    X11Test::settle(300);
    pressTimes("Tab", 7);
    ASSERT_TRUE(X11Test::xdotool({"key", "space"}));
    X11Test::settle(300);
    // Shift alone would take a typing key: refused, and recording goes on.
    ASSERT_TRUE(X11Test::xdotool({"key", "shift+k"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+alt+k"}));
    ASSERT_TRUE(X11Test::waitFor(
        [&] { return savedSettings().value(QStringLiteral("inlineSearchKeyCode")).toInt() == 40; }, patienceMs))
        << "the recorded chord never reached the library; log:\n" << logText().toStdString();
    EXPECT_EQ(savedSettings().value(QStringLiteral("inlineSearchModifiers")).toInt(), 0x1000 | 0x800);
    ASSERT_TRUE(X11Test::waitFor([&] { return logText().contains(QStringLiteral("shortcut search registered (Ctrl+Alt+K)")); },
                                 patienceMs))
        << "log:\n" << logText().toStdString();

    activateTarget();
    ASSERT_TRUE(X11Test::xdotool({"key", "ctrl+alt+k"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowPid() == m_running->processId(); }, patienceMs))
        << "the new hot key did not open the search palette; log:\n" << logText().toStdString();
    EXPECT_EQ(terminate(), 0);
}

// An application excluded from the chooser of the General tab keeps its typed triggers.
TEST_F(ProgramEndToEndTest, TriggersAreLeftAloneInAnApplicationExcludedFromTheChooser)
{
    openMainWindow();
    openSettingsOnTheGeneralTab();
    // Past the other four tabs, the six general rows and the two prefix rows to Add Application.
    pressTimes("Tab", 13);
    ASSERT_TRUE(X11Test::xdotool({"key", "space"}));
    X11Test::settle(800);
    // The chooser lists the open windows first, the Tk target's being the only other one, and
    // starts on it.
    ASSERT_TRUE(X11Test::xdotool({"key", "space"}));
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    ASSERT_TRUE(X11Test::waitFor(
        [&] { return savedSettings().value(QStringLiteral("excludedBundleIDs")).toArray().size() == 1; }, patienceMs))
        << "nothing was excluded; log:\n" << logText().toStdString();
    // What was excluded is the Tk target's window class.
    const QString excluded =
        savedSettings().value(QStringLiteral("excludedBundleIDs")).toArray().at(0).toString();
    const QString target = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("ortix-target")});
    EXPECT_TRUE(xdotoolOutput({QStringLiteral("search"), QStringLiteral("--class"), u'^' + excluded + u'$'})
                    .split(u'\n')
                    .contains(target))
        << excluded.toStdString();

    activateTarget();
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "Hi \\sig "}));
    X11Test::settle(1500);
    EXPECT_EQ(m_target->text(), QStringLiteral("Hi \\sig "));
    EXPECT_EQ(terminate(), 0);
}

// A click on the search palette's background is no drag: the keys typed after it still reach the
// palette (a window manager left in its move mode would keep them, and end its move on Return),
// while a real drag on the same spot moves the palette.
TEST_F(ProgramEndToEndTest, AClickOnThePalettesBackgroundKeepsTheKeysAndADragMovesIt)
{
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "To: "}));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("To: "); }, patienceMs));
    ASSERT_TRUE(X11Test::xdotool({"key", "super+slash"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowPid() == m_running->processId(); }, patienceMs))
        << "the search palette never took the focus; log:\n" << logText().toStdString();
    X11Test::settle(300);

    // The footer's margin, below its hints: background of the palette.
    const QRect before = activeWindowGeometry();
    ASSERT_GT(before.height(), 40);
    const QPoint background(before.center().x(), before.bottom() - 3);
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--sync", QString::number(background.x()), QString::number(background.y())}));
    ASSERT_TRUE(X11Test::xdotool({"mousedown", "1"}));
    ASSERT_TRUE(X11Test::xdotool({"mousemove_relative", "--sync", "--", "20", "15"}));
    X11Test::settle(200);
    ASSERT_TRUE(X11Test::xdotool({"mousemove_relative", "--sync", "--", "40", "30"}));
    X11Test::settle(200);
    ASSERT_TRUE(X11Test::xdotool({"mouseup", "1"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowGeometry().topLeft() != before.topLeft(); }, patienceMs))
        << "the drag did not move the palette";
    const QRect moved = activeWindowGeometry();

    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--sync", QString::number(moved.center().x()),
                                  QString::number(moved.bottom() - 3)}));
    ASSERT_TRUE(X11Test::xdotool({"click", "1"}));
    X11Test::settle(300);
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "postal"}));
    X11Test::settle(800);
    EXPECT_EQ(activeWindowGeometry().topLeft(), moved.topLeft()) << "the click moved the palette";
    ASSERT_TRUE(X11Test::xdotool({"key", "Return"}));
    ASSERT_TRUE(X11Test::waitFor([&] { return m_target->text() == QStringLiteral("To: ") + address; }, patienceMs))
        << "target holds: " << m_target->text().toStdString() << "\nlog:\n" << logText().toStdString();
    EXPECT_EQ(terminate(), 0);
}

// The session ends or its X server dies: the program, with nothing but its tray icon, ends too,
// and lets go of being the one program, so that the launch of the next session on a new display
// runs instead of handing its window to a program without a screen.
TEST_F(ProgramEndToEndTest, AProgramWhoseDisplayEndsEndsAndTheNextSessionsLaunchRuns)
{
    m_target.reset();
    m_windowManager.reset();
    endTheDisplay();
    if (HasFatalFailure())
        return;

    m_server = XvfbServer::start();
    ASSERT_TRUE(m_server);
    m_program.environment().insert(QStringLiteral("DISPLAY"), m_server->display());
    m_running = m_program.start({QStringLiteral("--launched-at-login")});
    ASSERT_TRUE(X11Test::waitFor([&] { return logText().count(QStringLiteral("engine started\n")) == 2; }, patienceMs))
        << "the next session's launch did not run; log:\n" << logText().toStdString();
    EXPECT_EQ(m_running->state(), QProcess::Running);
    EXPECT_EQ(terminate(), 0);
}

// With the library page in use, the snippet typed a moment before the X server died is saved by
// the program on its way out, not lost with a status of 1.
TEST_F(ProgramEndToEndTest, AnEditTypedJustBeforeTheDisplayEndsIsSaved)
{
    typeNewSnippet("bye");
    if (HasFatalFailure())
        return;
    X11Test::settle(150);
    // Well within the half second after which the edit would be saved anyway.
    endTheDisplay();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(isKept(QStringLiteral("bye"))) << "library:\n"
                                               << QJsonDocument(readJson(libraryFile())).toJson().toStdString();
}

// A sync folder on a poor network, every file operation in it taking a second and a half: quitting
// still ends within seconds, the library file whole and the edits it could not take in the copy.
TEST_F(ProgramEndToEndTest, QuittingOnAFolderThatAnswersSlowlyEndsInSecondsAndKeepsTheEdits)
{
    quitWithAnEditUnderASlowFolder(libraryFolder());
    if (HasFatalFailure())
        return;
    // Whole: the old version, or the new one with the edit.
    const QJsonObject library = readJson(libraryFile());
    EXPECT_EQ(library.value(QStringLiteral("groups")).toArray().size(), 1) << "the library file is not whole";
    EXPECT_TRUE(isKept(QStringLiteral("slow")));
}

// The library in a sync folder that goes away while the program runs (a sync client's folder
// removed, a volume unmounted): the snippet added meanwhile reaches this machine's disk as a save
// would, so a kill (a crash, a power cut) loses nothing, and the next start offers it back.
TEST_F(ProgramEndToEndTest, ASnippetAddedWhileTheSyncFolderIsAwayOutlivesAKillAndIsOfferedNextTime)
{
    const QString syncFolder = m_program.home() + QStringLiteral("/Sync/Ortix");
    const QString synced = syncFolder + QStringLiteral("/Ortix-snippets.json");
    ASSERT_TRUE(QDir().mkpath(syncFolder));
    const QByteArray library = readBytes(libraryFile());
    {
        QFile file(synced);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(library);
        QFile defaults(defaultsFile());
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(QJsonDocument(QJsonObject{{QStringLiteral("Ortix.device.didFinishOnboarding"), true},
                                                 {QStringLiteral("Ortix.storeLocationPath"), synced}})
                           .toJson());
    }
    m_program.environment().remove(QStringLiteral("ORTIX_STORE_DIR"));
    restart(2);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(QDir(syncFolder).removeRecursively());
    // Noticed: the library as it was is copied to this machine.
    ASSERT_TRUE(X11Test::waitFor(
        [&] { return !filesStartingWith(supportFolder(), QStringLiteral("ortix-backup-library-unavailable-")).isEmpty(); },
        patienceMs))
        << "the folder's loss went unnoticed; log:\n" << logText().toStdString();
    typeNewSnippet("away");
    if (HasFatalFailure())
        return;
    // Saved as a save would be, after its debounce: then the program is killed.
    const QString editsPrefix = QStringLiteral("ortix-backup-library-unavailable-edits-");
    const auto keptOnDisk = [&] {
        const QStringList copies = filesStartingWith(supportFolder(), editsPrefix);
        return copies.size() == 1 && holds(copies.first(), QStringLiteral("away"));
    };
    EXPECT_TRUE(X11Test::waitFor(keptOnDisk, patienceMs)) << "the new snippet lives only in memory";
    ::kill(pid_t(m_running->processId()), SIGKILL);
    ASSERT_TRUE(m_running->waitForFinished(patienceMs));
    ASSERT_TRUE(keptOnDisk());
    const QString copy = filesStartingWith(supportFolder(), editsPrefix).first();

    // The folder is back as it was: the next start offers the snippet back.
    ASSERT_TRUE(QDir().mkpath(syncFolder));
    {
        QFile file(synced);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(library);
    }
    restart(3);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(logHasLine(QStringLiteral("unsaved edits of an earlier run offered back from ") + copy))
        << logText().toStdString();
    EXPECT_EQ(terminate(), 0);
    EXPECT_EQ(readBytes(synced), library) << "nothing is brought back before the user asks";
}

// The data folder, where the library and its safety copies live by default, answering slowly
// (every file operation in it taking a second and a half): quitting keeps the unsaved edits in
// the state folder, where a write is quick, and ends without waiting for the slow one.
TEST_F(ProgramEndToEndTest, QuittingWithTheDataFolderSlowKeepsTheEditsInTheStateFolder)
{
    ASSERT_TRUE(QDir().mkpath(supportFolder()));
    ASSERT_TRUE(QFile::copy(libraryFile(), supportFolder() + QStringLiteral("/store.json")));
    m_program.environment().remove(QStringLiteral("ORTIX_STORE_DIR"));
    // Quitting ends within the hang guard; what it did is judged by where the copy went.
    quitWithAnEditUnderASlowFolder(supportFolder());
    if (HasFatalFailure())
        return;
    const QStringList kept = filesStartingWith(stateFolder(), QStringLiteral("ortix-backup-unsaved-at-quit-"));
    ASSERT_EQ(kept.size(), 1) << "log:\n" << logText().toStdString();
    EXPECT_TRUE(holds(kept.first(), QStringLiteral("slow")));
    EXPECT_TRUE(logHasLine(QStringLiteral("unsaved edits kept at quit in ") + kept.first())) << logText().toStdString();
    EXPECT_TRUE(filesStartingWith(supportFolder(), QStringLiteral("ortix-backup-unsaved-at-quit-")).isEmpty());
}

// Snapshot mode on a desktop draws offscreen: none of its windows shows on the user's screen and
// the program the user types in keeps the keyboard all through the run.
TEST_F(ProgramEndToEndTest, ASnapshotRunOnTheDesktopShowsNoWindowAndLeavesTheFocusAlone)
{
    const QTemporaryDir shots;
    ProgramProcess snapshot;
    snapshot.environment().insert(QStringLiteral("DISPLAY"), m_server->display());
    snapshot.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    snapshot.environment().insert(QStringLiteral("ORTIX_SNAPSHOT_DIR"), shots.path());
    snapshot.environment().insert(QStringLiteral("ORTIX_SNAPSHOT_SET"), QStringLiteral("site"));
    const std::unique_ptr<QProcess> run = snapshot.start({});
    ASSERT_TRUE(run->waitForStarted());
    const QString pid = QString::number(run->processId());
    QSet<QString> shown;
    QSet<QString> focused;
    while (!run->waitForFinished(100)) {
        const QString windows = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--pid"), pid});
        if (!windows.isEmpty())
            shown.insert(windows);
        const QString active = activeWindowName();
        if (active != QStringLiteral("ortix-target"))
            focused.insert(active);
    }
    ASSERT_EQ(run->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    EXPECT_FALSE(QDir(shots.path()).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << "windows shown: " << QStringList(shown.values()).join(u' ').toStdString();
    EXPECT_TRUE(focused.isEmpty()) << "the focus went to: " << QStringList(focused.values()).join(u", ").toStdString();
    EXPECT_EQ(activeWindowName(), QStringLiteral("ortix-target"));
}


// The theme button switches the open manager window between the light and the dark look, and
// after each switch its rows read on the window: light, dark, light, dark, as the screen shows them.
TEST_F(ProgramEndToEndTest, TheThemeButtonSwitchesTheOpenLibraryPageAndItsRowsStayReadable)
{
    openMainWindow();
    const quint32 window = xdotoolOutput({QStringLiteral("getactivewindow")}).toUInt();
    ASSERT_NE(window, 0u);
    // The whole window on the virtual server's smaller screen, so every pixel read is on show.
    const int width = 960;
    const QByteArray id = QByteArray::number(window);
    ASSERT_TRUE(X11Test::xdotool({"windowsize", id.constData(), QByteArray::number(width).constData(), "640"}));
    ASSERT_TRUE(X11Test::xdotool({"windowmove", id.constData(), "0", "0"}));
    X11Test::settle(500);
    // Below the menu bar: the top bar with the theme button second from the right, then the
    // groups' header and the snippet rows beside the groups.
    const QPoint themeButton(width - 61, 46);
    const QRect groupsHeader(8, 80, 120, 18);
    const QRect snippetRows(248, 117, 280, 70);

    const auto pressThemeButton = [&] {
        ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", id.constData(),
                                      QByteArray::number(themeButton.x()).constData(),
                                      QByteArray::number(themeButton.y()).constData(), "click", "1"}));
        // Away from the rows, so no hover shade lies under the text.
        ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", id.constData(), "700", "600"}));
        X11Test::settle(800);
    };
    // System (light without a desktop preference), light, dark, system, light, dark.
    const struct
    {
        int presses;
        bool dark;
        const char *look;
    } steps[] = {{2, true, "dark"}, {1, false, "light"}, {1, false, "light again"}, {1, true, "dark again"}};
    for (const auto &step : steps) {
        for (int i = 0; i < step.presses; ++i)
            pressThemeButton();
        // The top bar's empty left end shows which look the window is in.
        const QImage bar = windowPixels(window, QRect(20, 40, 1, 1));
        ASSERT_FALSE(bar.isNull()) << "the window's pixels could not be read";
        ASSERT_EQ(qGray(bar.pixel(0, 0)) < 128, step.dark) << "the window is not in the " << step.look << " look";
        const QImage groups = windowPixels(window, groupsHeader);
        const QImage rows = windowPixels(window, snippetRows);
        ASSERT_FALSE(groups.isNull() || rows.isNull()) << "the window's pixels could not be read";
        EXPECT_GE(areaContrast(groups, groups.rect()), 4.5) << "the groups' header, " << step.look;
        EXPECT_GE(areaContrast(rows, rows.rect()), 4.5) << "the snippet rows, " << step.look;
    }
    EXPECT_EQ(terminate(), 0);
}

} // namespace
