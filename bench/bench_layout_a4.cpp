// The two A4 label layouts printing 1,000 and 10,000 labels to PDF. The peak memory of a
// run should not depend on the number of labels: the job file is read record by record
// and each page is written out as it ends.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "dispatch/record_line.h"
#include "printing/pdf_surface.h"
#include "printing/print_a4_four.h"
#include "printing/print_a4_single.h"

#include "bench_support.h"

namespace
{

const CompanyDetails Sender{"Tavrolet Bench Ltd", "1 High Street", "Morpeth", "Northumberland",
                            "NE61 1AA"};

// A job of the given number of labels: consignments of one to four packages, one line each.
QString writeJob(const QTemporaryDir& dir, int labels)
{
    const QString path = dir.filePath(QStringLiteral("printlabels.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the job file");
    int written = 0;
    for (int c = 1; written < labels; ++c) {
        const int packages = qMin(1 + c % 4, labels - written);
        const QStringList fields{QString::number(c),
                                 QStringLiteral("Customer %1 Ltd").arg(c),
                                 "12 Station Road",
                                 "Industrial Estate",
                                 "Leeds",
                                 "West Yorkshire",
                                 "LS1 4AB",
                                 "Goods In 0113 496 0000",
                                 QString::number(packages),
                                 "12.5",
                                 "Box",
                                 QStringLiteral("C%1").arg(c),
                                 "Next Day",
                                 "14/12/2026",
                                 QString::number((c * 2654435761u) & 0xFFFFFF),
                                 c % 3 ? QString() : QStringLiteral("10.00"),
                                 QStringLiteral("INV%1").arg(c)};
        for (int p = 0; p < packages; ++p)
            recordline::write(file, fields);
        written += packages;
    }
    return path;
}

template <void (*Layout)(PrintSurface&, const QString&, const CompanyDetails&)>
void BM_Layout(benchmark::State& state)
{
    const int labels = int(state.range(0));
    QTemporaryDir dir;
    const QString job = writeJob(dir, labels);
    const QString pdfPath = dir.filePath(QStringLiteral("labels.pdf"));
    bench::resetPeak();
    for (auto _ : state) {
        PdfSurface pdf(pdfPath);
        Layout(pdf, job, Sender);
    }
    state.counters["labels/s"] =
        benchmark::Counter(double(labels) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_kB"] = bench::peakKb();
    state.counters["pdf_kB"] = double(QFileInfo(pdfPath).size()) / 1024;
}

} // namespace

BENCHMARK(BM_Layout<PrintA4Four>)
    ->Name("PrintA4Four")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Layout<PrintA4Single>)
    ->Name("PrintA4Single")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runPrintBenchmarks(argc, argv);
}
