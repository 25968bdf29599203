// Writing and reading record lines at history scale, and reading a file of one 100 MB line
// without a line end: its memory should stay near the reader's limit of a record, not grow
// with the line.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "bench_support.h"
#include "core/dispatch/record_line.h"

namespace
{

// One consignment of seventeen fields; the number, the customer's name and the two references vary
// with i, so no two records of a history are the same.
DispatchRecord consignment(int i)
{
    return DispatchRecord::fromFields(
        {QString::number(i), QStringLiteral("Customer %1 Ltd").arg(i), "12 Station Road",
         "Industrial Estate", "Leeds", "West Yorkshire", "LS1 4AB", "Goods In 0113 496 0000", "2",
         "12.5", "Box", QStringLiteral("C%1").arg(i), "Next Day", "14/12/2026", "255", "10.00",
         QStringLiteral("INV%1").arg(i)});
}

QByteArray history(int lines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Every record goes through recordline::write into the one in-memory buffer, and the buffer's
    // bytes are the history.
    for (int i = 0; i < lines; ++i)
        recordline::write(buffer, consignment(i));
    return buffer.data();
}

void BM_WriteRecordLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
    // The whole history is built again on every iteration, so the buffer's growth is timed along
    // with the writing.
    for (auto _ : state)
        benchmark::DoNotOptimize(history(lines));
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_ReadRecordLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
    // The bytes are made once, before the loop, so only the reading is timed.
    const QByteArray bytes = history(lines);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        RecordLineReader reader(buffer);
        int count = 0;
        while (!reader.atEnd()) {
            benchmark::DoNotOptimize(reader.readRecord());
            ++count;
        }
        // Each readRecord() call counts as one record; any other count than lines means records
        // were merged or dropped.
        if (count != lines)
            state.SkipWithError("lost records");
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadOverlongLine(benchmark::State& state)
{
    const qint64 megabytes = state.range(0);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("history.txt")));
    // A 1 MiB block of 'x' with no line end: with the argument 100 the file is a single line of
    // 104,857,600 bytes.
    const QByteArray block(1 << 20, 'x');
    if (!file.open(QIODevice::WriteOnly))
        return state.SkipWithError("cannot write the file");
    for (qint64 i = 0; i < megabytes; ++i)
        file.write(block);
    file.close();

    bench::resetPeak();
    const double rssBefore = bench::statusKb("VmRSS");
    for (auto _ : state) {
        if (!file.open(QIODevice::ReadOnly))
            return state.SkipWithError("cannot read the file");
        RecordLineReader reader(file);
        // The check comes straight after construction, so by then the reader must have passed the
        // whole line, counted it as one damaged record and be at the end.
        if (!reader.atEnd() || reader.damaged() != 1)
            state.SkipWithError("the line was not skipped as damaged");
        file.close();
    }
    // * binds tighter than <<, so this is (iterations × megabytes) << 20: one run of 100 gives
    // 104,857,600 bytes.
    state.SetBytesProcessed(state.iterations() * megabytes << 20);
    // The peak was reset before the loop, so this is the reading's own growth over the resident
    // size before it, from kB to MB.
    state.counters["growth_MB"] = (bench::peakKb() - rssBefore) / 1024;
}

} // namespace

BENCHMARK(BM_ReadOverlongLine)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRecordLines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordLines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
