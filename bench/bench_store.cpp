// The Store's costs on libraries of 1,000, 10,000 and 100,000 snippets: loading (read, decode,
// digests, index), saving (encode, digest check, atomic write, content digest), rebuilding the
// trigger index, and the main thread's share of a save request (the snapshot taken when an edit
// schedules the debounced save). The goal is under 0.5 s each for 100,000 snippets.
#include "Store/Store.h"

#include "BenchLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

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

void BM_RebuildIndex(benchmark::State &state)
{
    const QList<SnippetGroup> groups = BenchLibrary::generate(int(state.range(0)));
    const AppSettings settings;
    for (auto _ : state) {
        const Store::Matcher matcher = Store::Matcher::build(groups, settings);
        benchmark::DoNotOptimize(matcher.maxLength());
    }
}

} // namespace

BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRequestOnMainThread)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildIndex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
