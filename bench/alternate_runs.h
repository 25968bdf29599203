#pragma once

// A figure read beside its floor from one run: the floor and the program take turns, run by
// run, the first of each pair alternating, so that a change in the machine's load falls on
// both alike. Reported as the medians of both and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace bench
{

// The fewest pairs whose medians the ratio is read from.
constexpr int FewestPairs = 15;

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One timed run: its milliseconds, or a negative number when it failed.
using TimedRun = std::function<double()>;

// The milliseconds that run takes as a whole; negative when it says it failed.
inline double timeWhole(const std::function<bool()>& run)
{
    QElapsedTimer clock;
    clock.start();
    const bool ok = run();
    const double ms = clock.nsecsElapsed() / 1e6;
    return ok ? ms : -1;
}

// A program run to its end, output thrown away; false when it did not end well.
inline bool runProcess(const QString& program, const QStringList& args)
{
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(program, args);
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}

// Runs floor and program in turn; the program's time is the iteration time (the benchmark
// uses manual time), and both medians, their ratio and the number of pairs are counters.
inline void alternate(benchmark::State& state, const TimedRun& floor, const TimedRun& program)
{
    std::vector<double> floorMs;
    std::vector<double> programMs;
    auto timed = [](const TimedRun& run, std::vector<double>& into) {
        const double ms = run();
        if (ms < 0)
            return false;
        into.push_back(ms);
        return true;
    };
    bool floorFirst = true;
    for (auto _ : state) {
        const bool ok = floorFirst ? timed(floor, floorMs) && timed(program, programMs)
                                   : timed(program, programMs) && timed(floor, floorMs);
        if (!ok) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(programMs.back() / 1e3);
        floorFirst = !floorFirst;
    }
    if (int(programMs.size()) < FewestPairs) {
        state.SkipWithError("fewer runs than the medians need");
        return;
    }
    const double f = median(floorMs);
    const double p = median(programMs);
    state.counters["floor_ms"] = f;
    state.counters["ms"] = p;
    state.counters["ratio"] = f > 0 ? p / f : 0;
    state.counters["pairs"] = double(programMs.size());
}

// Prints, once all have run, each alternating benchmark's medians and ratio in words: the
// floor's and the program's name for each benchmark are given by function name.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    using Names = std::map<std::string, std::pair<std::string, std::string>>;
    explicit RatioReporter(Names names) : m_names(std::move(names)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration ||
                !m_names.count(run.run_name.function_name))
                continue;
            const auto counter = [&run](const char* name) {
                const auto c = run.counters.find(name);
                return c == run.counters.end() ? 0.0 : double(c->second);
            };
            m_lines[run.run_name.str()] = {counter("floor_ms"), counter("ms"), counter("ratio"),
                                           counter("pairs")};
            m_function[run.run_name.str()] = run.run_name.function_name;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, f] : m_lines) {
            const auto& [floorName, programName] = m_names.at(m_function.at(name));
            std::printf("%s: %s %.2f ms, %s %.2f ms, ratio %.2f (medians of %d runs each)\n",
                        name.c_str(), floorName.c_str(), f[0], programName.c_str(), f[1], f[2],
                        int(f[3]));
        }
        std::fflush(stdout);
    }

private:
    Names m_names;
    std::map<std::string, std::array<double, 4>> m_lines;
    std::map<std::string, std::string> m_function;
};

} // namespace bench
