#include "X11TestSupport.h"

#include <csignal>
#include <sys/types.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include "Platform/X11/XcbHeaders.h"

namespace X11Test {

bool run(const QString &program, const QStringList &arguments)
{
    // The event loop keeps running meanwhile, so the program hears typed keys as they come, one
    // by one, as it would from a user, instead of in one batch once the typing has ended.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10'000))
        return false;
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (process.state() != QProcess::NotRunning)
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void settle(int ms)
{
    QTest::qWait(ms);
}

namespace {

// Asks about the mark a window manager leaves on the root window while it runs; with `clear`, takes
// away the mark a manager that ended has left behind first. True when the mark is there.
bool windowManagerMark(bool clear)
{
    Xcb::Connection connection(xcb_connect(nullptr, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t *c = connection.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    const Xcb::Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
    if (!atom)
        return false;
    if (clear)
        xcb_delete_property(c, root, atom->atom);
    const Xcb::Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return property && xcb_get_property_value_length(property.get()) >= 4;
}

bool hasWindowManager()
{
    return windowManagerMark(false);
}

} // namespace

bool lockGroup(int group)
{
    Xcb::Connection connection(xcb_connect(nullptr, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t *c = connection.get();
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return false;
    const xcb_void_cookie_t cookie = xcb_xkb_latch_lock_state_checked(
        c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, static_cast<quint8>(group), 0, 0, 0);
    const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return !error;
}

bool mapKeysymOnSpareKey(quint32 keysym)
{
    Xcb::Connection connection(xcb_connect(nullptr, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t *c = connection.get();
    const xcb_setup_t *setup = xcb_get_setup(c);
    const quint8 count = static_cast<quint8>(setup->max_keycode - setup->min_keycode + 1);
    const Xcb::Reply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return false;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    // The highest free key, as xdotool picks its scratch key from the low end.
    for (int index = count - 1; index >= 0; --index) {
        const xcb_keysym_t *symbols = keysyms + index * perKey;
        if (std::any_of(symbols, symbols + perKey, [](xcb_keysym_t s) { return s != XCB_NO_SYMBOL; }))
            continue;
        const xcb_keysym_t both[2] = {keysym, keysym};
        const xcb_void_cookie_t cookie = xcb_change_keyboard_mapping_checked(
            c, 1, static_cast<xcb_keycode_t>(setup->min_keycode + index), 2, both);
        const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        return !error;
    }
    return false;
}

std::unique_ptr<WindowManager> WindowManager::start()
{
    // A manager that ran before on the same server leaves its mark behind: the new one would be
    // taken as ready before it manages anything.
    windowManagerMark(true);
    auto manager = std::make_unique<WindowManager>();
    // openbox marks the root window early in its start, before it is ready to manage a window: one
    // that maps in between can be dropped (openbox aborts managing it and it never shows), and the
    // test waits in vain for it to become active. The command openbox runs once it has started
    // tells when it is ready.
    const QByteArray startedMark = QByteArrayLiteral("openbox-started");
    manager->m_process.start(QStringLiteral("openbox"),
                             {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                              QStringLiteral("echo ") + QString::fromLatin1(startedMark)});
    QByteArray said;
    const auto ready = [&] {
        said += manager->m_process.readAllStandardOutput();
        return said.contains(startedMark) && hasWindowManager();
    };
    if (!manager->m_process.waitForStarted() || !waitFor(ready, 10'000)) {
        std::fprintf(stderr, "openbox did not take the display %s (state %d, exit %d): %s\n",
                     qgetenv("DISPLAY").constData(), int(manager->m_process.state()), manager->m_process.exitCode(),
                     (manager->m_process.readAllStandardError() + said).constData());
        return nullptr;
    }
    return manager;
}

void WindowManager::setBusy(bool busy)
{
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), busy ? SIGSTOP : SIGCONT);
}

WindowManager::~WindowManager()
{
    setBusy(false);
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

std::unique_ptr<TkTarget> TkTarget::start(const QString &name)
{
    auto target = std::make_unique<TkTarget>();
    target->m_process.setProgram(QStringLiteral("wish"));
    target->m_process.setArguments({QStringLiteral("-name"), name});
    target->m_process.start();
    if (!target->m_process.waitForStarted())
        return nullptr;
    const QString setup = QStringLiteral("wm title . ortix-target; text .t -width 40 -height 5; pack .t; set _ ok");
    if (target->eval(setup) != QStringLiteral("ok"))
        return nullptr;
    // A window manager maps the window in its own time; the keyboard can go to it only after that.
    const bool mapped = waitFor([&] { return target->eval(QStringLiteral("update; winfo ismapped .t")) == QStringLiteral("1"); });
    if (!mapped || target->eval(QStringLiteral("focus -force .t; update; set _ ok")) != QStringLiteral("ok"))
        return nullptr;
    return target;
}

TkTarget::~TkTarget()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

std::optional<QString> TkTarget::eval(const QString &script)
{
    // The result comes back as hex of its UTF-8 on one marked line, so any text survives.
    const QByteArray hexScript = script.toUtf8().toHex();
    const QByteArray command = "if {[catch {encoding convertfrom utf-8 [binary decode hex " + hexScript
        + "]} s] == 0 && [catch {uplevel #0 $s} r] == 0} {puts \"@@ok [binary encode hex [encoding convertto utf-8 $r]]\"} "
          "else {puts \"@@error\"}; flush stdout\n";
    m_process.write(command);
    // The event loop keeps running while we wait: the script may read a selection we own.
    std::optional<QString> result;
    bool answered = false;
    waitFor([&] {
        while (!answered && m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line == "@@error") {
                answered = true;
            } else if (line.startsWith("@@ok")) {
                result = QString::fromUtf8(QByteArray::fromHex(line.mid(5)));
                answered = true;
            }
        }
        return answered || m_process.state() == QProcess::NotRunning;
    }, 10'000);
    return result;
}

QString TkTarget::text()
{
    return eval(QStringLiteral("update; .t get 1.0 end-1c")).value_or(QString());
}

LayoutGuard::LayoutGuard(const QStringList &setxkbmapArguments)
    : m_set(run(QStringLiteral("setxkbmap"), setxkbmapArguments))
{
}

LayoutGuard::~LayoutGuard()
{
    run(QStringLiteral("setxkbmap"), {QStringLiteral("-model"), QStringLiteral("pc105"), QStringLiteral("-layout"),
                                      QStringLiteral("us"), QStringLiteral("-variant"), QString()});
}

} // namespace X11Test
