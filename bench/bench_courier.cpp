// The courier dispatch sheet for a list of 100 rows and for the full 1,000 rows (67 pages)
// printed to PDF. The peak memory should not grow with the rows: the work file is written
// and read back row by row, and each page is written out as it ends.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "core/courier/dispatch_sheet.h"
#include "core/dispatch/dispatch_record.h"
#include "core/printing/pdf_surface.h"
#include "core/common/flex_grid_model.h"

#include "bench_support.h"

namespace
{

const DispatchSheetHeader Header{
    TimerSettings{"16", "30", "Speedy Couriers", "0113 496 0001", "AC-1234", true, "8.30am",
                  "5.30pm", "3pm", "Sam Smith", "0113 496 0002"},
    CompanyDetails{"Tavrolet Bench Ltd", "1 High Street", "Morpeth", "Northumberland", "NE61 1AA"},
    "14/12/2026"};

// The dispatch list with the given number of rows printed: entries, then the empty row
// (the full 1,000 rows have no empty row among them).
void fill(FlexGridModel& grid, int rows)
{
    grid.setColumns(DispatchRecord::FieldCount);
    grid.setRows(rows + 1);
    const int entries = rows == 1000 ? 1000 : rows - 1;
    for (int r = 1; r <= entries; ++r) {
        const QStringList f{QString::number(r),
                            QStringLiteral("Customer %1 Ltd").arg(r),
                            "12 Station Road",
                            "Industrial Estate",
                            "Leeds",
                            "West Yorkshire",
                            "LS1 4AB",
                            "Goods In",
                            QString::number(1 + r % 4),
                            "12.5",
                            "Box",
                            QStringLiteral("C%1").arg(r),
                            "Next Day",
                            "14/12/2026",
                            "255",
                            "",
                            QStringLiteral("INV%1").arg(r)};
        for (int c = 0; c < f.size(); ++c)
            grid.setText(r, c, f[c]);
    }
}

void BM_Sheet(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    FlexGridModel grid;
    fill(grid, rows);
    const QString pdfPath = dir.filePath(QStringLiteral("sheet.pdf"));
    const QString work = dir.filePath(QStringLiteral("printFaxList.txt"));
    bench::resetPeak();
    for (auto _ : state) {
        PdfSurface pdf(pdfPath);
        PrintDispatchSheet(pdf, Header, grid, work);
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_kB"] = bench::peakKb();
    state.counters["pdf_kB"] = double(QFileInfo(pdfPath).size()) / 1024;
}

} // namespace

BENCHMARK(BM_Sheet)
    ->Name("PrintDispatchSheet")
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runPrintBenchmarks(argc, argv);
}
