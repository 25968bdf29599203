// The two thermal label layouts printing a large job to PDF: speed, and memory that stays
// flat however many labels the job holds.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "dispatch/record_line.h"
#include "printing/pdf_surface.h"
#include "printing/print_thermal_4x5.h"
#include "printing/print_thermal_4x6.h"
#include "settings/company_details.h"

#include "bench_support.h"

namespace
{

using Layout = void (*)(PrintSurface&, const QString&, const CompanyDetails&);

// Each consignment record is written this many times, so label i belongs to consignment i / 4; a
// 10-label job holds consignments 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, and the last one is cut short.
constexpr int Packages = 4; // per consignment

const CompanyDetails Sender{"Acme Parcels Ltd", "Unit 4", "Mill Lane", "Leeds", "LS2 7HY"};

// Even i fills the optional fields and odd i leaves them empty; the numeric field 255 << (8 * (i %
// 3)) cycles through 255, 65280 and 16711680 as i goes 0, 1, 2.
DispatchRecord consignment(int i)
{
    // Every other consignment leaves its optional fields empty.
    const bool full = i % 2 == 0;
    auto opt = [full](const QString& s) { return full ? s : QString(); };
    return DispatchRecord::fromFields(
        {QString::number(i), QStringLiteral("Customer %1 Ltd").arg(i), "12 Station Road",
         "Industrial Estate", "Leeds", "West Yorkshire", "LS1 4AB", "Goods In 0113 496 0000",
         QString::number(Packages), opt("12.5"), "Box", opt(QStringLiteral("C%1").arg(i)),
         "Next Day", "14/12/2026", QString::number(255 << (8 * (i % 3))), opt("10.00"),
         opt(QStringLiteral("INV%1").arg(i))});
}

// Returns false only when the file cannot be opened; the file closes when it goes out of scope.
bool writeJob(const QString& path, int labels)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < labels; ++i)
        recordline::write(file, consignment(i / Packages));
    return true;
}

void printJob(benchmark::State& state, Layout layout, double inchesLong)
{
    const int labels = int(state.range(0));
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    if (!writeJob(job, labels)) {
        state.SkipWithError("cannot write the job file");
        return;
    }
    SurfaceDevice stock;
    // The stock is always 4 inches wide; inchesLong sets only its length.
    stock.paper = QPageSize(QSizeF(4, inchesLong), QPageSize::Inch);
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));

    // One label first, so fonts and the PDF writer are loaded before the peak is taken.
    {
        // The warm-up writes into its own temporary directory, which is removed at the end of this
        // block.
        QTemporaryDir warm;
        const QString one = warm.filePath(QStringLiteral("one.txt"));
        writeJob(one, 1);
        PdfSurface surface(warm.filePath(QStringLiteral("one.pdf")), stock);
        layout(surface, one, Sender);
    }
    // The peak is reset after the warm-up, so VmHWM_MB covers the timed runs; growth_MB also
    // subtracts the RSS already held at this point.
    bench::resetPeak();
    const double rssBefore = bench::statusKb("VmRSS");

    // Each iteration builds a new surface on the same path, so the PDF left behind comes from the
    // last run.
    for (auto _ : state) {
        PdfSurface surface(pdf, stock);
        layout(surface, job, Sender);
    }
    if (QFile(pdf).size() == 0)
        state.SkipWithError("no PDF written");

    state.counters["labels_per_s"] =
        benchmark::Counter(double(state.iterations()) * labels, benchmark::Counter::kIsRate);
    state.counters["VmHWM_MB"] = bench::peakKb() / 1024;
    state.counters["growth_MB"] = (bench::peakKb() - rssBefore) / 1024;
    state.counters["pdf_kB_per_label"] = double(QFile(pdf).size()) / 1024 / labels;
}

void BM_Thermal4x5(benchmark::State& state)
{
    printJob(state, &PrintThermal4x5, 5);
}

void BM_Thermal4x6(benchmark::State& state)
{
    printJob(state, &PrintThermal4x6, 6);
}

} // namespace

// Iterations(1) times a single run per label count, so labels_per_s is labels over that run's real
// time: 10,000 labels in 2 s gives 5,000.
BENCHMARK(BM_Thermal4x5)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thermal4x6)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runPrintBenchmarks(argc, argv);
}
