// The whole road of a typed abbreviation on a virtual X server, measured from the outside: xdotool
// types "x \sig" at 30 ms a key into a Tk text widget, the runtime replaces the trigger, and the
// widget itself stamps every change of its text. Per expansion this reports the time from the
// change made by the trigger's last key to the change that put the expansion in, minus the pauses
// the injector sleeps on purpose before the paste lands: what is left is our own overhead (the
// engine's match, the hand-over to the injector's queue, the X round trips and the clipboard
// transfer). Every expansion's text is checked, and lost or doubled characters are counted.
//
// The figure is also split into its steps: the trigger's last key as the X server stamped it ->
// the engine's decision (its key handler has run), both on CLOCK_MONOTONIC; then on one wall clock
// (the widget's and ours) the decision -> the transient text written to the clipboard (before the
// erase) and -> the first BackSpace in the target -> the last one -> the expansion in the target
// (the paste chord once both the write's and the erase's pauses are over, the target's fetch of
// the text and its redraw) -> the clipboard restored. The time from the trigger's last key to the
// text in the target is printed whole too, pauses and all: what the user waits. Each step's own share is printed with the
// pauses the injector sleeps in it taken off. The first step starts at the server's stamp, not at
// the key's arrival in the target: the target and the program read the key independently, and the
// program often decides before the target has drawn it, which made that step negative. Server
// stamps are whole milliseconds, so that step reads up to 1 ms long.
//
// Beside the steps it prints the floor's: the same expansion made bare by FloorProgram.h, on one
// thread with one round trip before each step, so what the hops between threads, processes and
// processors cost on this machine is told apart from what the program's own structure adds.
//
// Usage: bench_e2e_latency [--expansions=N] (50 by default; 500 for the long run). Google
// Benchmark's own flags are accepted and ignored, so the script that runs every benchmark can
// run this one too.

#include "BenchDesktop.h"
#include "ExpansionRuntime.h"
#include "FloorProgram.h"
#include "Platform/Backend.h"
#include "Platform/FrontApplicationService.h"
#include "Store/Store.h"
#include "TestHome.h"
#include "Expansion/TextInjector.h"
#include "Matching/InputClock.h"
#include "X11TestSupport.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int defaultExpansions = 50;
constexpr int keyDelayMs = 30;
constexpr int waitLimitMs = 15000;
const QString typedBefore = QStringLiteral("x ");
const QString trigger = QStringLiteral("\\sig");
const QString expansion = QStringLiteral("Best regards");

struct Change {
    qint64 microseconds = 0;
    qsizetype length = 0;
};

// The widget stamps each change of its text with its own clock, so neither our polling nor the
// pipe to wish blurs the figures.
const QString recordChanges = QStringLiteral(
    "set ::changes {}; "
    "bind .t <<Modified>> {if {[.t edit modified]} {"
    "lappend ::changes [list [clock microseconds] [string length [.t get 1.0 end-1c]]]; .t edit modified 0}}; "
    ".t edit modified 0; set _ ok");

std::vector<Change> takeChanges(X11Test::TkTarget &target)
{
    std::vector<Change> changes;
    const QString list = target.eval(QStringLiteral("set c $::changes; set ::changes {}; join $c \\n")).value_or(QString());
    for (const QString &line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2)
            changes.push_back({parts.at(0).toLongLong(), parts.at(1).toLongLong()});
    }
    return changes;
}

// Microseconds on the clock Tcl's [clock microseconds] reads.
qint64 wallMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values.at(std::min(index, values.size() - 1));
}

int expansionsFromArguments(int argc, char **argv)
{
    int expansions = defaultExpansions;
    for (int i = 1; i < argc; ++i) {
        if (const auto chosen = Bench::intOption(argv[i], "--expansions=", 1))
            expansions = *chosen;
    }
    return expansions;
}

} // namespace

int main(int argc, char **argv)
{
    const int expansions = expansionsFromArguments(argc, argv);
    TestHome home;
    if (!home.isValid())
        return 2;
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    const auto server = Bench::startDisplay();
    if (!server)
        return 1;
    int appArgc = 1;
    QApplication app(appArgc, argv);

    const auto windowManager = Bench::startWindowManager();
    if (!windowManager)
        return 1;

    Snippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.abbreviation = trigger.mid(1);
    snippet.content = expansion;
    snippet.createdAt = snippet.modifiedAt = QDateTime::currentDateTimeUtc();
    SnippetGroup group;
    group.id = QUuid::createUuid();
    group.name = QStringLiteral("Bench");
    group.snippets = {snippet};
    StoreData library;
    library.groups = {group};
    library.version = StoreData::requiredVersion(library.groups);
    // The clipboard comes back at the earliest moment the injector allows, so runs are shorter;
    // the restore happens after the text is in and is not part of the figures.
    library.settings.clipboardRestoreDelay = 0;
    const auto runtime = ExpansionRuntime::start(library);
    if (!runtime) {
        std::fprintf(stderr, "the runtime did not start\n");
        return 1;
    }
    const auto target = X11Test::TkTarget::start();
    if (!target || target->eval(recordChanges) != QStringLiteral("ok")) {
        std::fprintf(stderr, "could not start the Tk target\n");
        return 1;
    }
    if (!X11Test::waitFor([&] {
            return runtime->backend().frontApplication().frontApplication().windowClass == QStringLiteral("Wish");
        })) {
        std::fprintf(stderr, "the target never came to the front\n");
        return 1;
    }

    // The pauses the injector sleeps before the pasted text can land in the target.
    const TextInjector::Pauses &pauses = runtime->injector().pauses();
    const auto backspaces = trigger.size();
    // The text is written before the erase: the chord waits for the longer of the two pauses.
    const double deliberateMs = static_cast<double>(
        (pauses.start + pauses.beforeQuiescenceCheck
         + std::max<std::chrono::milliseconds>(pauses.afterDelete * backspaces + pauses.afterErasing, pauses.afterClipboardWrite)
         + pauses.aroundPasteKey)
            .count());

    // Stamps of what happens on our side: every typed key the engine has handled (this slot is
    // connected after the engine's, so it runs once the engine decided; our own keys are left
    // out) and every clipboard change.
    struct HandledKey {
        qint64 wallMicroseconds;
        double sinceServerStampMs;  // from the server's stamp of the key to its handling
    };
    std::vector<HandledKey> handledKeys;
    std::vector<qint64> clipboardChanges;
    QObject::connect(&runtime->backend().eventSource(), &Platform::InputEventSource::keyPressed,
                     [&](const Platform::KeyEvent &event) {
                         if (!event.isOwnEvent)
                             handledKeys.push_back({wallMicroseconds(), (InputClock::monotonicNow() - event.time) * 1000.0});
                     });
    QObject::connect(&runtime->backend().clipboard(), &Platform::ClipboardService::changed,
                     [&] { clipboardChanges.push_back(wallMicroseconds()); });
    // From the first BackSpace to the paste chord: the floor, as the program, writes the text
    // before the erase, so the write's pause runs under the erasing and only the longer one counts.
    const double erasingAndPastePausesMs = static_cast<double>(
        (std::max<std::chrono::milliseconds>(pauses.afterDelete * backspaces + pauses.afterErasing, pauses.afterClipboardWrite)
         + pauses.aroundPasteKey)
            .count());
    const auto microseconds = [](std::chrono::milliseconds pause) { return qint64(pause.count()) * 1000; };
    const double startPausesMs = static_cast<double>((pauses.start + pauses.beforeQuiescenceCheck).count());
    struct Steps {
        std::vector<double> decision, firstKey, pasteWritten, erasing, landed, restored;
        std::vector<double> toText;  // first BackSpace -> text in the target
    } steps;
    std::vector<double> triggerToText;  // the trigger's last key -> text in the target, pauses included

    std::vector<double> overheadsMs;
    qint64 lost = 0;
    qint64 doubled = 0;
    int failed = 0;
    const QString expected = typedBefore + expansion;
    for (int i = 0; i < expansions; ++i) {
        target->eval(QStringLiteral(".t delete 1.0 end; update; .t edit modified 0; set ::changes {}; set _ ok"));
        handledKeys.clear();
        clipboardChanges.clear();
        const qint64 countBefore = runtime->store().expansionCount();
        X11Test::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(keyDelayMs),
                          typedBefore + trigger});
        // Waiting on the count's signal in a plain event loop: the injector's calls to the main
        // thread and the clipboard's transfers are answered at once, never after a poll's sleep.
        if (runtime->store().expansionCount() == countBefore) {
            QEventLoop loop;
            QObject::connect(&runtime->store(), &Store::expansionCountChanged, &loop, &QEventLoop::quit);
            QTimer::singleShot(waitLimitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const bool done = runtime->store().expansionCount() > countBefore;
        QString text;
        // A late key or a second paste would still be on its way: let it land before judging.
        X11Test::settle(50);
        text = target->text();
        const std::vector<Change> changes = takeChanges(*target);
        if (!done || text != expected) {
            ++failed;
            const qsizetype difference = text.size() - expected.size();
            if (difference < 0)
                lost += -difference;
            else if (difference > 0)
                doubled += difference;
            else
                ++lost;   // as long, but other characters: count it as a loss
            std::fprintf(stderr, "expansion %d: the target holds \"%s\"\n", i + 1, qPrintable(text));
            continue;
        }
        // The trigger's last key is the change just before the first erasing one.
        const auto firstErase = std::adjacent_find(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
            return b.length < a.length;
        });
        if (firstErase == changes.end())
            continue;
        const double spentMs = static_cast<double>(changes.back().microseconds - firstErase->microseconds) / 1000.0;
        overheadsMs.push_back(spentMs - deliberateMs);
        triggerToText.push_back(spentMs);

        // The steps, when every stamp is there: the decision is the last key handled before the
        // first BackSpace landed, the paste the last clipboard change before the text landed, the
        // restore the first one after it.
        const auto firstErased = std::next(firstErase);
        auto lastErased = firstErased;
        while (std::next(lastErased) != changes.end() && std::next(lastErased)->length < lastErased->length)
            ++lastErased;
        const qint64 erasedAt = firstErased->microseconds;
        const qint64 landedAt = changes.back().microseconds;
        const auto decided = std::find_if(handledKeys.rbegin(), handledKeys.rend(),
                                          [&](const HandledKey &key) { return key.wallMicroseconds <= erasedAt; });
        const auto written = std::find_if(clipboardChanges.rbegin(), clipboardChanges.rend(), [&](qint64 at) { return at <= landedAt; });
        const auto restored = std::find_if(clipboardChanges.begin(), clipboardChanges.end(), [&](qint64 at) { return at > landedAt; });
        if (decided != handledKeys.rend() && written != clipboardChanges.rend() && restored != clipboardChanges.end()) {
            const auto ms = [](qint64 from, qint64 to) { return static_cast<double>(to - from) / 1000.0; };
            // The chord goes once the write's pause and the erase's are both over.
            const qint64 chordDue = std::max(*written + microseconds(pauses.afterClipboardWrite),
                                             lastErased->microseconds + microseconds(pauses.afterDelete + pauses.afterErasing))
                + microseconds(pauses.aroundPasteKey);
            steps.decision.push_back(decided->sinceServerStampMs);
            steps.firstKey.push_back(ms(decided->wallMicroseconds, erasedAt) - startPausesMs);
            steps.pasteWritten.push_back(ms(decided->wallMicroseconds, *written) - startPausesMs);
            steps.erasing.push_back(ms(erasedAt, lastErased->microseconds)
                                    - static_cast<double>((pauses.afterDelete * (backspaces - 1)).count()));
            steps.landed.push_back(ms(chordDue, landedAt));
            steps.restored.push_back(ms(landedAt, *restored));
            steps.toText.push_back(ms(erasedAt, landedAt) - ms(erasedAt, chordDue));
        }
        if ((i + 1) % 50 == 0)
            std::fprintf(stderr, "%d expansions\n", i + 1);
    }

    std::printf("end-to-end expansions: %d typed at %d ms a key, %zu measured, %d wrong\n", expansions, keyDelayMs,
                overheadsMs.size(), failed);
    std::printf("deliberate pauses before the text lands: %.0f ms\n", deliberateMs);
    std::printf("overhead beyond them (ms): median %.1f, p95 %.1f, max %.1f\n", percentile(overheadsMs, 0.5),
                percentile(overheadsMs, 0.95),
                overheadsMs.empty() ? 0.0 : *std::max_element(overheadsMs.begin(), overheadsMs.end()));
    const auto step = [](const char *name, const std::vector<double> &values) {
        std::printf("  %-44s median %6.1f, p95 %6.1f ms\n", name, percentile(values, 0.5), percentile(values, 0.95));
    };
    std::printf("steps (pauses taken off), %zu expansions with every stamp:\n", steps.decision.size());
    step("trigger's last key -> text in the target (all)", triggerToText);
    step("key stamped by the server -> engine decided", steps.decision);
    step("decided -> paste written (before the erase)", steps.pasteWritten);
    step("decided -> first BackSpace in the target", steps.firstKey);
    step("first BackSpace -> last one in the target", steps.erasing);
    step("paste chord due -> text in the target (fetch)", steps.landed);
    // Not taken off here: the restore waits at least minimumRestoreDelay after the paste chord.
    step("text in the target -> restored (waits)", steps.restored);
    std::printf("characters lost: %lld, doubled: %lld\n", static_cast<long long>(lost), static_cast<long long>(doubled));

    // The floor: the same steps made bare, on one thread of this benchmark with one round trip to
    // the server before each (FloorProgram.h), into the same target with the trigger already there.
    // What it needs beyond the pauses is what the hops between programs and processors cost on this
    // machine; the program's steps less the floor's is what its own structure adds.
    FloorProgram floor(server->display(), expansion);
    if (!floor.isRunning()) {
        std::fprintf(stderr, "could not start the floor program\n");
        return 1;
    }
    std::vector<double> floorFirstKey;
    std::vector<double> floorToText;
    for (int i = 0; i < expansions; ++i) {
        target->eval(QStringLiteral(".t delete 1.0 end; .t insert end {%1}; update; .t edit modified 0; "
                                    "set ::changes {}; set _ ok")
                         .arg(typedBefore + trigger));
        const int done = floor.expansionsDone();
        const qint64 askedAt = wallMicroseconds();
        floor.expand(int(trigger.size()));
        if (!X11Test::waitFor([&] { return floor.expansionsDone() > done; }, waitLimitMs) || target->text() != expected) {
            std::fprintf(stderr, "floor expansion %d: the target holds \"%s\"\n", i + 1, qPrintable(target->text()));
            return 1;
        }
        const std::vector<Change> changes = takeChanges(*target);
        if (changes.size() < 2)
            continue;
        const auto ms = [](qint64 from, qint64 to) { return static_cast<double>(to - from) / 1000.0; };
        floorFirstKey.push_back(ms(askedAt, changes.front().microseconds) - startPausesMs);
        floorToText.push_back(ms(changes.front().microseconds, changes.back().microseconds) - erasingAndPastePausesMs);
    }
    std::printf("floor, %zu bare expansions (pauses taken off; the program's steps beside them):\n", floorFirstKey.size());
    step("asked -> first BackSpace in the target", floorFirstKey);
    step("  the program: decided -> first BackSpace", steps.firstKey);
    step("first BackSpace -> text in the target", floorToText);
    step("  the program: the same", steps.toText);
    return failed == 0 ? 0 : 1;
}
