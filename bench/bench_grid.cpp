// Filling and reading the grid at history-search scale, through the current cell as the
// screens do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include <QApplication>

#include "screens/common/msflexgrid.h"

#include "bench_support.h"

namespace
{

// Every row and every loop below uses this count, and it must match the entries that Fixed splits
// into.
constexpr int Columns = 17;
const QString Headings = QStringLiteral(
    "No|Deliver to:|Address1|Address2|Town|County|P.Code|Country|Items|Kgs|Pack|Consig.No.|"
    "Serv|Date||COD|Inv No|");
constexpr int Centred[] = {0, 8, 9, 13};
// Columns 0, 1, 11 and 16 differ from row to row; the others are the same on every row.
const QStringList Fixed = QStringLiteral("||12 Station Road|Industrial Estate|Leeds|West Yorkshire|"
                                         "LS1 4AB|Goods In|2|12.5|Box||Next Day|14/12/2026|Red|"
                                         "10.00|")
                              .split(QLatin1Char('|'));

// Default cases index Fixed, which holds 17 entries (the leading "||" and the trailing "|" give
// empty ones), so any col from 0 to 16 is in range; for example field(42, 11) gives "C42" and
// field(42, 4) gives "Leeds".
QString field(int row, int col)
{
    switch (col) {
    case 0:
        return QString::number(row);
    case 1:
        return QStringLiteral("Customer %1 Ltd").arg(row);
    case 11:
        return QStringLiteral("C%1").arg(row);
    case 16:
        return QStringLiteral("INV%1").arg(row);
    default:
        return Fixed[col];
    }
}

// Row by row, keeping one empty row below the last, as the history search does; the grid
// stays hidden while it fills, as that screen keeps it.
void fill(MSFlexGrid& grid, int rows)
{
    // The headings go in before any row is written; the fill loop treats row 0 as the heading row
    // and starts its data at row 1.
    grid.setFormatString(Headings);
    for (int r = 1; r <= rows; ++r) {
        // The grid grows only as far as row r plus one empty row, so it grows by one row per pass.
        // For example, with r = 1 there are 3 rows: heading, data and empty.
        if (grid.rows() < r + 2)
            grid.setRows(r + 2);
        // Each cell is reached by moving the current row and column first, so the text and
        // alignment calls that follow act on that cell.
        grid.setRow(r);
        for (int c = 0; c < Columns; ++c) {
            grid.setCol(c);
            grid.setText(field(r, c));
            const bool centred =
                std::find(std::begin(Centred), std::end(Centred), c) != std::end(Centred);
            grid.setCellAlignment(centred ? 4 : 1);
        }
        // Column 14 gets its colours once per row, after the text loop has moved the current
        // column past it.
        grid.setCol(14);
        grid.setCellBackColor(255);
        grid.setCellForeColor(255);
    }
}

// The total length of every data cell's text, so that a read that drops or changes text gives a
// different sum.
qsizetype readBack(const MSFlexGrid& grid, int rows)
{
    qsizetype characters = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < Columns; ++c)
            characters += grid.textMatrix(r, c).size();
    return characters;
}

void BM_FillGrid(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        MSFlexGrid grid;
        fill(grid, rows);
        benchmark::DoNotOptimize(grid.rows());
    }
    state.SetItemsProcessed(state.iterations() * rows * Columns);
    state.counters["peak_kB"] = bench::peakKb();
}

void BM_ReadGrid(benchmark::State& state)
{
    const int rows = int(state.range(0));
    MSFlexGrid grid;
    fill(grid, rows);
    // The sum is taken once before timing, so each timed pass is checked against it.
    const qsizetype expected = readBack(grid, rows);
    for (auto _ : state)
        if (readBack(grid, rows) != expected)
            state.SkipWithError("texts changed");
    state.SetItemsProcessed(state.iterations() * rows * Columns);
    state.counters["peak_kB"] = bench::peakKb();
}

void BM_FillAndReadGrid(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        MSFlexGrid grid;
        fill(grid, rows);
        benchmark::DoNotOptimize(readBack(grid, rows));
        // The last row's name and date are checked, because a shortened or shifted fill would
        // change them first.
        if (grid.textMatrix(rows, 1) != field(rows, 1) || grid.textMatrix(rows, 13) != Fixed[13])
            state.SkipWithError("texts read back differ");
    }
    state.SetItemsProcessed(state.iterations() * rows * Columns);
    state.counters["peak_kB"] = bench::peakKb();
}

} // namespace

BENCHMARK(BM_FillGrid)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGrid)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAndReadGrid)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The offscreen platform is set every time, so that the grid is built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
