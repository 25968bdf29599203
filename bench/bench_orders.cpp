// A day's orders imported: 10,000 orders of a shop export read, checked with the entry
// screen's rules and put in the preview's model, beside Python's csv module reading the same
// file (python3 -c), timed in turn in the same run. Python times its own reading: on a busy
// machine the interpreter's start alone takes longer than either.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "bench/bench_support.h"
#include "core/dispatch/order_check.h"
#include "core/dispatch/order_file.h"
#include "core/dispatch/order_import_model.h"

namespace
{

constexpr int Orders = 10000;

// A shop export as shops write it: UTF-8 with a byte order mark, semicolons, every field
// quoted, some addresses over two lines.
QByteArray shopExport()
{
    QByteArray csv = "\xEF\xBB\xBF\"Order Number\";\"Ship To Name\";\"Address 1\";\"Address 2\";"
                     "\"City\";\"State\";\"Zip\";\"Contact\";\"Phone\";\"Quantity\";\"Weight\";"
                     "\"Package\";\"Tracking Number\";\"Service\";\"COD\";\"Gift Message\"\r\n";
    const char* const towns[] = {"Leeds", "York", "Hull", "Bath", "Crewe", "Derby", "Ely"};
    for (int i = 0; i < Orders; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "\"#" + QByteArray::number(100000 + i) + "\";\"Customer " + n + " Ltd\";\"" + n +
               " High Street\";\"" + (i % 5 == 0 ? "Unit 4\r\nBack Lane" : "") + "\";\"" +
               towns[i % 7] + "\";\"West Yorkshire\";\"LS" + QByteArray::number(i % 30) +
               " 1AA\";\"Ann\";\"0113 496 " + n + "\";\"" + QByteArray::number(1 + i % 4) +
               "\";\"" + QByteArray::number(0.5 + i % 20) + "\";\"Box\";\"TAV" +
               QByteArray::number(5000000 + i) + "\";\"Next Day\";\"" +
               (i % 3 == 0 ? "10.00" : "") + "\";\"\"\r\n";
    }
    return csv;
}

QString dataFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("orders.csv"));
}

// Python's csv module reading the file whole into rows, in milliseconds as Python times it;
// a negative figure when it did not run.
double pythonReading()
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys,time\n"
                                 "t=time.perf_counter()\n"
                                 "rows=list(csv.reader(open(sys.argv[1],newline='',"
                                 "encoding='utf-8-sig'),delimiter=';'))\n"
                                 "print((time.perf_counter()-t)*1000, len(rows))"),
                  dataFile()});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return -1;
    const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
    return out.size() == 2 && out[1].toInt() == Orders + 1 ? out[0].toDouble() : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ImportPreview(benchmark::State& state)
{
    ordercheck::Context context;
    context.locale = QLocale::c();
    context.today = QStringLiteral("14/12/2026");
    context.listed = {QStringLiteral("TAV4999999")};
    context.inHistory = [](const QString&) { return false; };
    std::vector<double> ours, python;
    qsizetype shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double floor = pythonReading();
        if (floor < 0) {
            state.SkipWithError("python3 could not read the file with its csv module");
            return;
        }
        python.push_back(floor);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        OrderFile file;
        if (!file.readFile(dataFile())) {
            state.SkipWithError(qPrintable(file.errorString()));
            return;
        }
        OrderImportModel model;
        model.setOrders(ordercheck::check(file, file.matched(), context));
        shown = model.rowCount();
        benchmark::DoNotOptimize(model.tickedCount());
        ours.push_back(clock.nsecsElapsed() / 1e6);
    }
    if (shown != Orders)
        state.SkipWithError("not every order was read");
    state.counters["ours_ms"] = median(ours);
    state.counters["python_csv_ms"] = median(python);
    state.counters["ratio"] = median(ours) / std::max(median(python), 1e-9);
    state.SetItemsProcessed(state.iterations() * Orders);
}

} // namespace

BENCHMARK(BM_ImportPreview)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile out(dataFile());
    if (!out.open(QIODevice::WriteOnly) || out.write(shopExport()) < 0 || !out.flush()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(dataFile()));
        return 1;
    }
    out.close();
    return bench::runBenchmarks(argc, argv);
}
