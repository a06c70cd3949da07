// The trigger matcher runs inside the key listener for every typed character, so its cost per key
// must stay at a few microseconds and must not grow with the library. The index is rebuilt after
// every library change, so its cost bounds how large a library stays pleasant to edit.
#include "Matching/StoreMatcher.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

constexpr int bufferLimit = 64;   // the engine's typing buffer

QString randomWord(QRandomGenerator &random, int minLength, int maxLength)
{
    const int length = random.bounded(minLength, maxLength + 1);
    QString word;
    for (int i = 0; i < length; ++i)
        word.append(QChar(u'a' + random.bounded(26)));
    return word;
}

// Abbreviations of 3 to 10 letters, a tenth of them case-sensitive, 100 snippets per group, with
// one 10-letter abbreviation in every library so all sizes share the same longest trigger.
QList<SnippetGroup> library(int snippetCount)
{
    QRandomGenerator random(42);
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
        snippet.abbreviation = i == 0 ? QStringLiteral("longestone") : randomWord(random, 3, 10);
        snippet.content = QStringLiteral("Expansion number %1 with some text.").arg(i);
        snippet.caseSensitive = i % 10 == 0;
        groups.last().snippets.append(snippet);
    }
    return groups;
}

AppSettings settings(bool immediate)
{
    AppSettings s;
    s.expandImmediately = immediate;
    return s;
}

// Buffers as the engine holds them: the last 64 characters after each key of a stretch of prose,
// with a few prefixed words in it.
QStringList typingBuffers(const QString &typed)
{
    QStringList buffers;
    for (qsizetype end = bufferLimit; end <= typed.size(); ++end)
        buffers.append(typed.mid(end - bufferLimit, bufferLimit));
    return buffers;
}

const QString prose = QStringLiteral(
    "Dear Anna, thank you for the note about the \\meeting on Thursday. I will bring the slides, "
    "the figures for the third quarter and the \\sig draft; let me know if the room changes. "
    "Kind regards, and see you soon at the office (second floor, near the kitchen) \\addr, ok?");

void matchTyping(benchmark::State &state, bool immediate, const QStringList &buffers)
{
    const StoreMatcher matcher = StoreMatcher::build(library(int(state.range(0))), settings(immediate));
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.match(buffers.at(i)));
        i = (i + 1) % buffers.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["maxLength"] = matcher.maxLength();
}

void BM_MatchProseImmediate(benchmark::State &state)
{
    matchTyping(state, true, typingBuffers(prose));
}

void BM_MatchProseTerminated(benchmark::State &state)
{
    matchTyping(state, false, typingBuffers(prose));
}

// The dearest buffer: every character is a non-word one, so every length is looked up by both
// rules in both tables.
void BM_MatchPunctuationTerminated(benchmark::State &state)
{
    matchTyping(state, false, {QString(bufferLimit, QLatin1Char('.'))});
}

// Accented and Cyrillic typing takes the normalising path of the look-ups.
void BM_MatchNonAsciiTerminated(benchmark::State &state)
{
    const QString typed = QStringLiteral(
        "\u00c8 gi\u00e0 \u0432\u0440\u0435\u043c\u044f \\caf\u00e9, \u00fcber \u00e9t\u00e9 ; \u043f\u0440\u0438\u0432\u0435\u0442 "
        "\\na\u00efve. D\u00e9j\u00e0 vu \u2014 \u00e7a va? \u0434\u0430, \u0445\u043e\u0440\u043e\u0448\u043e! "
        "\\r\u00e9sum\u00e9 \u00e0 la carte.");
    matchTyping(state, false, typingBuffers(typed));
}

void BM_Build(benchmark::State &state)
{
    const QList<SnippetGroup> groups = library(int(state.range(0)));
    const AppSettings s = settings(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreMatcher::build(groups, s));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_MatchProseImmediate)->Arg(100)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_MatchProseTerminated)->Arg(100)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_MatchPunctuationTerminated)->Arg(100)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_MatchNonAsciiTerminated)->Arg(100)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_Build)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
