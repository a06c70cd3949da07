// The Store's costs on libraries of 1,000, 10,000 and 100,000 snippets: loading (read, decode,
// digests, index), saving (encode, digest check, atomic write, content digest), rebuilding the
// trigger index, the main thread's share of a save request (the snapshot taken when an edit
// schedules the debounced save) and of the daily backup a start makes (written on the save queue,
// against writing it on the spot), and decoding alone: the direct reader of the file against the
// QJsonDocument tree it replaced, and the look for records that share an id that every load makes.
// The goal is under 0.5 s each for 100,000 snippets. Also the trigger checks the library page asks
// when a snippet is chosen: making their index (once per change of a trigger) and then asking it
// (once per snippet chosen). And what an idle program holds for its library: the resident memory
// a store adds once it has loaded the file and its indexes (trigger, trigger checks, search) were
// made beside the main thread.
#include "BenchMain.h"
#include "Store/Store.h"

#include "BenchLibrary.h"
#include "Model/DuplicateIDs.h"
#include "Model/JsonField.h"
#include "Model/LibraryReader.h"
#include "Matching/TriggerCheckIndex.h"
#include "ProcFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A folder with a library file of `count` snippets and a store on it.
struct Fixture {
    QTemporaryDir root;
    QString file = root.filePath(QStringLiteral("store.json"));
    UserDefaults defaults{QStringLiteral("bench"), root.filePath(QStringLiteral("config"))};

    explicit Fixture(int count)
    {
        StoreData data;
        data.version = 2;
        data.groups = BenchLibrary::generate(count);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data.encode()) < 0)
            qFatal("cannot write the benchmark library");
    }

    std::unique_ptr<Store> open()
    {
        return std::make_unique<Store>(Store::Location{file, false}, defaults, root.path());
    }
};

void BM_Load(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    for (auto _ : state) {
        const auto store = fixture.open();
        benchmark::DoNotOptimize(store->groups().size());
    }
}

// The store loaded and left alone for three seconds, as a program after its start: "store_MB" is
// the resident memory it added (its library, its indexes and what the allocator kept of their
// making), "rss_MB" the whole process's. Run it on its own for a whole-process figure that other
// benchmarks' leftovers do not blur.
void BM_IdleMemory(benchmark::State &state)
{
    double added = 0;
    double resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>(int(state.range(0)));
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        const double before = residentMegabytes();
        state.ResumeTiming();
        const auto store = fixture->open();
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        resident = residentMegabytes();
        added = resident - before;
        benchmark::DoNotOptimize(store->groups().size());
    }
    state.counters["store_MB"] = added;
    state.counters["rss_MB"] = resident;
}

// The share of a load that looks for records sharing an id (none here, as in nearly every file).
void BM_RenewDuplicateIDs(benchmark::State &state)
{
    const QList<SnippetGroup> library = BenchLibrary::generate(int(state.range(0)));
    for (auto _ : state) {
        QList<SnippetGroup> groups = library;
        benchmark::DoNotOptimize(DuplicateIDs::renew(groups));
    }
}

void BM_Save(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    const auto store = fixture.open();
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<SnippetGroup> groups = store->groups();
        groups[0].snippets[0].label = QStringLiteral("edit %1").arg(++edit);
        store->setGroups(groups);
        state.ResumeTiming();
        if (!store->saveNow().didSave())
            state.SkipWithError("save failed");
    }
}

// What an edit costs the main thread for its save: the snapshot of the library taken when the
// debounced save is scheduled. A setting outside the trigger index changes nothing else.
void BM_SaveRequestOnMainThread(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    const auto store = fixture.open();
    for (auto _ : state) {
        AppSettings settings = store->settings();
        settings.playSoundOnExpand = !settings.playSoundOnExpand;
        store->setSettings(settings);
    }
}

// The daily backup on the main thread: `inBackground` 1 queues it on the save queue (and the
// queue's work is waited for outside the timing), 0 writes it at once as the settings' button does.
void BM_DailyBackupOnMainThread(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    auto store = fixture.open();
    const QString folder = fixture.root.filePath(QStringLiteral("Backup"));
    const bool inBackground = state.range(1) != 0;
    for (auto _ : state) {
        if (inBackground)
            store->writeDatedBackupInBackground(folder, 30, QDateTime::currentDateTime());
        else
            store->writeDatedBackup(folder, 30, QDateTime::currentDateTime());
        state.PauseTiming();
        // A save on the queue comes after the backup, so its end is the backup's end too.
        store->saveNow();
        state.ResumeTiming();
    }
}

void BM_Decode(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    QFile in(fixture.file);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read the benchmark library");
    const QByteArray bytes = in.readAll();
    const bool direct = state.range(1) != 0;
    for (auto _ : state) {
        const StoreData data = direct ? LibraryReader::read(bytes) : JsonField::document(bytes, StoreData::fromJson);
        benchmark::DoNotOptimize(data.groups.size());
    }
}

void BM_RebuildIndex(benchmark::State &state)
{
    const QList<SnippetGroup> groups = BenchLibrary::generate(int(state.range(0)));
    const AppSettings settings;
    for (auto _ : state) {
        const Store::Matcher matcher = Store::Matcher::build(groups, settings);
        benchmark::DoNotOptimize(matcher.maxLength());
    }
}

void BM_TriggerCheckIndexBuild(benchmark::State &state)
{
    const QList<SnippetGroup> groups = BenchLibrary::generate(int(state.range(0)));
    const AppSettings settings;
    for (auto _ : state) {
        const TriggerCheckIndex index(groups, settings);
        benchmark::DoNotOptimize(index.conflictingSnippetIDs().size());
    }
}

// The claims and overlaps of one snippet's trigger, as choosing it in the library page asks them.
void BM_TriggerChecksOfOneSnippet(benchmark::State &state)
{
    const QList<SnippetGroup> groups = BenchLibrary::generate(int(state.range(0)));
    const AppSettings settings;
    const TriggerCheckIndex index(groups, settings);
    const SnippetGroup &group = groups.at(groups.size() / 2);
    const Snippet &snippet = group.snippets.at(group.snippets.size() / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.snippetsClaiming(snippet.abbreviation, group.id, snippet.id).size());
        benchmark::DoNotOptimize(index.snippetsOverlapping(snippet.abbreviation, group.id, snippet.id).size());
    }
}

} // namespace

BENCHMARK(BM_IdleMemory)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenewDuplicateIDs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRequestOnMainThread)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DailyBackupOnMainThread)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->ArgNames({"", "inBackground"})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->ArgNames({"", "direct"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildIndex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriggerCheckIndexBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriggerChecksOfOneSnippet)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return Bench::run<QCoreApplication>(argc, argv);
}
