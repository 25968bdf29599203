// Start-up to the main window shown, against a bare Qt main window with an MDI area, both
// offscreen. Each run makes the window, shows it maximized, lets it paint once and destroys
// it. Timed twice: within this process, where what a process pays once (plugins, fonts, the
// style) is already paid, and as one new process per run, from its start to its end. The two
// alternate run by run; the figures are medians, and the ratio is theirs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "alternate_runs.h"
#include "bare_window.h"
#include "bench_support.h"
#include "startup_desk.h"

namespace
{

void BM_StartupInProcess(benchmark::State& state)
{
    QTemporaryDir folder;
    bench::StartupDesk::prepare(folder.path());
    bench::StartupDesk desk(folder.path());
    bench::alternate(
        state, [] { return bench::timeWhole(bench::showBareWindow); },
        [&desk] { return bench::timeWhole([&desk] { return bench::startDesk(desk); }); });
}

void BM_StartupProcesses(benchmark::State& state)
{
    QTemporaryDir folder;
    bench::StartupDesk::prepare(folder.path());
    bench::alternate(
        state,
        [] {
            return bench::timeWhole(
                [] { return bench::runProcess(QStringLiteral(STARTUP_BARE), {}); });
        },
        [&folder] {
            return bench::timeWhole([&folder] {
                return bench::runProcess(QStringLiteral(STARTUP_CHILD), {folder.path()});
            });
        });
}

} // namespace

// A fixed count of pairs: one run of the loop, and medians over enough runs of each.
BENCHMARK(BM_StartupInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);
BENCHMARK(BM_StartupProcesses)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first window of a process loads what later ones reuse; neither timing pays for it.
    bench::showBareWindow();
    {
        QTemporaryDir folder;
        bench::StartupDesk::prepare(folder.path());
        bench::StartupDesk desk(folder.path());
        bench::startDesk(desk);
    }

    bench::RatioReporter reporter(
        {{"BM_StartupInProcess", {"bare main window", "start-up to shown"}},
         {"BM_StartupProcesses", {"bare main window", "start-up to shown"}}});
    return bench::runBenchmarks(argc, argv, &reporter);
}
