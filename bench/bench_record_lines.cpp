// Writing and reading record lines at history scale.
#include <benchmark/benchmark.h>

#include <QBuffer>

#include "dispatch/record_line.h"

namespace
{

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
    for (int i = 0; i < lines; ++i)
        recordline::write(buffer, consignment(i));
    return buffer.data();
}

void BM_WriteRecordLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(history(lines));
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_ReadRecordLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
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
        if (count != lines)
            state.SkipWithError("lost records");
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_WriteRecordLines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordLines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
