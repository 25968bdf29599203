#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>

#include "core/common/font_substitutes.h"
#include "core/common/heap_reuse.h"

// What the benchmarks here share: the process's memory as /proc tells it, and their main().
namespace bench
{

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
inline int runPrintBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerFontSubstitutes();
    keepFreedMemoryForReuse();
    return runBenchmarks(argc, argv);
}

} // namespace bench
