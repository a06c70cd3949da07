// Where the running program's memory is once it is idle: build/ortix on a virtual X server with
// openbox and a tray (a Tk window owning the screen's tray selection), started as at login with a
// library of 10,000 and 100,000 generated snippets, four of them a megabyte each, and left alone
// until its start is over. Its /proc/<pid>/smaps is then split by what each mapping holds:
//   - heap: the main arena ("[heap]") and the big blocks malloc maps on their own,
//   - arenas: the malloc arenas of other threads (64 MiB-aligned anonymous mappings),
//   - stacks: thread stacks (anonymous mappings behind a guard page, "[stack]" included),
//   - libraries: code and data of shared objects, ICU's data apart ("icu data"),
//   - fonts: font files and fontconfig's caches mapped in,
//   - shm: shared-memory images the X server draws from (MIT-SHM, "/SYSV"), memfd and /dev,
//   - program: the program's own file (code, data and the resources compiled into it), and any
//     other file mapped in.
// Each with its resident size (RSS) and the part no other process shares (private); RSS counts
// the shared pages of Qt and the other libraries in full, which every Qt program carries. The
// floor beside it is the cheapest Qt program with a tray icon and a menu, measured the same way
// (this program run with --floor), and the program once more with an empty library.
//
// What the heap holds, allocation by allocation, is heaptrack's to say: a --program script that
// runs the program under heaptrack and kills it (SIGKILL) when asked to end leaves a record whose
// "leaked" allocations are what was live once idle.
//
// Usage: bench_idle_memory [--snippets=N]... [--big=N] [--program=PATH] [--idle-ms=N]
// (10,000 and 100,000 snippets, 4 big ones, this build's program and 6 s of idle by default).
// Google Benchmark's own flags are accepted and ignored.

#include "BenchDesktop.h"
#include "BenchLibrary.h"
#include "Model/StoreData.h"
#include "ProgramProcess.h"
#include "X11TestSupport.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

struct Options {
    std::vector<int> sizes;
    int big = 4;
    int idleMs = 6000;
    QString program = ProgramProcess::program();
};

Options options(int argc, char **argv)
{
    Options out;
    for (int i = 1; i < argc; ++i) {
        if (const auto size = Bench::intOption(argv[i], "--snippets=", 0))
            out.sizes.push_back(*size);
        else if (const auto big = Bench::intOption(argv[i], "--big=", 0))
            out.big = *big;
        else if (const auto idleMs = Bench::intOption(argv[i], "--idle-ms=", 0))
            out.idleMs = *idleMs;
        else if (const char *program = Bench::textOption(argv[i], "--program="))
            out.program = QString::fromLocal8Bit(program);
    }
    if (out.sizes.empty())
        out.sizes = {10'000, 100'000};
    return out;
}

// Resident and private KiB of one kind of mapping.
struct Share {
    qint64 rss = 0;
    qint64 privateKiB = 0;
};

const std::vector<const char *> &kinds()
{
    static const std::vector<const char *> list{"heap", "arenas", "stacks", "libraries", "icu data",
                                                "fonts", "shm", "program"};
    return list;
}

struct Mapping {
    quint64 start = 0;
    quint64 end = 0;
    QByteArray permissions;
    QByteArray path;
    qint64 rss = 0;
    qint64 privateKiB = 0;
};

std::vector<Mapping> mappings(qint64 pid)
{
    std::vector<Mapping> out;
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        const qsizetype dash = line.indexOf('-');
        if (dash > 0 && (colon < 0 || dash < colon)) {
            // "start-end perms offset dev inode   path"
            const QList<QByteArray> fields = line.simplified().split(' ');
            const QList<QByteArray> range = fields.value(0).split('-');
            Mapping mapping;
            mapping.start = range.value(0).toULongLong(nullptr, 16);
            mapping.end = range.value(1).toULongLong(nullptr, 16);
            mapping.permissions = fields.value(1);
            mapping.path = fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray();
            out.push_back(mapping);
        } else if (!out.empty() && colon > 0) {
            const QByteArray name = line.left(colon);
            const qint64 kib = line.mid(colon + 1).trimmed().split(' ').value(0).toLongLong();
            if (name == "Rss")
                out.back().rss = kib;
            else if (name == "Private_Clean" || name == "Private_Dirty")
                out.back().privateKiB += kib;
        }
    }
    return out;
}

const char *kindOf(const std::vector<Mapping> &all, size_t index)
{
    const Mapping &mapping = all[index];
    const QByteArray &path = mapping.path;
    constexpr quint64 arenaAlignment = 64ull << 20;
    if (path == "[heap]")
        return "heap";
    if (path == "[stack]")
        return "stacks";
    if (path.isEmpty()) {
        if (mapping.start % arenaAlignment == 0)
            return "arenas";
        // An arena's reserve that grew: the mapping before it starts on the alignment.
        if (index > 0 && all[index - 1].path.isEmpty() && all[index - 1].end == mapping.start
            && all[index - 1].start % arenaAlignment == 0)
            return "arenas";
        // A thread's stack lies right above a guard page of its own.
        if (index > 0 && all[index - 1].end == mapping.start && all[index - 1].permissions.startsWith("---")
            && all[index - 1].path.isEmpty() && all[index - 1].end - all[index - 1].start <= 64 * 1024
            && mapping.end - mapping.start <= (16ull << 20))
            return "stacks";
        return "heap";
    }
    if (path.contains("libicudata"))
        return "icu data";
    if (path.contains(".so"))
        return "libraries";
    if (path.contains("/fonts/") || path.contains("fontconfig") || path.endsWith(".ttf") || path.endsWith(".otf")
        || path.endsWith(".ttc") || path.endsWith(".pcf.gz"))
        return "fonts";
    if (path.startsWith("/SYSV") || path.startsWith("/memfd:") || path.startsWith("/dev/"))
        return "shm";
    return "program";
}

std::map<QByteArray, Share> shares(qint64 pid, Share *total)
{
    std::map<QByteArray, Share> out;
    const std::vector<Mapping> all = mappings(pid);
    for (size_t i = 0; i < all.size(); ++i) {
        Share &share = out[kindOf(all, i)];
        share.rss += all[i].rss;
        share.privateKiB += all[i].privateKiB;
        total->rss += all[i].rss;
        total->privateKiB += all[i].privateKiB;
    }
    return out;
}

int threadCount(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

struct Figures {
    std::map<QByteArray, Share> shares;
    Share total;
    int threads = 0;
};

// Waits for `started` and then the idle time, and takes the figures of `process`.
std::optional<Figures> figuresOnceIdle(QProcess &process, const std::function<bool()> &started, int idleMs)
{
    if (!process.waitForStarted(30000) || !X11Test::waitFor(started, 120000)) {
        std::fprintf(stderr, "the program did not start\n");
        return std::nullopt;
    }
    // Whatever the start left to do (the indexes, the first save, the daily backup) ends first.
    X11Test::settle(idleMs);
    Figures figures;
    figures.shares = shares(process.processId(), &figures.total);
    figures.threads = threadCount(process.processId());
    return figures;
}

void stop(QProcess *process)
{
    process->terminate();
    if (!process->waitForFinished(30000))
        process->kill();
}

std::optional<Figures> measureProgram(int count, const Options &chosen, const QString &display)
{
    ProgramProcess program;
    program.environment().insert(QStringLiteral("DISPLAY"), display);
    program.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString storeDir = program.home() + QStringLiteral("/library");
    QDir().mkpath(storeDir);
    program.environment().insert(QStringLiteral("ORTIX_STORE_DIR"), storeDir);

    StoreData library;
    if (count > 0)
        library.groups = BenchLibrary::withBigSnippets(count, chosen.big);
    library.version = StoreData::requiredVersion(library.groups);
    library.settings.didFinishOnboarding = true;
    QSaveFile file(storeDir + QStringLiteral("/store.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(library.encode()) < 0 || !file.commit())
        return std::nullopt;
    library = {};

    QProcess process;
    process.setProcessEnvironment(program.environment());
    process.start(chosen.program, {QStringLiteral("--launched-at-login")});
    const std::unique_ptr<QProcess, void (*)(QProcess *)> running(&process, stop);
    const QString log = program.home() + QStringLiteral("/.local/state/Ortix/Ortix.log");
    return figuresOnceIdle(
        process,
        [&] {
            QFile logFile(log);
            return logFile.open(QIODevice::ReadOnly) && logFile.readAll().contains("engine started");
        },
        chosen.idleMs);
}

std::optional<Figures> measureFloor(const Options &chosen, const QString &display)
{
    ProgramProcess program;
    program.environment().insert(QStringLiteral("DISPLAY"), display);
    program.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(program.environment());
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--floor")});
    const std::unique_ptr<QProcess, void (*)(QProcess *)> running(&process, stop);
    QByteArray out;
    return figuresOnceIdle(
        process,
        [&] {
            out += process.readAllStandardOutput();
            return out.contains("ready");
        },
        chosen.idleMs);
}

// The floor: a tray icon with a menu of a few entries, and nothing else.
int runFloor(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter(&pixmap).fillRect(3, 3, 16, 16, Qt::darkCyan);
    QMenu menu;
    for (const char *entry : {"Search", "Quick Add", "Library", "Settings", "Quit"})
        menu.addAction(QString::fromLatin1(entry));
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setContextMenu(&menu);
    tray.show();
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}

void print(const char *name, const Figures &figures)
{
    std::printf("%-22s", name);
    for (const char *kind : kinds()) {
        const auto found = figures.shares.find(QByteArray(kind));
        const Share share = found == figures.shares.end() ? Share() : found->second;
        std::printf(" %6.1f/%-6.1f", share.rss / 1024.0, share.privateKiB / 1024.0);
    }
    std::printf(" %6.1f/%-6.1f %7d\n", figures.total.rss / 1024.0, figures.total.privateKiB / 1024.0, figures.threads);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0)
        return runFloor(argc, argv);
    const Options chosen = options(argc, argv);
    const auto server = Bench::startDisplay();
    if (!server)
        return 1;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    const auto windowManager = X11Test::WindowManager::start();
    const std::unique_ptr<X11Test::TkTarget> tray = X11Test::TkTarget::start(QStringLiteral("tray"));
    if (!windowManager || !tray
        || tray->eval(QStringLiteral("selection own -selection _NET_SYSTEM_TRAY_S0 .; set _ ok")) != QStringLiteral("ok")) {
        std::fprintf(stderr, "could not start openbox and the tray\n");
        return 1;
    }

    std::printf("MiB resident/private per kind of mapping, once idle (%d ms after the start)\n", chosen.idleMs);
    std::printf("%-22s", "");
    for (const char *kind : kinds())
        std::printf(" %-13s", kind);
    std::printf(" %-13s %7s\n", "total", "threads");
    const std::optional<Figures> floor = measureFloor(chosen, server->display());
    if (!floor)
        return 1;
    print("floor: Qt tray", *floor);
    std::vector<int> sizes{0};
    sizes.insert(sizes.end(), chosen.sizes.begin(), chosen.sizes.end());
    for (const int count : sizes) {
        const std::optional<Figures> figures = measureProgram(count, chosen, server->display());
        if (!figures)
            return 1;
        const QByteArray name = count == 0 ? QByteArray("program, empty")
                                           : QByteArray("program, ") + QByteArray::number(count) + " (" +
                                                 QByteArray::number(chosen.big) + " big)";
        print(name.constData(), *figures);
    }
    return 0;
}
