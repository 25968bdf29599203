// The dispatch statistics of the history benchmark's million consignments: the whole file in
// one scan, and the memory it takes for the first tenth of the file and for all of it, which
// should be the same but for the customers' sums.
//
// --history_dir=DIR keeps the generated history.txt in DIR (made there when missing), so that
// scripts/bench.sh can run grep on the same file.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include "core/history/dispatch_statistics.h"

#include "bench_support.h"
#include "history_generator.h"

namespace
{

QString historyPath;

// The first `records` lines of the history, in a file of their own beside it.
QString firstRecords(int records)
{
    if (records >= benchhistory::Consignments)
        return historyPath;
    const QString path =
        QFileInfo(historyPath).dir().filePath(QStringLiteral("history-%1.txt").arg(records));
    if (QFile::exists(path))
        return path;
    QFile in(historyPath), out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return {};
    for (int i = 0; i < records; ++i)
        out.write(in.readLine());
    return path;
}

// Every consignment of the file, in one period that holds them all, by month, beside grep
// counting the file's lines, the two timed in turn.
void BM_Statistics(benchmark::State& state)
{
    const QString path = firstRecords(int(state.range(0)));
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    bench::BesideFloor floor(QStringLiteral("grep -c '' '%1'").arg(path));
    state.counters["start_kB"] = bench::statusKb("VmRSS");
    bench::resetPeak();
    dispatchstatistics::Result result;
    for (auto _ : state) {
        state.PauseTiming();
        floor.runFloor();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        result = dispatchstatistics::gather(path, QDate(2000, 1, 1), QDate(2099, 12, 31), locale);
        benchmark::DoNotOptimize(result.periods(dispatchstatistics::Grouping::Month));
        floor.addOurs(clock.nsecsElapsed() / 1e6);
    }
    floor.report(state);
    if (result.total.consignments != state.range(0))
        state.SkipWithError("not every consignment was counted");
    state.counters["consignments"] = double(result.total.consignments);
    state.counters["customers"] = double(result.distinctCustomers);
    state.counters["days"] = double(result.days.size());
    state.counters["peak_kB"] = bench::peakKb();
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

} // namespace

BENCHMARK(BM_Statistics)
    ->Arg(benchhistory::Consignments / 10)
    ->Arg(benchhistory::Consignments)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

int main(int argc, char** argv)
{
    const QString kept = benchhistory::takeHistoryDir(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    historyPath = QDir(kept.isEmpty() ? dir.path() : kept).filePath(QStringLiteral("history.txt"));
    if (!QFile::exists(historyPath) && !benchhistory::generate(historyPath)) {
        qCritical("cannot make the history %s", qPrintable(historyPath));
        return 1;
    }
    printf("history %s: %lld bytes\n", qPrintable(historyPath), QFileInfo(historyPath).size());
    fflush(stdout);
    return bench::runBenchmarks(argc, argv);
}
