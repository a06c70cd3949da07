#include "ProgramDesktopTest.h"
#include "ProgramProcess.h"
#include "ReadableContrast.h"
#include "X11TestSupport.h"
#include "XvfbServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

// The program as a user runs it, on a virtual X server with a window manager, switching between the
// light and the dark look while its windows are open: by its own theme setting and by the
// desktop's preference changing under it. What is checked is what the X server shows.

namespace {

constexpr int patienceMs = 15'000;

// The desktop portal's settings interface, as a desktop that follows a light/dark preference
// offers it. It answers on a thread of its own, so the program's blocking read at start-up is
// answered whatever the test's own thread is doing.
class FakePortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QAtomicInt colorScheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &, const QString &)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(colorScheme.loadRelaxed())))));
    }
};

// One top-level window of the program on the screen.
struct ShownWindow
{
    quint32 id = 0;
    QString name;
    QRect geometry;
};

// What the X server shows of `area` of the screen.
QImage screenPixels(const QRect &area)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(area.x()), qint16(area.y()),
                      quint16(area.width()), quint16(area.height()), ~0u);
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(connection, cookie, &error);
    std::free(error);
    QImage image;
    // The virtual server's screen is 24 bits deep in 32-bit pixels: the layout of RGB32.
    if (reply && xcb_get_image_data_length(reply) >= area.width() * area.height() * 4)
        image = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
                    .copy();
    std::free(reply);
    xcb_disconnect(connection);
    return image;
}

QRect screenRect()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    QRect rect;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        rect = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    }
    xcb_disconnect(connection);
    return rect;
}

// Where the inside of `window` is on the screen, its window manager's frame left out.
QRect geometryOf(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    QRect rect;
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_geometry_reply_t *size =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        if (size && place)
            rect = QRect(place->dst_x, place->dst_y, size->width, size->height);
        std::free(size);
        std::free(place);
    }
    xcb_disconnect(connection);
    return rect;
}

// The grey most of an image is painted in: the window's own background.
int backgroundGrey(const QImage &image)
{
    return qGray(mostCommon(colourCounts(image, image.rect())));
}

// A panel's tray that embeds icons: the owner of the screen's tray selection that takes each icon
// window asked to dock into a dark strip of its own at the top of the screen, as a desktop's panel
// does.
class EmbeddingTray
{
public:
    static constexpr QRect strip{700, 0, 300, 32};
    static constexpr QRect firstIcon{708, 4, 24, 24};

    EmbeddingTray()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {0x303030, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, qint16(strip.x()),
                          qint16(strip.y()), quint16(strip.width()), quint16(strip.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_window);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        // Tells the clients already waiting for a tray that there is one now.
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.window = screen->root;
        manager.type = atom("MANAGER");
        manager.format = 32;
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&manager));
        xcb_flush(m_connection);
    }

    ~EmbeddingTray() { xcb_disconnect(m_connection); }

    EmbeddingTray(const EmbeddingTray &) = delete;
    EmbeddingTray &operator=(const EmbeddingTray &) = delete;

    // Docks the icons that asked for it since the last call; true once one is docked.
    bool dock()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            // Opcode 0 asks to dock the window named in the third field.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == m_opcode
                && message->data.data32[1] == 0 && m_docked == 0) {
                const xcb_window_t icon = message->data.data32[2];
                xcb_reparent_window(m_connection, icon, m_window, qint16(firstIcon.x() - strip.x()),
                                    qint16(firstIcon.y() - strip.y()));
                const uint32_t size[] = {uint32_t(firstIcon.width()), uint32_t(firstIcon.height())};
                xcb_configure_window(m_connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                xcb_map_window(m_connection, icon);
                xcb_flush(m_connection);
                ++m_docked;
            }
            std::free(event);
        }
        return m_docked > 0;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    int m_docked = 0;
};

// The mean grey of an image: how light a symbol drawn on it is, taken as a whole.
int meanGrey(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    }
    return image.isNull() ? 0 : int(sum / (qint64(image.width()) * image.height()));
}

class ThemeSwitchTest : public ProgramDesktopTest
{
protected:
    void SetUp() override
    {
        startDesktop();
        if (IsSkipped() || HasFatalFailure())
            return;
        startPortal();
        writeLibrary();
    }

    void TearDown() override
    {
        if (m_running && m_running->state() != QProcess::NotRunning) {
            ::kill(pid_t(m_running->processId()), SIGTERM);
            if (!m_running->waitForFinished(patienceMs)) {
                m_running->kill();
                m_running->waitForFinished(5000);
            }
        }
        m_target.reset();
        if (m_portalConnection.isConnected())
            m_portalConnection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        m_portalThread.quit();
        m_portalThread.wait();
        delete m_portal;
    }

    void startPortal()
    {
        m_portalThread.start();
        m_portalConnection = m_bus->connect(QStringLiteral("portal"));
        m_portal = new FakePortalSettings;
        m_portal->moveToThread(&m_portalThread);
        ASSERT_TRUE(m_portalConnection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal,
                                                      QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_portalConnection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    // The desktop's preference changes: 1 asks for dark, 0 for no preference (light).
    void setDesktopScheme(uint scheme)
    {
        m_portal->colorScheme.storeRelaxed(int(scheme));
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        ASSERT_TRUE(m_portalConnection.send(signal));
    }

    QString libraryFolder() const { return m_program.home() + QStringLiteral("/library"); }
    QString logFile() const { return m_program.home() + QStringLiteral("/.local/state/Ortix/Ortix.log"); }

    // A signature, a letter that asks for a name in the fill-in panel, and two groups, so the
    // group that is deleted is not the last.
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
        const auto group = [](const char *name, const QJsonArray &snippets) {
            return QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {QStringLiteral("name"), QString::fromLatin1(name)},
                               {QStringLiteral("enabled"), true},
                               {QStringLiteral("snippets"), snippets}};
        };
        const QJsonObject library{
            {QStringLiteral("version"), 1},
            {QStringLiteral("groups"),
             QJsonArray{group("Everyday", {snippet("sig", QStringLiteral("Best regards"), "Signature"),
                                           snippet("dear", QStringLiteral("Dear %filltext:name=Name%,"), "Letter")}),
                        group("Archive", {snippet("old", QStringLiteral("Old text"), "Old")})}},
            {QStringLiteral("settings"),
             QJsonObject{{QStringLiteral("didFinishOnboarding"), true}, {QStringLiteral("expandImmediately"), true}}},
            {QStringLiteral("expansionCount"), 0}};
        QDir().mkpath(libraryFolder());
        QFile file(libraryFolder() + QStringLiteral("/store.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(library).toJson());
    }

    // Starts the program as at login, in `language`, with `theme` as its theme setting.
    void startProgram(const QString &language, const QString &theme)
    {
        QDir().mkpath(m_program.configHome() + QStringLiteral("/Ortix"));
        QFile defaults(m_program.configHome() + QStringLiteral("/Ortix/ortixapp.Ortix.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(QJsonDocument(QJsonObject{{QStringLiteral("Ortix.device.didFinishOnboarding"), true},
                                                 {QStringLiteral("Ortix.device.uiLanguage"), language},
                                                 {QStringLiteral("Ortix.device.theme"), theme}})
                           .toJson());
        defaults.close();
        placeOnDesktop(m_program, libraryFolder());
        m_running = m_program.start({QStringLiteral("--launched-at-login")});
        ASSERT_TRUE(m_running->waitForStarted()) << "build/ortix did not start";
        ASSERT_TRUE(X11Test::waitFor([&] { return logText().contains(QStringLiteral("engine started\n")); }, patienceMs))
            << "the engine never started; log:\n" << logText().toStdString();
        m_target = X11Test::TkTarget::start();
        ASSERT_TRUE(m_target) << "the Tk target did not open";
    }

    QString logText() const
    {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QString xdotoolOutput(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        if (!process.waitForFinished(10'000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The program's windows on show, the tray icon's aside.
    std::vector<ShownWindow> shownWindows() const
    {
        std::vector<ShownWindow> windows;
        const QString ids = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(m_running->processId()),
                                           QStringLiteral("--name"), QStringLiteral(".*")});
        for (const QString &id : ids.split(u'\n', Qt::SkipEmptyParts)) {
            ShownWindow window{id.toUInt(), xdotoolOutput({QStringLiteral("getwindowname"), id}), geometryOf(id.toUInt())};
            if (window.geometry.width() > 64 && window.geometry.height() > 64)
                windows.push_back(window);
        }
        return windows;
    }

    qint64 activeWindowPid() const
    {
        return xdotoolOutput({QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")}).toLongLong();
    }

    void openMainWindow()
    {
        ASSERT_EQ(m_program.run({}).exitStatus, 0);
        ASSERT_TRUE(X11Test::waitFor([&] { return activeWindowPid() == m_running->processId(); }, patienceMs))
            << "the main window never took the focus; log:\n" << logText().toStdString();
    }

    static void clickAt(int x, int y, const char *button = "1")
    {
        ASSERT_TRUE(X11Test::xdotool(
            {"mousemove", QByteArray::number(x).constData(), QByteArray::number(y).constData(), "click", button}));
        // Away from what was clicked, so no hover shade is taken for the window's look.
        ASSERT_TRUE(X11Test::xdotool({"mousemove", "1000", "700"}));
    }

    void activateTarget()
    {
        ASSERT_TRUE(X11Test::xdotool({"search", "--name", "ortix-target", "windowactivate", "--sync"}));
    }

    // Waits until the program shows `count` windows; a window that opens or closes is mapped or
    // unmapped by then.
    bool waitForWindows(std::size_t count) const
    {
        return X11Test::waitFor([&] { return shownWindows().size() == count; }, patienceMs);
    }

    // Where the screen at each check is written, when set, for a person to look at the looks.
    static QString shotsFolder() { return qEnvironmentVariable("ORTIX_THEME_SHOTS"); }

    void saveShot(const QString &name) const
    {
        if (shotsFolder().isEmpty())
            return;
        QDir().mkpath(shotsFolder());
        screenPixels(screenRect()).save(shotsFolder() + u'/' + name + QStringLiteral(".png"));
    }

    // Waits until every window of the program on show is painted in the look asked for, and
    // checks that each still shows a readable text on its background. The bound is for a hang
    // only: a window that took the look paints it within a few frames.
    void expectEveryWindowIn(bool dark, const QString &shot)
    {
        const auto inLook = [&](const ShownWindow &window) {
            const QImage image = screenPixels(window.geometry);
            return !image.isNull() && (backgroundGrey(image) < 128) == dark;
        };
        std::vector<ShownWindow> windows;
        const bool allIn = X11Test::waitFor(
            [&] {
                windows = shownWindows();
                return !windows.empty() && std::all_of(windows.cbegin(), windows.cend(), inLook);
            },
            patienceMs);
        saveShot(shot);
        EXPECT_TRUE(allIn) << shot.toStdString() << ": a window kept the other look";
        for (const ShownWindow &window : windows) {
            const QImage image = screenPixels(window.geometry);
            EXPECT_EQ(backgroundGrey(image) < 128, dark)
                << shot.toStdString() << ": " << window.name.toStdString() << " grey " << backgroundGrey(image);
            // The top half right of where a symbol may stand holds each window's first texts:
            // the menu bar, a question, a search, a title.
            const QRect texts(64, 0, image.width() - 64, image.height() / 2);
            EXPECT_GE(areaContrast(image, texts), 4.5)
                << shot.toStdString() << ": " << window.name.toStdString() << " shows no readable text";
        }
    }

    QThread m_portalThread;
    QDBusConnection m_portalConnection{QStringLiteral("none")};
    FakePortalSettings *m_portal = nullptr;
    ProgramProcess m_program;
    std::unique_ptr<QProcess> m_running;
    std::unique_ptr<X11Test::TkTarget> m_target;
};

// With the library page open on a snippet found by a search, then the question before a group is
// deleted over it, then the search palette, quick add and the fill-in panel each over the
// program in front: the desktop turns dark and light again, and every window on show follows.
// In German, whose longer texts make the windows wider than the English ones.
TEST_F(ThemeSwitchTest, EveryOpenWindowFollowsTheDesktopsPreference)
{
    startProgram(QStringLiteral("de"), QStringLiteral("system"));
    if (HasFatalFailure())
        return;
    openMainWindow();
    if (HasFatalFailure())
        return;
    const auto flipTwice = [&](const QString &what) {
        setDesktopScheme(1);
        expectEveryWindowIn(true, what + QStringLiteral("-dark"));
        setDesktopScheme(0);
        expectEveryWindowIn(false, what + QStringLiteral("-light"));
    };
    // The first snippet of the list, then a search that keeps it on show.
    clickAt(270, 165);
    clickAt(390, 131);
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "s"}));
    flipTwice(QStringLiteral("library"));

    // The group menu of the second group, and its last entry: delete. The question stays open
    // (modal) while the look changes under it.
    clickAt(40, 183, "3");
    ASSERT_TRUE(X11Test::xdotool({"key", "Up", "Return"}));
    ASSERT_TRUE(waitForWindows(2)) << "the question never opened";
    flipTwice(QStringLiteral("question"));
    ASSERT_TRUE(X11Test::xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForWindows(1)) << "the question never closed";

    // The search palette over the program in front.
    activateTarget();
    ASSERT_TRUE(X11Test::xdotool({"key", "super+slash"}));
    ASSERT_TRUE(waitForWindows(2)) << "the palette never opened";
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "30", "si"}));
    flipTwice(QStringLiteral("palette"));
    ASSERT_TRUE(X11Test::xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForWindows(1)) << "the palette never closed";

    // Quick add, as a desktop shortcut asks for it over D-Bus.
    QDBusConnection client = m_bus->connect(QStringLiteral("client"));
    ASSERT_TRUE(client.send(QDBusMessage::createMethodCall(QStringLiteral("org.ortix.Ortix"), QStringLiteral("/"),
                                                           QStringLiteral("org.ortix.Ortix"),
                                                           QStringLiteral("AddToOrtix"))
                            << QStringLiteral("Thanks for your message!")));
    ASSERT_TRUE(waitForWindows(2)) << "quick add never opened";
    flipTwice(QStringLiteral("quick-add"));
    ASSERT_TRUE(X11Test::xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForWindows(1)) << "quick add never closed";

    // The fill-in panel of a snippet typed into the program in front.
    activateTarget();
    ASSERT_TRUE(X11Test::xdotool({"type", "--delay", "60", "Hi \\dear"}));
    ASSERT_TRUE(waitForWindows(2)) << "the fill-in panel never opened";
    flipTwice(QStringLiteral("fill-in"));
}

// The program's own theme setting, from the top bar and from the Appearance tab, switches the
// library page and the settings page while they are open, whatever the desktop prefers. In Russian.
TEST_F(ThemeSwitchTest, TheThemeSettingSwitchesTheOpenWindows)
{
    m_portal->colorScheme.storeRelaxed(1);
    startProgram(QStringLiteral("ru"), QStringLiteral("system"));
    if (HasFatalFailure())
        return;
    openMainWindow();
    if (HasFatalFailure())
        return;
    expectEveryWindowIn(true, QStringLiteral("setting-system-dark"));
    clickAt(270, 165);
    // The top bar's theme button goes system -> light -> dark.
    clickAt(956, 85);
    expectEveryWindowIn(false, QStringLiteral("setting-library-light"));
    clickAt(956, 85);
    expectEveryWindowIn(true, QStringLiteral("setting-library-dark"));
    // The settings page, switched on by the top bar to system (dark, as the desktop prefers) and
    // then to light.
    clickAt(922, 85);
    clickAt(956, 85);
    expectEveryWindowIn(true, QStringLiteral("setting-settings-system"));
    clickAt(956, 85);
    expectEveryWindowIn(false, QStringLiteral("setting-settings-light"));
}

// The tray icon sits on the desktop's panel: it follows the desktop's preference (a light symbol
// on a dark panel, a dark one on a light panel), and its menu, open, follows the look as well.
TEST_F(ThemeSwitchTest, TheTrayIconAndItsOpenMenuFollowTheDesktopsPreference)
{
    EmbeddingTray tray;
    startProgram(QStringLiteral("en"), QStringLiteral("system"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(X11Test::waitFor([&] { return tray.dock(); }, patienceMs)) << "the tray icon never asked to dock";
    const auto iconGrey = [] { return meanGrey(screenPixels(EmbeddingTray::firstIcon)); };
    // The icon is drawn once the tray has mapped it: a symbol, no longer the strip's even grey.
    ASSERT_TRUE(X11Test::waitFor(
        [&] { return areaContrast(screenPixels(EmbeddingTray::firstIcon), QRect(0, 0, 24, 24)) > 3; }, patienceMs))
        << "the docked icon was never drawn";
    const int light = iconGrey();
    setDesktopScheme(1);
    int dark = 0;
    EXPECT_TRUE(X11Test::waitFor([&] { return (dark = iconGrey()) > light + 40; }, patienceMs))
        << "the icon kept its look for a light panel: grey " << dark << " after " << light;
    saveShot(QStringLiteral("tray-dark"));

    clickAt(EmbeddingTray::firstIcon.center().x(), EmbeddingTray::firstIcon.center().y(), "3");
    ASSERT_TRUE(waitForWindows(1)) << "the tray menu never opened";
    expectEveryWindowIn(true, QStringLiteral("tray-menu-dark"));
    setDesktopScheme(0);
    expectEveryWindowIn(false, QStringLiteral("tray-menu-light"));
    // The menu opens over the icon: the icon is read once it is closed.
    ASSERT_TRUE(X11Test::xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForWindows(0)) << "the tray menu never closed";
    EXPECT_TRUE(X11Test::waitFor([&] { return iconGrey() < dark - 40; }, patienceMs))
        << "the icon kept its look for a dark panel";
}

} // namespace

#include "ThemeSwitchTests.moc"
