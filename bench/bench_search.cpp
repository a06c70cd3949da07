// The inline search palette runs a search on every key typed into it, over the whole library;
// these figures say how large a library can grow before typing there lags. The Store keeps the
// library's folded texts between searches, so the searches run on an index made once, and making
// it (after the library changed, at the first search) is a figure of its own.
#include "Matching/SnippetSearch.h"

#include "BenchLibrary.h"

#include <benchmark/benchmark.h>

namespace {

void search(benchmark::State &state, const QString &query, bool includeDisabled)
{
    const QList<SnippetGroup> groups = BenchLibrary::generate(int(state.range(0)));
    const SnippetSearchIndex index(groups);
    qsizetype hits = 0;
    for (auto _ : state) {
        const auto found = SnippetSearch::run(query, groups, index, includeDisabled,
                                              includeDisabled ? std::nullopt : std::optional<qsizetype>(10));
        hits = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The palette: a word found in many labels and contents, best ten kept.
void BM_SearchPalette(benchmark::State &state)
{
    search(state, QStringLiteral("meet"), false);
}

// The snippet list: every hit, disabled ones included, sorted.
void BM_SearchListAllHits(benchmark::State &state)
{
    search(state, QStringLiteral("meet"), true);
}

// The snippet list of the library page: every hit as its place in the library, the rows being
// copied out only when shown.
void BM_SearchListPlaces(benchmark::State &state)
{
    const QList<SnippetGroup> groups = BenchLibrary::generate(int(state.range(0)));
    const SnippetSearchIndex index(groups);
    size_t hits = 0;
    for (auto _ : state) {
        const auto found = SnippetSearch::rank(QStringLiteral("meet"), groups, index, true);
        hits = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A query that nothing holds: every field of every snippet is lowered and scanned.
void BM_SearchNoHit(benchmark::State &state)
{
    search(state, QStringLiteral("zzq"), true);
}

void BM_SearchNonAscii(benchmark::State &state)
{
    search(state, QStringLiteral("R\u00c9SUM"), true);
}

// The first search after the library changed folds every text once.
void BM_SearchIndexBuild(benchmark::State &state)
{
    const QList<SnippetGroup> groups = BenchLibrary::generate(int(state.range(0)));
    for (auto _ : state) {
        const SnippetSearchIndex index(groups);
        benchmark::DoNotOptimize(index.entries().size());
    }
}

} // namespace

BENCHMARK(BM_SearchIndexBuild)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPalette)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchListAllHits)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchListPlaces)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoHit)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNonAscii)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
