// The library page works on the whole library on every change: these figures say how it keeps up
// with 10,000 snippets in one group and with 100,000 in 100 groups, for the steps a user takes
// most (showing the page, choosing a group, typing in the search, choosing a snippet, typing in
// the editor with and without a search showing), and how choosing and typing in one big snippet
// (10 KB to 4 MB) keep up. Each step includes the event processing that paints its result
// offscreen.
#include "BenchMain.h"
#include "Library/SnippetEditor.h"
#include "Library/SnippetListPane.h"
#include "Library/SnippetsTab.h"
#include "Library/TextAreaLoader.h"
#include "Localization/LocalizationManager.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

const QStringList words{
    QStringLiteral("signature"), QStringLiteral("address"), QStringLiteral("meeting"), QStringLiteral("regards"),
    QStringLiteral("invoice"),   QStringLiteral("caf\u00e9"), QStringLiteral("thanks"), QStringLiteral("tomorrow"),
    QStringLiteral("office"),    QStringLiteral("phone"),   QStringLiteral("project"), QStringLiteral("deadline"),
};

QString phrase(QRandomGenerator &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(words.at(random.bounded(int(words.size()))));
    return parts.join(QLatin1Char(' '));
}

// `snippetCount` snippets in `groupCount` groups; `megabyteSnippets` of them, spread over the
// library (never its first snippet), hold 1 MB of prose each, as pasted letters and logs do.
QList<SnippetGroup> library(int snippetCount, int groupCount, int megabyteSnippets = 0)
{
    QRandomGenerator random(11);
    QList<SnippetGroup> groups;
    const int perGroup = snippetCount / groupCount;
    const QDateTime base = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < snippetCount; ++i) {
        if (i % perGroup == 0) {
            SnippetGroup group;
            group.id = QUuid::createUuid();
            group.name = QStringLiteral("Group %1").arg(i / perGroup);
            groups.append(group);
        }
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        snippet.abbreviation = words.at(random.bounded(int(words.size()))).left(3) + QString::number(i);
        snippet.label = i % 3 ? phrase(random, 3) : QString();
        snippet.content = phrase(random, 12) + QStringLiteral(" %clipboard ") + phrase(random, 6);
        snippet.caseSensitive = true;
        snippet.createdAt = base.addSecs(-i);
        snippet.modifiedAt = base.addSecs(-i);
        groups.last().snippets.append(snippet);
    }
    // One snippet of 2,000 characters for the editor's keystrokes.
    QString longText;
    while (longText.size() < 2000)
        longText += phrase(random, 10) + u'\n';
    groups.first().snippets.first().content = longText.left(2000);
    for (int i = 0; i < megabyteSnippets; ++i) {
        QString text;
        text.reserve(1'000'100);
        while (text.size() < 1'000'000)
            text += phrase(random, 10) + u'\n';
        text.truncate(1'000'000);
        SnippetGroup &group = groups[(i + 1) * groups.size() / (megabyteSnippets + 1)];
        group.snippets[1 + i % (group.snippets.size() - 1)].content = text;
    }
    return groups;
}

// A library, the shared objects and a shown library page.
struct Page {
    explicit Page(int snippets, int groups, int megabyteSnippets = 0)
        : defaults(QStringLiteral("ortix.bench"), folder.path())
        , store(folder.filePath(QStringLiteral("store.json")), defaults)
        , loc(defaults, LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("en")}; })
        , appearance(defaults)
    {
        store.setGroups(library(snippets, groups, megabyteSnippets));
    }

    std::unique_ptr<SnippetsTab> show()
    {
        auto tab = std::make_unique<SnippetsTab>(store, loc, appearance);
        tab->resize(1100, 700);
        tab->show();
        QApplication::processEvents();
        return tab;
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    Store store;
    LocalizationManager loc;
    AppearanceSettings appearance;
};

void showPage(benchmark::State &state)
{
    Page page(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        auto tab = page.show();
        benchmark::DoNotOptimize(tab.get());
        state.PauseTiming();
        tab.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void selectGroup(benchmark::State &state)
{
    Page page(int(state.range(0)), int(state.range(1)));
    auto tab = page.show();
    const QUuid first = page.store.groups().first().id;
    const QUuid last = page.store.groups().last().id;
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        tab->selectGroup(toggle && first != last ? last : first);
        QApplication::processEvents();
    }
}

void searchKeystroke(benchmark::State &state)
{
    Page page(int(state.range(0)), int(state.range(1)));
    auto tab = page.show();
    QLineEdit *field = tab->list()->searchField();
    field->setText(QStringLiteral("sig"));
    QApplication::processEvents();
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        if (toggle)
            field->insert(QStringLiteral("n"));
        else
            field->backspace();
        QApplication::processEvents();
    }
}

void selectSnippet(benchmark::State &state)
{
    Page page(int(state.range(0)), int(state.range(1)));
    auto tab = page.show();
    const QUuid first = page.store.groups().first().snippets.first().id;
    const QUuid second = page.store.groups().first().snippets.at(1).id;
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        tab->selectSnippet(toggle ? first : second);
        QApplication::processEvents();
    }
}

// Each iteration types a key at the end of the open snippet, and the next one takes it back.
// Types a key at the end of the text (`adding`), or takes the last one back, and runs the events
// that follow.
void keyAtTheEnd(QPlainTextEdit *text, bool adding)
{
    QTextCursor cursor(text->document());
    cursor.movePosition(QTextCursor::End);
    if (adding)
        cursor.insertText(QStringLiteral("x"));
    else
        cursor.deletePreviousChar();
    QApplication::processEvents();
}

// The processor time the calling thread has used, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void typeAtTheEnd(benchmark::State &state, SnippetsTab &tab)
{
    QPlainTextEdit *text = tab.editor()->textArea();
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        keyAtTheEnd(text, toggle);
    }
}

void editorKeystroke(benchmark::State &state)
{
    Page page(int(state.range(0)), int(state.range(1)));
    auto tab = page.show();
    tab->selectSnippet(page.store.groups().first().snippets.first().id);
    QApplication::processEvents();
    typeAtTheEnd(state, *tab);
}

// Typing in the editor while the list shows a search that most of the library answers, at a
// typist's pace (a key every quarter second, so the list catches up between keys); the 100,000
// library holds four snippets of 1 MB. The time is each key's own; "key_ms" is the median key,
// "key_min_ms" and "key_max_ms" the quickest and the slowest (the first included), "first_ms" the
// first key after choosing the snippet (all until the key is painted), "key_cpu_ms"
// and "first_cpu_ms" the main thread's processor time for them (what they cost on a machine that
// is busy with other work), and "held_ms" the longest the main thread was held at once while
// typing, between keys included: a key that arrives then waits that long before it shows.
void editorKeystrokeWhileSearching(benchmark::State &state)
{
    Page page(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    auto tab = page.show();
    tab->list()->searchField()->setText(QStringLiteral("e"));
    QApplication::processEvents();
    tab->selectSnippet(page.store.groups().first().snippets.first().id);
    QApplication::processEvents();
    QPlainTextEdit *text = tab->editor()->textArea();
    bool toggle = false;
    double held = 0;
    std::vector<double> keys;
    std::vector<double> keysCpu;
    for (auto _ : state) {
        toggle = !toggle;
        QElapsedTimer key;
        const double cpu = threadCpuMs();
        key.start();
        keyAtTheEnd(text, toggle);
        keys.push_back(key.nsecsElapsed() / 1e6);
        keysCpu.push_back(threadCpuMs() - cpu);
        held = std::max(held, keys.back());
        state.PauseTiming();
        QElapsedTimer pace;
        pace.start();
        while (pace.elapsed() < 250) {
            QElapsedTimer visit;
            visit.start();
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            held = std::max(held, visit.nsecsElapsed() / 1e6);
        }
        state.ResumeTiming();
    }
    if (keys.empty())
        return;
    state.counters["first_ms"] = keys.front();
    state.counters["first_cpu_ms"] = keysCpu.front();
    std::sort(keys.begin(), keys.end());
    std::sort(keysCpu.begin(), keysCpu.end());
    state.counters["key_ms"] = keys[keys.size() / 2];
    state.counters["key_cpu_ms"] = keysCpu[keysCpu.size() / 2];
    state.counters["key_min_ms"] = keys.front();
    state.counters["key_max_ms"] = keys.back();
    state.counters["held_ms"] = held;
}

// A snippet of `bytes` characters of prose in lines of about `lineLength`, the first of a small
// library: a letter, a licence, a log pasted into the library, or one long paragraph.
struct BigSnippetPage {
    BigSnippetPage(qsizetype bytes, qsizetype lineLength)
        : page(100, 1)
    {
        QRandomGenerator random(7);
        QString text;
        text.reserve(bytes + lineLength + 100);
        while (text.size() < bytes) {
            QString line;
            while (line.size() < lineLength)
                line += phrase(random, 8) + u' ';
            text += line.left(lineLength - 1) + u'\n';
        }
        text.truncate(bytes);
        QList<SnippetGroup> groups = page.store.groups();
        groups.first().snippets.first().content = text;
        page.store.setGroups(groups);
        big = groups.first().snippets.first().id;
        small = groups.first().snippets.at(1).id;
        tab = page.show();
    }

    Page page;
    QUuid big;
    QUuid small;
    std::unique_ptr<SnippetsTab> tab;
};

// Runs events until the editor's text area holds the whole text (a long one is built beside the
// main thread), and gives the longest time one visit to the event loop held the main thread.
double eventsUntilTheTextIsIn(SnippetsTab &tab)
{
    double longest = 0;
    QElapsedTimer visit;
    do {
        visit.start();
        QApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, visit.nsecsElapsed() / 1e6);
    } while (tab.editor()->textLoader()->isLoading());
    return longest;
}

// Choosing the big snippet in the list, from a small one, until the editor shows the whole text.
// "held_ms" is the longest the main thread was held at once on the way: the choice and its first
// events, or a later visit to the event loop.
void selectBigSnippet(benchmark::State &state)
{
    BigSnippetPage fixture(state.range(0), state.range(1));
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.tab->selectSnippet(fixture.small);
        eventsUntilTheTextIsIn(*fixture.tab);
        state.ResumeTiming();
        QElapsedTimer choice;
        choice.start();
        fixture.tab->selectSnippet(fixture.big);
        QApplication::processEvents();
        held = std::max(held, choice.nsecsElapsed() / 1e6);
        held = std::max(held, eventsUntilTheTextIsIn(*fixture.tab));
    }
    state.counters["held_ms"] = held;
}

// A key typed at the end of the big snippet, and taken back by the next.
void bigSnippetKeystroke(benchmark::State &state)
{
    BigSnippetPage fixture(state.range(0), state.range(1));
    fixture.tab->selectSnippet(fixture.big);
    eventsUntilTheTextIsIn(*fixture.tab);
    typeAtTheEnd(state, *fixture.tab);
}

// 10 KB to 4 MB (what quick add takes) in short lines, and paragraphs of one long line each.
void snippetSizes(benchmark::internal::Benchmark *benchmark)
{
    for (const qint64 bytes : {10'000, 100'000, 1'000'000, 4'000'000})
        benchmark->Args({bytes, 72});
    for (const qint64 line : {2'000, 5'000, 10'000, 20'000})
        benchmark->Args({line * 2, line});
    benchmark->Unit(benchmark::kMillisecond);
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Args({10'000, 1})->Args({100'000, 100})->Unit(benchmark::kMillisecond);
}

BENCHMARK(showPage)->Apply(sizes)->Iterations(5);
BENCHMARK(selectGroup)->Apply(sizes);
BENCHMARK(searchKeystroke)->Apply(sizes);
BENCHMARK(selectSnippet)->Apply(sizes);
BENCHMARK(editorKeystroke)->Apply(sizes);
BENCHMARK(editorKeystrokeWhileSearching)
    ->Args({10'000, 1, 0})
    ->Args({100'000, 100, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK(editorKeystroke)->Args({100, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(selectBigSnippet)->Apply(snippetSizes)->Iterations(5);
BENCHMARK(bigSnippetKeystroke)->Apply(snippetSizes)->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    Bench::drawOffscreen();
    return Bench::run<QApplication>(argc, argv);
}
