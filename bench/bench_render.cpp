// What an expansion costs before anything is typed: parsing the content and rendering it with a
// date, the clipboard and a cursor, for a typical snippet and for a long one; and the worst a
// library of snippets naming each other can cost while nested references are resolved.
#include "BenchMain.h"
#include "Placeholders/MacroParser.h"
#include "Placeholders/MacroPreview.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

namespace {

const QTimeZone zone(QByteArrayLiteral("Europe/Rome"));
const QLocale locale(QLocale::Italian, QLocale::Italy);

QString typicalSnippet()
{
    return QStringLiteral("Buongiorno,\nin allegato il resoconto del %date:dd/MM/yyyy%: %clipboard\n\nCordiali saluti,\n%|");
}

// About 2,000 characters of prose with a placeholder every sentence or so.
QString longSnippet()
{
    const QStringList pieces = {
        QStringLiteral("Il progetto procede secondo il piano concordato con il gruppo di lavoro. "),
        QStringLiteral("Data di oggi: %date:EEEE d MMMM yyyy%. "),
        QStringLiteral("Riferimento copiato: %clipboard. "),
        QStringLiteral("Scadenza prevista %@+7d%d/%m/%Y, da confermare entro venerdì. "),
        QStringLiteral("Le note sono aggiornate al 50% e la revisione è in corso. "),
    };
    QString out;
    for (qsizetype i = 0; out.size() < 2000; ++i)
        out += pieces[i % pieces.size()];
    return out + QStringLiteral("%|");
}

void parseAndRender(benchmark::State &state, const QString &content)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto clipboard = [] { return QStringLiteral("PRJ-2026-0042"); };
    for (auto _ : state) {
        const MacroTokens tokens = MacroParser::parse(content);
        RenderResult result = MacroParser::render(tokens, {}, clipboard, now, zone, locale);
        benchmark::DoNotOptimize(result);
    }
    state.counters["chars"] = static_cast<double>(content.size());
}

void BM_ParseRenderTypical(benchmark::State &state)
{
    parseAndRender(state, typicalSnippet());
}
BENCHMARK(BM_ParseRenderTypical)->Unit(benchmark::kMicrosecond);

void BM_ParseRender2000Chars(benchmark::State &state)
{
    parseAndRender(state, longSnippet());
}
BENCHMARK(BM_ParseRender2000Chars)->Unit(benchmark::kMicrosecond);

void BM_Preview2000Chars(benchmark::State &state)
{
    const QString content = longSnippet();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state)
        benchmark::DoNotOptimize(MacroPreview::render(content, now, zone, locale));
}
BENCHMARK(BM_Preview2000Chars)->Unit(benchmark::kMicrosecond);

// Every snippet names the next one ten times: resolution stops at its work bounds.
void BM_ResolveNestedFanOut(benchmark::State &state)
{
    QHash<QString, QString> library;
    for (int level = 0; level < 12; ++level)
        library.insert(QStringLiteral("s%1").arg(level),
                       QStringLiteral("text %snippet:s%1%").arg(level + 1).repeated(10));
    const auto lookup = [&](const QString &abbreviation) -> std::optional<QString> {
        const auto found = library.constFind(abbreviation);
        return found == library.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    qsizetype size = 0;
    for (auto _ : state) {
        const QString resolved = MacroParser::resolveNested(QStringLiteral("%snippet:s0%"), lookup);
        size = resolved.size();
        benchmark::DoNotOptimize(resolved);
    }
    state.counters["resolved_chars"] = static_cast<double>(size);
}
BENCHMARK(BM_ResolveNestedFanOut)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return Bench::run<QCoreApplication>(argc, argv);
}
