// Every surface that shows snippets answers the user at once, whatever the library holds: these
// figures say how long each takes at 10,000 and 100,000 snippets, with and without a few snippets
// of a megabyte among them (a pasted log, a licence, a book chapter). Each step includes the
// event processing that lays out and paints its result offscreen.
//
// - palette_open: the search palette from the hot key until its search field has the keyboard.
// - palette_first_key: the first key typed into the palette after the library was loaded (the
//   library is given a moment first, as a user takes one before the hot key).
// - tray_menu: the tray menu opened, with its group submenus.
// - tray_menu_reopened: the tray menu shown and closed again ten times, as a user opens it during
//   a session; each open counts the first group's submenu shown and the events that clear away
//   what the last open left. Reported as the fastest, median and slowest open.
// - quick_add_open: quick add opened on a selection, until its form has checked the trigger it
//   proposes against the library.
// - library_page: the library page shown, then a search that the big snippets' rows answer (the
//   library is given a moment first).
// - settings_page: the settings page shown on its About tab, which counts the snippets.
#include "BenchMain.h"
#include "BenchLibrary.h"

#include "Expansion/KeyboardAccessMonitor.h"
#include "Library/SnippetListPane.h"
#include "Library/SnippetsTab.h"
#include "Localization/LocalizationManager.h"
#include "Menus/TrayController.h"
#include "Panels/InlineSearchPanel.h"
#include "Panels/InlineSearchView.h"
#include "Panels/QuickAddPanel.h"
#include "Platform/Fake/FakeBackend.h"
#include "Settings/SettingsView.h"
#include "Store/Store.h"
#include "Store/UserDefaults.h"
#include "UI/AppearanceSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void settle(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop for `ms`, as a user takes a moment between loading and searching.
void pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Fixture {
    explicit Fixture(const QList<SnippetGroup> &groups)
    {
        store.setGroups(groups);
        settle();
    }

    QTemporaryDir folder;
    UserDefaults defaults{QStringLiteral("ortix.bench"), folder.path()};
    Store store{folder.filePath(QStringLiteral("store.json")), defaults};
    LocalizationManager loc{defaults, LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("en")}; }};
    AppearanceSettings appearance{defaults};
    Platform::FakeBackend backend;
};

// Until the palette's search field has the keyboard (offscreen, activation is at once).
void openPalette(Fixture &fixture)
{
    InlineSearchPanel *panel = InlineSearchPanel::open(fixture.store, fixture.loc, fixture.appearance, PanelActivation(),
                                                       [](const Snippet &, const auto &) {});
    auto *field = panel->findChild<QLineEdit *>(QStringLiteral("searchField"));
    QElapsedTimer limit;
    limit.start();
    while (QApplication::focusWidget() != field && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void closePalette()
{
    if (InlineSearchPanel *open = InlineSearchPanel::panel())
        open->close();
    settle();
}

void palette_open(benchmark::State &state)
{
    Fixture fixture(BenchLibrary::withBigSnippets(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        openPalette(fixture);
        state.PauseTiming();
        closePalette();
        state.ResumeTiming();
    }
}

void palette_first_key(benchmark::State &state)
{
    Fixture fixture(BenchLibrary::withBigSnippets(int(state.range(0)), int(state.range(1))));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Another library each round, as after a load: nothing of the last round's search is kept.
        QList<SnippetGroup> groups = fixture.store.groups();
        groups.first().snippets.first().abbreviation = QStringLiteral("round%1").arg(++round);
        fixture.store.setGroups(groups);
        pause(3000);
        openPalette(fixture);
        InlineSearchView *view = InlineSearchPanel::panel()->view();
        state.ResumeTiming();
        view->setQuery(QStringLiteral("m"));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        closePalette();
        state.ResumeTiming();
    }
}

// The tray's controller on a library, its actions doing nothing.
struct Tray {
    explicit Tray(const QList<SnippetGroup> &groups)
        : fixture(groups)
    {
    }

    static TrayController::Actions noActions()
    {
        TrayController::Actions actions;
        actions.openManager = actions.openSettings = actions.openSearch = actions.quickAdd = [] {};
        actions.insert = [](const Snippet &, const std::optional<Platform::FrontApplication> &) {};
        actions.copy = [](const Snippet &) {};
        return actions;
    }

    Fixture fixture;
    KeyboardAccessMonitor keyboardAccess{fixture.backend.inputAccess(), fixture.loc,
                                         QDBusConnection(QStringLiteral("no bus"))};
    TrayController controller{fixture.store, fixture.loc, fixture.appearance, keyboardAccess, fixture.backend,
                              noActions()};
};

void tray_menu(benchmark::State &state)
{
    Tray tray(BenchLibrary::withBigSnippets(int(state.range(0)), int(state.range(1))));
    QMenu *menu = tray.controller.menu();
    for (auto _ : state) {
        Q_EMIT menu->aboutToShow();
        // The first group's submenu, as the pointer moves onto it.
        for (QAction *action : menu->actions()) {
            if (QMenu *submenu = action->menu()) {
                Q_EMIT submenu->aboutToShow();
                break;
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
}

void tray_menu_reopened(benchmark::State &state)
{
    Tray tray(BenchLibrary::withBigSnippets(int(state.range(0)), int(state.range(1))));
    QMenu *menu = tray.controller.menu();
    std::vector<double> opens;
    for (auto _ : state) {
        opens.clear();
        for (int open = 0; open < 10; ++open) {
            QElapsedTimer timer;
            timer.start();
            menu->popup(QPoint(20, 20));
            for (QAction *action : menu->actions()) {
                if (QMenu *submenu = action->menu()) {
                    submenu->popup(QPoint(200, 20));
                    submenu->hide();
                    break;
                }
            }
            settle(1);
            opens.push_back(timer.nsecsElapsed() / 1e6);
            state.PauseTiming();
            menu->hide();
            settle();
            state.ResumeTiming();
        }
    }
    std::sort(opens.begin(), opens.end());
    state.counters["min_ms"] = opens.front();
    state.counters["median_ms"] = opens[opens.size() / 2];
    state.counters["max_ms"] = opens.back();
}

void quick_add_open(benchmark::State &state)
{
    Fixture fixture(BenchLibrary::withBigSnippets(int(state.range(0)), int(state.range(1))));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The checks of triggers are made again after any change beyond one snippet.
        QList<SnippetGroup> groups = fixture.store.groups();
        groups.first().name = QStringLiteral("Round %1").arg(++round);
        fixture.store.setGroups(groups);
        pause(3000);
        state.ResumeTiming();
        QWidget *window = QuickAddPanel::present(QStringLiteral("Kind regards, Ann"), fixture.store, fixture.loc,
                                                 fixture.appearance, [](const Snippet &) {});
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        window->close();
        settle();
        state.ResumeTiming();
    }
}

void library_page(benchmark::State &state)
{
    Fixture fixture(BenchLibrary::withBigSnippets(int(state.range(0)), int(state.range(1))));
    // The library is given a moment after the load, as a user takes one before opening the page.
    pause(3000);
    for (auto _ : state) {
        auto tab = std::make_unique<SnippetsTab>(fixture.store, fixture.loc, fixture.appearance);
        tab->resize(1100, 700);
        tab->show();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        tab->list()->searchField()->setText(QStringLiteral("deadline"));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        tab.reset();
        settle();
        state.ResumeTiming();
    }
}

void settings_page(benchmark::State &state)
{
    Fixture fixture(BenchLibrary::withBigSnippets(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        auto page = std::make_unique<SettingsView>(
            SettingsView::Services{fixture.store, fixture.loc, fixture.appearance, fixture.backend.keyboardLayout(),
                                   nullptr, nullptr, nullptr, QString()},
            [] {}, SettingsTab::about);
        page->resize(900, 700);
        page->show();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        page.reset();
        settle();
        state.ResumeTiming();
    }
}

void libraries(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Args({10'000, 0})->Args({10'000, 4})->Args({100'000, 0})->Args({100'000, 4});
    benchmark->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK(palette_open)->Apply(libraries);
BENCHMARK(palette_first_key)->Apply(libraries)->Iterations(2);
BENCHMARK(tray_menu)->Apply(libraries);
BENCHMARK(tray_menu_reopened)->Apply(libraries)->Iterations(1);
BENCHMARK(quick_add_open)->Apply(libraries)->Iterations(2);
BENCHMARK(library_page)->Apply(libraries);
BENCHMARK(settings_page)->Apply(libraries);

int main(int argc, char **argv)
{
    const Bench::Home home;
    if (!home.isValid())
        return 2;
    Bench::drawOffscreen();
    return Bench::run<QApplication>(argc, argv);
}
