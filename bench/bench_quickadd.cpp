// Quick add opens a form from text another program sends (AddToOrtix on the session bus) or the
// user selected. The form is built on the main thread, so how long opening it takes is how long
// every window of the program stands still. Measured: opening the form with one long line (the
// layout of a paragraph grows with the square of its length, hence the excerpt), and a flood of
// 1,000 calls of 100 KB each: the time until the program is idle again and the memory it keeps.
#include "BenchMain.h"
#include "ProcFigures.h"
#include "Localization/LocalizationManager.h"
#include "Panels/QuickAddPanel.h"
#include "Panels/QuickAddView.h"
#include "Panels/ServiceProvider.h"
#include "Store/Store.h"
#include "Store/UserDefaults.h"
#include "UI/AppearanceSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>

namespace {

struct Library
{
    QTemporaryDir folder;
    UserDefaults defaults{QStringLiteral("ortix.bench"), folder.path()};
    Store store{folder.filePath(QStringLiteral("store.json")), defaults};
    LocalizationManager loc{defaults, LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("en")}; }};
    AppearanceSettings appearance{defaults};
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Opening the form with one line of the given length, shown and painted once.
void BM_OpenWithOneLongLine(benchmark::State &state)
{
    Library library;
    const QString text(state.range(0), u'x');
    for (auto _ : state) {
        QWidget *window = QuickAddPanel::present(text, library.store, library.loc, library.appearance, [](const Snippet &) {});
        window->repaint();
        state.PauseTiming();
        window->close();
        settle();
        state.ResumeTiming();
    }
}

// Opening the form with a text of the given length in lines of 80 characters.
void BM_OpenWithShortLines(benchmark::State &state)
{
    Library library;
    const QString line = QString(79, u'w') + QLatin1Char('\n');
    const QString text = line.repeated(state.range(0) / line.size());
    for (auto _ : state) {
        QWidget *window = QuickAddPanel::present(text, library.store, library.loc, library.appearance, [](const Snippet &) {});
        window->repaint();
        state.PauseTiming();
        window->close();
        settle();
        state.ResumeTiming();
    }
}

// Adding a snippet of the given size from the form: the main thread's share of storing it.
void BM_AddLongText(benchmark::State &state)
{
    Library library;
    const QString text(state.range(0), u'z');
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget *window = QuickAddPanel::present(text, library.store, library.loc, library.appearance, [](const Snippet &) {});
        auto *form = window->findChild<QuickAddView *>();
        form->findChild<QLineEdit *>(QStringLiteral("abbreviation"))->setText(QStringLiteral("long%1").arg(++serial));
        state.ResumeTiming();
        form->add();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
}

// A thousand calls of 100 KB each from another program, then the event loop until idle.
void BM_ThousandAddCalls(benchmark::State &state)
{
    Library library;
    const double before = residentMegabytes();
    ServiceProvider provider([&library](const QString &text) {
        QuickAddPanel::present(text, library.store, library.loc, library.appearance, [](const Snippet &) {});
    });
    const QString text(100 * 1024, u'y');
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            provider.AddToOrtix(text + QString::number(i));
            // Calls arrive from the bus between turns of the event loop.
            if (i % 10 == 0)
                QCoreApplication::processEvents();
        }
        settle();
    }
    if (QWidget *window = QuickAddPanel::window())
        window->close();
    settle();
    state.counters["rss_growth_MB"] = residentMegabytes() - before;
}

} // namespace

BENCHMARK(BM_OpenWithOneLongLine)->Arg(1'000)->Arg(2'000)->Arg(5'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Arg(4'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithShortLines)->Arg(10'000)->Arg(50'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddLongText)->Arg(100'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ThousandAddCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    const Bench::Home home;
    if (!home.isValid())
        return 2;
    Bench::drawOffscreen();
    return Bench::run<QApplication>(argc, argv);
}
