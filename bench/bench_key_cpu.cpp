// What the running program costs the machine, measured from the outside as a user's session would
// see it: build/ortix on a virtual X server with a library of 1,000, 10,000 and 100,000 snippets,
// and xdotool typing into a Tk text widget. For each size this prints
//   - the time from starting the program to its tray icon shown (the log line "tray icon shown";
//     "-" for a build that does not log it or settings that hide the icon), and to its engine
//     watching the keys (the log line "engine started"),
//   - the resident memory once it is idle, and that memory per snippet, and the peak resident
//     memory of the start (the first save and the daily backup a start makes included),
//   - the CPU the whole process (every thread) spends per typed character with no match: 2,000
//     characters of prose, each a key press and a release, read from the scheduler's own
//     accounting in /proc (nanoseconds, not clock ticks),
//   - beside it, the floor: the CPU per typed character of the cheapest possible listener, a thread
//     of this benchmark on a connection of its own that selects the same raw key events and only
//     reads them (one poll and one read per event). Every wake-up costs the kernel its scheduling,
//     whatever the program does then; the program's figure less the floor is what it adds,
//   - the wake-ups per typed character of both (task switches of every thread, from /proc): more
//     than the floor's means some thread of the program is woken for a key it need not hear of,
//   - the CPU it spends per expansion of a 17-character snippet, the clipboard snapshot and restore
//     included, less the keys that typed the trigger: once with an empty clipboard, and once with
//     the clipboard held by the target (text and HTML copied there just before), so the snapshot
//     reads another program's formats and the restore offers them again; with each, the context
//     switches of all its threads per expansion (its wake-ups, the kernel's cost on this machine),
//   - beside them, the floor's: the CPU and the wake-ups per expansion of the same listener when it
//     also makes a bare expansion of the same text into the same target, at the program's pace and
//     with one round trip before each step, on its one thread (FloorProgram.h),
//   - the CPU it spends per second while idle, once the start's one-off work is over,
//   - the same costs once more with the keys typed on the display's own keyboard device (a slave
//     of the core keyboard, as a USB keyboard is) rather than through the server's test device the
//     program posts its own keys through, as a user's keys come: per typed key, and per expansion
//     net of the trigger's keys, beside a floor that hears its own trigger typed on that keyboard
//     and expands it, and the program's figures as multiples of the floor's. Each expansion there
//     switches the core keyboard from the user's device to the test device and back, and holds the
//     keyboards while its keys go in, which the test device's typing never shows.
// Each CPU figure is the median of several runs: the machine may be shared, and the scheduler's
// figures count only our own threads, so other programs' load shows as spread, not as cost.
//
// Usage: bench_key_cpu [--snippets=N]... [--runs=N] [--program=PATH] [--keys-only] [--keyboard-only]
//                      [--threads]
// (1,000, 10,000 and 100,000, 5 runs and this build's program by default; another build's program
// measures it the same way; --keys-only leaves out the expansions, which take most of the time;
// --keyboard-only measures only what is typed on the keyboard device; --threads also prints, to
// stderr, each thread's switches and CPU per expansion typed on the keyboard device, trigger keys
// included, to tell which thread is woken and how often).
// Google Benchmark's own flags are accepted and ignored.

#include "BenchDesktop.h"
#include "BenchLibrary.h"
#include "FloorProgram.h"
#include "Model/StoreData.h"
#include "ProgramProcess.h"
#include "ProcFigures.h"
#include "X11TestSupport.h"
#include "X11Typist.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int typedCharacters = 2000;
constexpr int keyDelayMs = 3;
constexpr int expansions = 20;
const QString trigger = QStringLiteral("kcpuz");
const QString expansion = QStringLiteral("Kind regards, Ann");   // 17 characters
// What the target copies before each expansion of the second kind.
const QString copiedText = QStringLiteral("Quarterly figures attached, see the second table");
const QString copiedHtml = QStringLiteral("<p>Quarterly figures <b>attached</b>, see the second table</p>");
// On the keyboard device: a typist's pace, slower than the test device's, so fewer keys; and the
// floor's own trigger, which the program's library does not hold.
constexpr int keyboardTypedCharacters = 150;
constexpr int keyboardPaceMs = 60;
constexpr int keyboardHoldMs = 30;
const QString floorTrigger = QStringLiteral("kflrz");

// Prose of lower-case letters and spaces: every abbreviation of the generated library ends in
// digits, so none of it can match.
QString prose(int length)
{
    const QString words = QStringLiteral(
        "the quick brown fox jumps over the lazy dog while the office plans its weekend and "
        "everyone writes one more letter before the deadline comes ");
    QString out;
    while (out.size() < length)
        out += words;
    return out.left(length);
}

// A figure of every thread of the process, summed: `read` from each thread's file `name` in /proc.
qint64 sumOverThreads(qint64 pid, const QString &name, qint64 (*read)(const QString &))
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        total += read(tasks.filePath(task + QLatin1Char('/') + name));
    return total;
}

// Nanoseconds every thread of the process has spent on a CPU so far.
qint64 cpuNanoseconds(qint64 pid)
{
    return sumOverThreads(pid, QStringLiteral("schedstat"), schedstatNanoseconds);
}

// Task switches of every thread of the process so far.
qint64 processContextSwitches(qint64 pid)
{
    return sumOverThreads(pid, QStringLiteral("status"), contextSwitches);
}

// Each thread's name, task switches and CPU nanoseconds so far, by thread id.
struct ThreadFigures {
    QString name;
    qint64 switches = 0;
    qint64 nanoseconds = 0;
};
std::map<QString, ThreadFigures> threadFigures(qint64 pid)
{
    std::map<QString, ThreadFigures> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        ThreadFigures &figures = out[task];
        if (comm.open(QIODevice::ReadOnly))
            figures.name = QString::fromUtf8(comm.readAll().trimmed());
        figures.switches = contextSwitches(tasks.filePath(task + QStringLiteral("/status")));
        figures.nanoseconds = schedstatNanoseconds(tasks.filePath(task + QStringLiteral("/schedstat")));
    }
    return out;
}

// What each thread did between two looks, per expansion; threads that did nothing are left out.
void printThreadFigures(const std::map<QString, ThreadFigures> &before, const std::map<QString, ThreadFigures> &after,
                        int count)
{
    for (const auto &[tid, figures] : after) {
        const auto earlier = before.find(tid);
        const qint64 switches = figures.switches - (earlier != before.end() ? earlier->second.switches : 0);
        const qint64 nanoseconds = figures.nanoseconds - (earlier != before.end() ? earlier->second.nanoseconds : 0);
        if (switches > 0)
            std::fprintf(stderr, "  %-18s %8.1f switches/exp %8.3f ms/exp\n", qPrintable(figures.name),
                         double(switches) / count, double(nanoseconds) / 1e6 / count);
    }
}

// A "Vm...:" figure of /proc/<pid>/status, in KiB: "VmRSS:" now, "VmHWM:" its peak so far.
qint64 statusKiB(qint64 pid, const QByteArray &field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

qint64 residentKiB(qint64 pid)
{
    return statusKiB(pid, "VmRSS:");
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Options {
    std::vector<int> sizes;
    int runs = 5;
    bool keysOnly = false;
    bool keyboardOnly = false;
    bool threads = false;
    QString program = ProgramProcess::program();
};

Options options(int argc, char **argv)
{
    Options out;
    for (int i = 1; i < argc; ++i) {
        if (const auto size = Bench::intOption(argv[i], "--snippets=", 1))
            out.sizes.push_back(*size);
        else if (const auto runs = Bench::intOption(argv[i], "--runs=", 1))
            out.runs = *runs;
        else if (std::strcmp(argv[i], "--keys-only") == 0)
            out.keysOnly = true;
        else if (std::strcmp(argv[i], "--keyboard-only") == 0)
            out.keyboardOnly = true;
        else if (std::strcmp(argv[i], "--threads") == 0)
            out.threads = true;
        else if (const char *program = Bench::textOption(argv[i], "--program="))
            out.program = QString::fromLocal8Bit(program);
    }
    if (out.sizes.empty())
        out.sizes = {1'000, 10'000, 100'000};
    return out;
}

// The program with a library of `count` generated snippets and one of our own trigger.
struct Figures {
    double startMs = 0;
    std::optional<double> trayMs;
    qint64 idleKiB = 0;
    qint64 peakKiB = 0;
    double keyMicroseconds = 0;
    double floorMicroseconds = 0;
    double wakesPerKey = 0;
    double floorWakesPerKey = 0;
    double expansionMilliseconds = 0;
    double expansionWithClipboardMilliseconds = 0;
    double expansionSwitches = 0;               // context switches per expansion, empty clipboard
    double expansionWithClipboardSwitches = 0;
    double floorExpansionMilliseconds = 0;      // the floor program's bare expansion, empty clipboard
    double floorExpansionSwitches = 0;
    double idleMicrosecondsPerSecond = 0;
    // Typed on the keyboard device; the floor's beside each.
    struct OnKeyboard {
        double keyMicroseconds = 0;
        double floorKeyMicroseconds = 0;
        double wakesPerKey = 0;
        double floorWakesPerKey = 0;
        double expansionMilliseconds = 0;
        double floorExpansionMilliseconds = 0;
        double expansionSwitches = 0;
        double floorExpansionSwitches = 0;
    };
    std::optional<OnKeyboard> onKeyboard;
};

bool waitForLine(const QString &path, const QString &line, int timeoutMs)
{
    return X11Test::waitFor(
        [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(line);
        },
        timeoutMs);
}

// Lines of the program's log that contain `line` so far.
int countLines(const QString &path, const QString &line)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(file.readAll()).count(line)) : 0;
}

// The costs of keys and expansions typed on the display's own keyboard device, the program's (every
// thread of process `pid`) and the floor's, each the median of `runs` runs. The program's
// expansions are counted done at its log line "inject done", which it writes once the clipboard is
// back and the keyboards are let go, so the next trigger never meets the last expansion's hold.
std::optional<Figures::OnKeyboard> measureOnKeyboard(qint64 pid, X11Test::TkTarget &target, const QString &display,
                                                     const QString &log, int runs, bool threads)
{
    const std::unique_ptr<X11Test::Typist> typist = X11Test::Typist::onCoreKeyboard();
    FloorProgram floor(display, expansion, QStringLiteral("\\") + floorTrigger);
    if (!typist || !floor.isRunning()) {
        std::fprintf(stderr, "could not type on the keyboard device or start the floor program\n");
        return std::nullopt;
    }
    const auto type = [&](const QString &text) {
        return typist->play(X11Test::Typist::strokes(text, keyboardPaceMs, keyboardHoldMs));
    };
    const auto clear = [&] { target.eval(QStringLiteral(".t delete 1.0 end; update; set _ ok")); };

    Figures::OnKeyboard figures;
    std::vector<double> perKey, floorPerKey, wakes, floorWakes;
    const QString text = prose(keyboardTypedCharacters);
    for (int run = 0; run < runs; ++run) {
        clear();
        X11Test::settle(200);
        const qint64 before = cpuNanoseconds(pid);
        const qint64 floorBefore = floor.cpuNanoseconds();
        const qint64 switchesBefore = processContextSwitches(pid);
        const qint64 floorSwitchesBefore = floor.contextSwitches();
        if (!type(text) || !X11Test::waitFor([&] { return target.text().size() == text.size(); }, 30000)) {
            std::fprintf(stderr, "the text typed on the keyboard device did not arrive whole\n");
            return std::nullopt;
        }
        X11Test::settle(200);
        perKey.push_back(double(cpuNanoseconds(pid) - before) / 1e3 / keyboardTypedCharacters);
        floorPerKey.push_back(double(floor.cpuNanoseconds() - floorBefore) / 1e3 / keyboardTypedCharacters);
        wakes.push_back(double(processContextSwitches(pid) - switchesBefore) / keyboardTypedCharacters);
        floorWakes.push_back(double(floor.contextSwitches() - floorSwitchesBefore) / keyboardTypedCharacters);
    }
    figures.keyMicroseconds = median(perKey);
    figures.floorKeyMicroseconds = median(floorPerKey);
    figures.wakesPerKey = median(wakes);
    figures.floorWakesPerKey = median(floorWakes);

    // Each side's expansions, less what the trigger's keys cost it as typing.
    const double typedKeys = double(expansions) * double(trigger.size() + 1);
    std::vector<double> perExpansion, floorPerExpansion, switches, floorSwitches;
    for (int run = 0; run < runs; ++run) {
        const auto threadsBefore = threads ? threadFigures(pid) : std::map<QString, ThreadFigures>{};
        const qint64 before = cpuNanoseconds(pid);
        const qint64 switchesBefore = processContextSwitches(pid);
        for (int i = 0; i < expansions; ++i) {
            clear();
            const int done = countLines(log, QStringLiteral("inject done"));
            if (!type(QStringLiteral("\\") + trigger)
                || !X11Test::waitFor([&] { return countLines(log, QStringLiteral("inject done")) > done; }, 5000)
                || target.text() != expansion) {
                std::fprintf(stderr, "the program's expansion did not arrive\n");
                return std::nullopt;
            }
        }
        const double spent = double(cpuNanoseconds(pid) - before) / 1e3 - typedKeys * figures.keyMicroseconds;
        perExpansion.push_back(spent / 1e3 / expansions);
        switches.push_back((double(processContextSwitches(pid) - switchesBefore) - typedKeys * figures.wakesPerKey)
                           / expansions);
        if (threads) {
            std::fprintf(stderr, "run %d, the program's threads:\n", run + 1);
            printThreadFigures(threadsBefore, threadFigures(pid), expansions);
        }

        const qint64 floorBefore = floor.cpuNanoseconds();
        const qint64 floorSwitchesBefore = floor.contextSwitches();
        for (int i = 0; i < expansions; ++i) {
            clear();
            const int done = floor.expansionsDone();
            if (!type(QStringLiteral("\\") + floorTrigger)
                || !X11Test::waitFor([&] { return floor.expansionsDone() > done; }, 5000)
                || target.text() != expansion) {
                std::fprintf(stderr, "the floor's expansion did not arrive\n");
                return std::nullopt;
            }
        }
        const double floorSpent =
            double(floor.cpuNanoseconds() - floorBefore) / 1e3 - typedKeys * figures.floorKeyMicroseconds;
        floorPerExpansion.push_back(floorSpent / 1e3 / expansions);
        floorSwitches.push_back(
            (double(floor.contextSwitches() - floorSwitchesBefore) - typedKeys * figures.floorWakesPerKey) / expansions);
    }
    figures.expansionMilliseconds = median(perExpansion);
    figures.floorExpansionMilliseconds = median(floorPerExpansion);
    figures.expansionSwitches = median(switches);
    figures.floorExpansionSwitches = median(floorSwitches);
    return figures;
}

std::optional<Figures> measure(int count, const Options &chosen, const QString &display)
{
    ProgramProcess program;
    program.environment().insert(QStringLiteral("DISPLAY"), display);
    program.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString storeDir = program.home() + QStringLiteral("/library");
    QDir().mkpath(storeDir);
    program.environment().insert(QStringLiteral("ORTIX_STORE_DIR"), storeDir);

    StoreData library;
    library.groups = BenchLibrary::generate(count);
    Snippet own;
    own.id = QUuid::createUuid();
    own.abbreviation = trigger;
    own.content = expansion;
    own.createdAt = own.modifiedAt = QDateTime::currentDateTimeUtc();
    library.groups.first().snippets.append(own);
    library.version = StoreData::requiredVersion(library.groups);
    library.settings.clipboardRestoreDelay = 0;
    // Started as at login, onboarded: no window opens that could take the typing from the target.
    library.settings.didFinishOnboarding = true;
    QSaveFile file(storeDir + QStringLiteral("/store.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(library.encode()) < 0 || !file.commit())
        return std::nullopt;

    Figures figures;
    QElapsedTimer clock;
    clock.start();
    const auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(program.environment());
    process->start(chosen.program, {QStringLiteral("--launched-at-login")});
    // Ended however the measurement ends.
    const std::unique_ptr<QProcess, void (*)(QProcess *)> running(process.get(), [](QProcess *p) {
        p->terminate();
        if (!p->waitForFinished(30000))
            p->kill();
    });
    const QString log = program.home() + QStringLiteral("/.local/state/Ortix/Ortix.log");
    // The icon comes before the engine, which waits for the library; a build without the line
    // reaches the engine first, and the wait ends there.
    X11Test::waitFor(
        [&] {
            QFile logFile(log);
            if (!logFile.open(QIODevice::ReadOnly))
                return false;
            const QString text = QString::fromUtf8(logFile.readAll());
            if (text.contains(QStringLiteral("tray icon shown")))
                figures.trayMs = double(clock.nsecsElapsed()) / 1e6;
            return figures.trayMs || text.contains(QStringLiteral("engine started"));
        },
        60000);
    if (!waitForLine(log, QStringLiteral("engine started"), 60000)) {
        std::fprintf(stderr, "the program did not start its engine\n");
        return std::nullopt;
    }
    figures.startMs = double(clock.nsecsElapsed()) / 1e6;
    const qint64 pid = process->processId();
    // Whatever the start left to do (the first save, the daily backup) ends before the figures.
    X11Test::settle(1500);
    figures.idleKiB = residentKiB(pid);
    figures.peakKiB = statusKiB(pid, "VmHWM:");
    // The engine's start check ticks once, 2 s after the start; the idle figure is what comes after
    // it, averaged over long enough to catch anything that ticks every second or two.
    X11Test::settle(1500);
    constexpr int idleMs = 4000;
    const qint64 idleBefore = cpuNanoseconds(pid);
    X11Test::settle(idleMs);
    figures.idleMicrosecondsPerSecond = double(cpuNanoseconds(pid) - idleBefore) / 1e3 / (idleMs / 1000.0);

    const auto target = X11Test::TkTarget::start();
    if (!target) {
        std::fprintf(stderr, "could not start the Tk target\n");
        return std::nullopt;
    }
    // The program's windows, if any opened on the first run, must not take the typing.
    target->eval(QStringLiteral("focus -force .t; update; set _ ok"));

    if (!chosen.keysOnly) {
        figures.onKeyboard = measureOnKeyboard(pid, *target, display, log, chosen.runs, chosen.threads);
        if (!figures.onKeyboard)
            return std::nullopt;
    }
    if (chosen.keyboardOnly)
        return figures;

    const QString text = prose(typedCharacters);
    // Listening only while the prose is typed.
    std::optional<FloorProgram> floorListener;
    floorListener.emplace(display, expansion);
    if (!floorListener->isRunning()) {
        std::fprintf(stderr, "could not start the floor listener\n");
        return std::nullopt;
    }
    std::vector<double> perKey;
    std::vector<double> floorPerKey;
    std::vector<double> wakes;
    std::vector<double> floorWakes;
    for (int run = 0; run < chosen.runs; ++run) {
        target->eval(QStringLiteral(".t delete 1.0 end; update; set _ ok"));
        X11Test::settle(200);
        const qint64 before = cpuNanoseconds(pid);
        const qint64 floorBefore = floorListener->cpuNanoseconds();
        const qint64 switchesBefore = processContextSwitches(pid);
        const qint64 floorSwitchesBefore = floorListener->contextSwitches();
        X11Test::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(keyDelayMs), text});
        const bool arrived = X11Test::waitFor([&] { return target->text().size() == text.size(); }, 30000);
        X11Test::settle(200);
        const qint64 spent = cpuNanoseconds(pid) - before;
        wakes.push_back(double(processContextSwitches(pid) - switchesBefore) / typedCharacters);
        floorWakes.push_back(double(floorListener->contextSwitches() - floorSwitchesBefore) / typedCharacters);
        floorPerKey.push_back(double(floorListener->cpuNanoseconds() - floorBefore) / 1e3 / typedCharacters);
        if (!arrived) {
            std::fprintf(stderr, "the typed text did not arrive whole (%lld of %lld characters)\n",
                         static_cast<long long>(target->text().size()), static_cast<long long>(text.size()));
            return std::nullopt;
        }
        perKey.push_back(double(spent) / 1e3 / typedCharacters);
    }
    figures.keyMicroseconds = median(perKey);
    figures.floorMicroseconds = median(floorPerKey);
    figures.wakesPerKey = median(wakes);
    figures.floorWakesPerKey = median(floorWakes);
    floorListener.reset();
    if (chosen.keysOnly)
        return figures;

    // With `copying`, the target takes the clipboard before each expansion, and each waits for
    // the clipboard to come back before the next copy, so every snapshot and restore is counted.
    // The CPU per expansion and the context switches per expansion, each less the typed keys'.
    const auto expansionCost = [&](bool copying) -> std::optional<std::pair<double, double>> {
        std::vector<double> perExpansion;
        std::vector<double> switchesPerExpansion;
        for (int run = 0; run < chosen.runs; ++run) {
            const qint64 before = cpuNanoseconds(pid);
            const qint64 switchesBefore = processContextSwitches(pid);
            int done = 0;
            for (int i = 0; i < expansions; ++i) {
                target->eval(QStringLiteral(".t delete 1.0 end; update; set _ ok"));
                if (copying) {
                    target->eval(QStringLiteral("clipboard clear; clipboard append -- {%1}; "
                                                "clipboard append -type text/html -- {%2}; set _ ok")
                                     .arg(copiedText, copiedHtml));
                }
                X11Test::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(keyDelayMs),
                                  QStringLiteral("\\") + trigger});
                if (X11Test::waitFor([&] { return target->text() == expansion; }, 5000))
                    ++done;
                if (copying)
                    X11Test::settle(300);
            }
            // The clipboard is put back after the text is in.
            X11Test::settle(300);
            const qint64 spent = cpuNanoseconds(pid) - before;
            const qint64 switches = processContextSwitches(pid) - switchesBefore;
            if (done != expansions) {
                std::fprintf(stderr, "%d of %d expansions arrived\n", done, expansions);
                return std::nullopt;
            }
            const double typedKeys = double(expansions) * double(trigger.size() + 1);
            perExpansion.push_back((double(spent) / 1e3 - typedKeys * figures.keyMicroseconds) / 1e3 / expansions);
            switchesPerExpansion.push_back((double(switches) - typedKeys * figures.wakesPerKey) / expansions);
        }
        return std::pair(median(perExpansion), median(switchesPerExpansion));
    };
    const auto empty = expansionCost(false);
    const auto copied = expansionCost(true);
    if (!empty || !copied)
        return std::nullopt;
    // Outside the figures: the copied text must be back, or the restore was not measured.
    if (target->eval(QStringLiteral("clipboard get")) != copiedText) {
        std::fprintf(stderr, "the target's clipboard did not come back\n");
        return std::nullopt;
    }
    figures.expansionMilliseconds = empty->first;
    figures.expansionSwitches = empty->second;
    figures.expansionWithClipboardMilliseconds = copied->first;
    figures.expansionWithClipboardSwitches = copied->second;

    // The floor's bare expansions of the same text into the same target. It types no trigger, so
    // there are no typed keys to take off, and it reads no clipboard before its paste.
    FloorProgram floor(display, expansion);
    if (!floor.isRunning()) {
        std::fprintf(stderr, "could not start the floor program\n");
        return std::nullopt;
    }
    std::vector<double> floorPerExpansion;
    std::vector<double> floorSwitchesPerExpansion;
    for (int run = 0; run < chosen.runs; ++run) {
        const qint64 before = floor.cpuNanoseconds();
        const qint64 switchesBefore = floor.contextSwitches();
        for (int i = 0; i < expansions; ++i) {
            target->eval(QStringLiteral(".t delete 1.0 end; update; set _ ok"));
            const int done = floor.expansionsDone();
            floor.expand(int(trigger.size()) + 1);
            if (!X11Test::waitFor([&] { return floor.expansionsDone() > done && target->text() == expansion; }, 5000)) {
                std::fprintf(stderr, "the floor's expansion did not arrive\n");
                return std::nullopt;
            }
        }
        floorPerExpansion.push_back(double(floor.cpuNanoseconds() - before) / 1e6 / expansions);
        floorSwitchesPerExpansion.push_back(double(floor.contextSwitches() - switchesBefore) / expansions);
    }
    figures.floorExpansionMilliseconds = median(floorPerExpansion);
    figures.floorExpansionSwitches = median(floorSwitchesPerExpansion);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    const Options chosen = options(argc, argv);
    const auto server = Bench::startDisplay();
    if (!server)
        return 1;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    const auto windowManager = Bench::startWindowManager();
    if (!windowManager)
        return 1;

    if (!chosen.keyboardOnly) {
        std::printf("%9s %10s %10s %10s %10s %12s %14s %14s %11s %13s %16s %16s %14s %12s %14s %14s %14s\n",
                    "snippets", "tray ms", "start ms", "idle MiB", "peak MiB", "KiB/snippet", "CPU/key us",
                    "floor/key us", "wakes/key", "floor wakes", "CPU/expansion ms", "... copied ms", "floor/exp ms",
                    "idle us/s", "switches/exp", "... copied", "floor sw/exp");
    }
    std::vector<std::pair<int, Figures::OnKeyboard>> onKeyboard;
    for (const int count : chosen.sizes) {
        const std::optional<Figures> figures = measure(count, chosen, server->display());
        if (!figures)
            return 1;
        if (figures->onKeyboard)
            onKeyboard.emplace_back(count, *figures->onKeyboard);
        if (chosen.keyboardOnly)
            continue;
        const QByteArray tray = figures->trayMs ? QByteArray::number(*figures->trayMs, 'f', 0) : QByteArray("-");
        std::printf("%9d %10s %10.0f %10.1f %10.1f %12.2f %14.1f %14.1f %11.2f %13.2f %16.2f %16.2f %14.2f %12.0f "
                    "%14.0f %14.0f %14.0f\n",
                    count, tray.constData(), figures->startMs, double(figures->idleKiB) / 1024.0,
                    double(figures->peakKiB) / 1024.0, double(figures->idleKiB) / count, figures->keyMicroseconds,
                    figures->floorMicroseconds, figures->wakesPerKey, figures->floorWakesPerKey,
                    figures->expansionMilliseconds, figures->expansionWithClipboardMilliseconds,
                    figures->floorExpansionMilliseconds, figures->idleMicrosecondsPerSecond,
                    figures->expansionSwitches, figures->expansionWithClipboardSwitches,
                    figures->floorExpansionSwitches);
        std::fflush(stdout);
    }
    if (onKeyboard.empty())
        return 0;
    // The multiples of the floor are what the program adds to what any expander must spend.
    std::printf("\ntyped on the keyboard device (%d ms a key, held %d ms)\n", keyboardPaceMs, keyboardHoldMs);
    std::printf("%9s %11s %11s %11s %11s %12s %12s %8s %12s %12s %8s\n", "snippets", "CPU/key us", "floor us",
                "wakes/key", "floor", "CPU/exp ms", "floor ms", "ratio", "switches/exp", "floor", "ratio");
    for (const auto &[count, figures] : onKeyboard) {
        std::printf("%9d %11.1f %11.1f %11.2f %11.2f %12.2f %12.2f %8.1f %12.0f %12.0f %8.1f\n", count,
                    figures.keyMicroseconds, figures.floorKeyMicroseconds, figures.wakesPerKey, figures.floorWakesPerKey,
                    figures.expansionMilliseconds, figures.floorExpansionMilliseconds,
                    figures.expansionMilliseconds / figures.floorExpansionMilliseconds, figures.expansionSwitches,
                    figures.floorExpansionSwitches, figures.expansionSwitches / figures.floorExpansionSwitches);
    }
    return 0;
}
