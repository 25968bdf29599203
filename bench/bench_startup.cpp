// Start-up to the main window shown, against a bare Qt main window with an MDI area, both
// offscreen. Each run makes the window, shows it maximized, lets it paint once and destroys
// it. Timed twice: within this process, where what a process pays once (plugins, fonts, the
// style) is already paid, and as one new process per run, from its start to its end. The two
// alternate run by run, so that a change in the machine's load falls on both alike; the
// figures are medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "bare_window.h"
#include "startup_desk.h"

namespace
{

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Runs bare and program in turn, the first of the pair alternating; reports the program's
// time as the iteration time, and both medians and their ratio as counters.
void alternate(benchmark::State& state, const std::function<bool()>& bare,
               const std::function<bool()>& program)
{
    std::vector<double> bareMs;
    std::vector<double> programMs;
    auto timed = [](const std::function<bool()>& run, std::vector<double>& into) {
        QElapsedTimer clock;
        clock.start();
        const bool ok = run();
        into.push_back(clock.nsecsElapsed() / 1e6);
        return ok;
    };
    bool bareFirst = true;
    for (auto _ : state) {
        bool ok = true;
        if (bareFirst)
            ok = timed(bare, bareMs) && timed(program, programMs);
        else
            ok = timed(program, programMs) && timed(bare, bareMs);
        if (!ok) {
            state.SkipWithError("a window was not shown, or start-up showed a box");
            return;
        }
        state.SetIterationTime(programMs.back() / 1e3);
        bareFirst = !bareFirst;
    }
    const double b = median(bareMs);
    const double p = median(programMs);
    state.counters["bare_ms"] = b;
    state.counters["start_ms"] = p;
    state.counters["ratio"] = b > 0 ? p / b : 0;
}

void BM_StartupInProcess(benchmark::State& state)
{
    QTemporaryDir folder;
    bench::StartupDesk::prepare(folder.path());
    bench::StartupDesk desk(folder.path());
    alternate(state, bench::showBareWindow, [&desk] { return bench::startDesk(desk); });
}

bool runProcess(const QString& program, const QStringList& args)
{
    QProcess child;
    child.start(program, args);
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}

void BM_StartupProcesses(benchmark::State& state)
{
    QTemporaryDir folder;
    bench::StartupDesk::prepare(folder.path());
    alternate(
        state, [] { return runProcess(QStringLiteral(STARTUP_BARE), {}); },
        [&folder] { return runProcess(QStringLiteral(STARTUP_CHILD), {folder.path()}); });
}

// Prints the medians and the ratio of each benchmark once all have run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const auto counter = [&run](const char* name) {
                const auto c = run.counters.find(name);
                return c == run.counters.end() ? 0.0 : double(c->second);
            };
            m_lines[run.run_name.function_name] = {counter("bare_ms"), counter("start_ms"),
                                                   counter("ratio")};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, f] : m_lines)
            std::printf("%s: bare main window %.2f ms, start-up to shown %.2f ms, ratio %.2f\n",
                        name.c_str(), f[0], f[1], f[2]);
    }

private:
    std::map<std::string, std::array<double, 3>> m_lines;
};

} // namespace

BENCHMARK(BM_StartupInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_StartupProcesses)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The first window of a process loads what later ones reuse; neither timing pays for it.
    bench::showBareWindow();
    {
        QTemporaryDir folder;
        bench::StartupDesk::prepare(folder.path());
        bench::StartupDesk desk(folder.path());
        bench::startDesk(desk);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
