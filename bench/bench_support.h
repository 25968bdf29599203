#pragma once

#include <sched.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>

#include "core/common/font_substitutes.h"
#include "core/common/heap_reuse.h"

// What the benchmarks here share: the process's memory as /proc tells it, and their main().
namespace bench
{

// Keeps the calling thread (and the threads it starts) to the first core while it lives, as
// taskset -c 0 does a program.
class OnFirstCore
{
public:
    OnFirstCore()
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t first;
        CPU_ZERO(&first);
        CPU_SET(0, &first);
        m_pinned = sched_setaffinity(0, sizeof first, &first) == 0;
    }
    ~OnFirstCore() { sched_setaffinity(0, sizeof m_before, &m_before); }
    OnFirstCore(const OnFirstCore&) = delete;
    OnFirstCore& operator=(const OnFirstCore&) = delete;
    bool pinned() const { return m_pinned; }

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};

// A field of /proc/self/status that is given in kB, such as VmRSS; 0 if it cannot be read.
inline double statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

// VmHWM: the peak resident size, in kB.
inline double peakKb()
{
    return statusKb("VmHWM");
}

// Starts the peak resident size afresh, so that VmHWM measures one benchmark alone rather than
// the whole run so far.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Our figure beside a reference tool's on the same data, the two timed in turn in the same
// run, so that the ratio of their medians is read from one run however busy the machine is.
class BesideFloor
{
public:
    // A shell command line; its output goes to a file, not /dev/null, where grep would stop at
    // its first match.
    explicit BesideFloor(QString commandLine) : m_command(std::move(commandLine)) { m_out.open(); }

    // Times the tool once: call it with the benchmark's timing paused.
    void runFloor()
    {
        QProcess tool;
        tool.setStandardOutputFile(m_out.fileName());
        QElapsedTimer clock;
        clock.start();
        tool.start(QStringLiteral("sh"), {QStringLiteral("-c"), m_command});
        tool.waitForFinished(-1);
        m_floor.push_back(clock.nsecsElapsed() / 1e6);
    }
    void addOurs(double ms) { m_ours.push_back(ms); }

    // ours_ms and floor_ms, the medians, and their ratio.
    void report(benchmark::State& state) const
    {
        const double ours = median(m_ours);
        const double floor = median(m_floor);
        state.counters["ours_ms"] = ours;
        state.counters["floor_ms"] = floor;
        state.counters["ratio"] = floor > 0 ? ours / floor : 0;
    }

private:
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    QString m_command;
    QTemporaryFile m_out;
    std::vector<double> m_ours, m_floor;
};

// The rest of main() once the program has made its Qt application; the console's reporter
// unless another is given.
inline int runBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}

// The whole main() of a benchmark of printed output: a headless Qt application with the
// fonts the program substitutes and its use of freed memory, as at its start-up.
inline int runPrintBenchmarks(int argc, char** argv,
                              benchmark::BenchmarkReporter* reporter = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerFontSubstitutes();
    keepFreedMemoryForReuse();
    return runBenchmarks(argc, argv, reporter);
}

} // namespace bench
