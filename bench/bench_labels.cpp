// The four label stocks printing 1,000 and 10,000 labels of a varied job to PDF, without and
// with barcodes. The goal is 3,300 labels a second on each; the peak memory should not depend
// on the number of labels, as the job file is read record by record and each page is written
// out as it ends; a barcode should cost at most a third of a label's time.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "bench/varied_job.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/print_a4_four.h"
#include "core/printing/print_a4_single.h"
#include "core/printing/print_thermal_4x5.h"
#include "core/printing/print_thermal_4x6.h"
#include "core/settings/company_details.h"

#include "bench_support.h"

namespace
{

using Layout = std::optional<LabelJobStop> (*)(PrintSurface&, const QString&, const CompanyDetails&,
                                               bool barcode);

const CompanyDetails Sender{"Tavrolet Bench Ltd", "1 High Street", "Morpeth", "Northumberland",
                            "NE61 1AA"};

// inchesLong: the thermal stock's paper; 0 for the A4 layouts, which set their paper themselves.
void printJob(benchmark::State& state, Layout layout, double inchesLong)
{
    const int labels = int(state.range(0));
    const bool barcode = state.range(1) != 0;
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    if (!variedjob::write(job, labels)) {
        state.SkipWithError("cannot write the job file");
        return;
    }
    SurfaceDevice device;
    if (inchesLong > 0)
        device.paper = QPageSize(QSizeF(4, inchesLong), QPageSize::Inch);
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));

    // A few labels first, so that fonts and the PDF writer are loaded before the peak is
    // taken: what is left is what the job itself needs.
    {
        const QString few = dir.filePath(QStringLiteral("few.txt"));
        variedjob::write(few, 8);
        PdfSurface surface(dir.filePath(QStringLiteral("few.pdf")), device);
        layout(surface, few, Sender, barcode);
    }
    bench::resetPeak();
    const double rssBefore = bench::statusKb("VmRSS");

    for (auto _ : state) {
        PdfSurface surface(pdf, device);
        layout(surface, job, Sender, barcode);
    }
    if (QFileInfo(pdf).size() == 0)
        state.SkipWithError("no PDF written");

    state.counters["labels_per_s"] =
        benchmark::Counter(double(state.iterations()) * labels, benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = bench::peakKb() / 1024;
    state.counters["growth_MB"] = (bench::peakKb() - rssBefore) / 1024;
    state.counters["pdf_kB_per_label"] = double(QFileInfo(pdf).size()) / 1024 / labels;
}

void BM_A4Four(benchmark::State& state)
{
    printJob(
        state,
        [](PrintSurface& s, const QString& job, const CompanyDetails& sender, bool barcode) {
            return PrintA4FourFrom(s, job, sender, 1, barcode);
        },
        0);
}

void BM_A4Single(benchmark::State& state)
{
    printJob(
        state,
        [](PrintSurface& s, const QString& job, const CompanyDetails& sender, bool barcode) {
            return (barcode ? PrintA4SingleWithBarcodes : PrintA4Single)(s, job, sender);
        },
        0);
}

void BM_Thermal4x5(benchmark::State& state)
{
    printJob(
        state,
        [](PrintSurface& s, const QString& job, const CompanyDetails& sender, bool barcode) {
            return (barcode ? PrintThermal4x5WithBarcodes : PrintThermal4x5)(s, job, sender);
        },
        5);
}

void BM_Thermal4x6(benchmark::State& state)
{
    printJob(
        state,
        [](PrintSurface& s, const QString& job, const CompanyDetails& sender, bool barcode) {
            return (barcode ? PrintThermal4x6WithBarcodes : PrintThermal4x6)(s, job, sender);
        },
        6);
}

} // namespace

BENCHMARK(BM_A4Four)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"labels", "barcode"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4Single)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"labels", "barcode"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thermal4x5)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"labels", "barcode"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thermal4x6)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"labels", "barcode"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runPrintBenchmarks(argc, argv);
}
