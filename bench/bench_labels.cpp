// The four label stocks printing 1,000 and 10,000 labels of a varied job to PDF, without and
// with barcodes. The goal is 3,300 labels a second on each; the peak memory should not depend
// on the number of labels, as the job file is read record by record and each page is written
// out as it ends; a barcode should cost at most a third of a label's time.
//
// Beside them, the A4 four job timed against its floor in the same run: the job's drawing
// calls, recorded once, replayed straight onto a PDF writer's painter with no layout work
// (no job file, no fitting, no barcode encoding). The goal is at most 1.15 times the floor.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>

#include "bench/varied_job.h"
#include "core/common/colour_number.h"
#include "core/common/maker.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/print_a4_four.h"
#include "core/printing/print_a4_single.h"
#include "core/printing/print_thermal_4x5.h"
#include "core/printing/print_thermal_4x6.h"
#include "core/printing/recording_surface.h"
#include "core/settings/company_details.h"

#include "alternate_runs.h"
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

// One painter call of a recorded job, in the form the painter takes it.
struct FloorOp {
    enum class Kind { Line, Box, FilledBox, Rectangles, Glyphs };
    Kind kind;
    QColor colour;
    double penWidth = 0;
    QRectF box;  // Line: from top-left to bottom-right as drawn
    QPointF at;  // Glyphs: the baseline
    QList<QRectF> rectangles;
    QList<QGlyphRun> glyphs; // shared with every op that draws the same text
};

struct FloorJob {
    QPageLayout layout;
    int resolution = 0;
    QList<QList<FloorOp>> pages;
};

// The recorded document turned into painter calls, every text laid out beforehand.
FloorJob floorJob(const RecordedDocument& document, const SurfaceDevice& device)
{
    constexpr double TwipsPerInch = 1440;
    FloorJob job;
    job.resolution = device.resolution;
    job.layout = QPageLayout(
        document.paperSize == PrintSurface::PaperA4 ? QPageSize(QPageSize::A4) : device.paper,
        document.orientation == PrintSurface::Landscape ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait,
        device.margins, QPageLayout::Point);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter layoutDevice(&sink);
    layoutDevice.setResolution(device.resolution);
    QHash<QString, QFont> fonts;
    // Each text laid out once for the PDF device, as the surface lays it out.
    QHash<QString, QList<QGlyphRun>> glyphs;
    for (const RecordedPage& page : document.pages) {
        QList<FloorOp> ops;
        for (const RecordedCall& c : page) {
            FloorOp op;
            op.colour = colourFromNumber(c.colour);
            op.penWidth = c.drawWidth * TwipsPerInch / device.resolution;
            const QList<double>& p = c.coords;
            if (c.op == QLatin1String("Print")) {
                const QString fontKey =
                    QStringLiteral("%1|%2|%3").arg(c.fontName).arg(c.fontSize).arg(c.fontBold);
                auto font = fonts.find(fontKey);
                if (font == fonts.end()) {
                    QFont f(c.fontName);
                    f.setPixelSize(qMax(1, qRound(c.fontSize * 20)));
                    f.setBold(c.fontBold);
                    f.setHintingPreference(QFont::PreferNoHinting);
                    font = fonts.insert(fontKey, f);
                }
                const QString key = fontKey + QLatin1Char('|') + c.text;
                auto runs = glyphs.find(key);
                if (runs == glyphs.end()) {
                    QTextLayout layout(c.text, *font, &layoutDevice);
                    layout.beginLayout();
                    const QTextLine line = layout.createLine();
                    layout.endLayout();
                    QList<QGlyphRun> laid = layout.glyphRuns();
                    for (QGlyphRun& run : laid) {
                        QList<QPointF> positions = run.positions();
                        for (QPointF& at : positions)
                            at.ry() -= line.ascent();
                        run.setPositions(positions);
                    }
                    runs = glyphs.insert(key, laid);
                }
                op.kind = FloorOp::Kind::Glyphs;
                op.at = QPointF(p[0], p[1] + QFontMetricsF(*font).ascent());
                op.glyphs = *runs;
            } else if (c.op == QLatin1String("Rectangles")) {
                op.kind = FloorOp::Kind::Rectangles;
                for (qsizetype i = 0; i + 3 < p.size(); i += 4)
                    op.rectangles << QRectF(QPointF(p[i], p[i + 1]), QPointF(p[i + 2], p[i + 3]));
            } else {
                op.kind = c.op == QLatin1String("Line") ? FloorOp::Kind::Line
                          : c.op == QLatin1String("Box") ? FloorOp::Kind::Box
                                                         : FloorOp::Kind::FilledBox;
                op.box = QRectF(QPointF(p[0], p[1]), QPointF(p[2], p[3]));
            }
            ops << op;
        }
        job.pages << ops;
    }
    return job;
}

// The floor: every page's calls replayed onto a PDF writer, each with the pen and brush it
// needs.
bool replay(const FloorJob& job, const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(job.resolution);
        writer.setCreator(applicationTitle());
        writer.setTitle(applicationTitle());
        writer.setPageLayout(job.layout);
        QPainter painter(&writer);
        const double scale = job.resolution / 1440.0;
        painter.setTransform(QTransform::fromScale(scale, scale));
        painter.setBackgroundMode(Qt::TransparentMode);
        for (qsizetype page = 0; page < job.pages.size(); ++page) {
            if (page > 0)
                writer.newPage();
            for (const FloorOp& op : job.pages[page]) {
                switch (op.kind) {
                case FloorOp::Kind::Glyphs:
                    painter.setPen(op.colour);
                    for (const QGlyphRun& run : op.glyphs)
                        painter.drawGlyphRun(op.at, run);
                    break;
                case FloorOp::Kind::Rectangles:
                    for (const QRectF& r : op.rectangles)
                        painter.fillRect(r, op.colour);
                    break;
                default: {
                    QPen pen(op.colour, op.penWidth);
                    pen.setCapStyle(Qt::RoundCap);
                    pen.setJoinStyle(Qt::MiterJoin);
                    painter.setPen(pen);
                    if (op.kind == FloorOp::Kind::Line) {
                        painter.drawLine(op.box.topLeft(), op.box.bottomRight());
                    } else {
                        painter.setBrush(op.kind == FloorOp::Kind::Box ? QBrush(Qt::NoBrush)
                                                                       : QBrush(op.colour));
                        painter.drawRect(op.box.normalized());
                    }
                    break;
                }
                }
            }
        }
    }
    return file.error() == QFileDevice::NoError;
}

// 10,000 A4 four labels to PDF beside the floor, run for run.
void BM_A4FourBesideFloor(benchmark::State& state)
{
    const int labels = int(state.range(0));
    const bool barcode = state.range(1) != 0;
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    if (!variedjob::write(job, labels)) {
        state.SkipWithError("cannot write the job file");
        return;
    }
    const SurfaceDevice device;
    FloorJob floor;
    {
        RecordingSurface recorder(device);
        PrintA4FourFrom(recorder, job, Sender, 1, barcode);
        if (recorder.printed().size() != 1) {
            state.SkipWithError("the job printed no document");
            return;
        }
        floor = floorJob(recorder.printed().first(), device);
    }
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    bench::alternate(
        state,
        [&] { return bench::timeWhole([&] { return replay(floor, floorPdf); }); },
        [&] {
            return bench::timeWhole([&] {
                PdfSurface surface(pdf, device);
                return !PrintA4FourFrom(surface, job, Sender, 1, barcode);
            });
        });
    state.counters["floor_pdf_kB"] = double(QFileInfo(floorPdf).size()) / 1024;
    state.counters["pdf_kB"] = double(QFileInfo(pdf).size()) / 1024;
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

BENCHMARK(BM_A4FourBesideFloor)
    ->Args({10000, 1})
    ->ArgNames({"labels", "barcode"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::FewestPairs);

int main(int argc, char** argv)
{
    bench::RatioReporter reporter(
        {{"BM_A4FourBesideFloor", {"recorded calls replayed", "A4 four labels to PDF"}}});
    return bench::runPrintBenchmarks(argc, argv, &reporter);
}
