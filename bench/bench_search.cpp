// The inline search palette runs a search on every key typed into it, over the whole library;
// these figures say how large a library can grow before typing there lags.
#include "Matching/SnippetSearch.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

const QStringList words{
    QStringLiteral("signature"), QStringLiteral("address"), QStringLiteral("meeting"),
    QStringLiteral("regards"),   QStringLiteral("invoice"), QStringLiteral("caf\u00e9"),
    QStringLiteral("r\u00e9sum\u00e9"), QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442"),
    QStringLiteral("thanks"),    QStringLiteral("tomorrow"), QStringLiteral("office"),
    QStringLiteral("Stra\u00dfe"), QStringLiteral("phone"),  QStringLiteral("project"),
    QStringLiteral("deadline"),  QStringLiteral("weekend"),
};

QString phrase(QRandomGenerator &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(words.at(random.bounded(int(words.size()))));
    return parts.join(QLatin1Char(' '));
}

// 100 snippets per group: a short abbreviation (some with a sigil of their own), a label of a few
// words and a content of about 150 characters with a placeholder, as written libraries look.
QList<SnippetGroup> library(int snippetCount)
{
    QRandomGenerator random(7);
    QList<SnippetGroup> groups;
    for (int i = 0; i < snippetCount; ++i) {
        if (i % 100 == 0) {
            SnippetGroup group;
            group.id = QUuid::createUuid();
            group.name = QStringLiteral("Group %1").arg(i / 100);
            groups.append(group);
        }
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        const QString word = words.at(random.bounded(int(words.size())));
        snippet.abbreviation = (i % 5 == 0 ? QStringLiteral(";") : QString()) + word.left(3)
            + QString::number(i);
        snippet.label = phrase(random, 3);
        snippet.content = phrase(random, 12) + QStringLiteral(" {clipboard} ") + phrase(random, 6);
        snippet.enabled = i % 20 != 0;
        groups.last().snippets.append(snippet);
    }
    return groups;
}

void search(benchmark::State &state, const QString &query, bool includeDisabled)
{
    const QList<SnippetGroup> groups = library(int(state.range(0)));
    qsizetype hits = 0;
    for (auto _ : state) {
        const auto found = SnippetSearch::run(query, groups, includeDisabled,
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

// A query that nothing holds: every field of every snippet is lowered and scanned.
void BM_SearchNoHit(benchmark::State &state)
{
    search(state, QStringLiteral("zzq"), true);
}

void BM_SearchNonAscii(benchmark::State &state)
{
    search(state, QStringLiteral("R\u00c9SUM"), true);
}

} // namespace

BENCHMARK(BM_SearchPalette)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchListAllHits)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoHit)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNonAscii)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
