// The history screen on a history of a million consignments: opening it (its three pick
// lists), and searching it for a name, a post code and a date, with the grid filled.
//
// --history_dir=DIR keeps the generated history.txt in DIR (made there when missing), so that
// scripts/bench.sh can run grep and cut on the same file; otherwise it lives in a temporary
// folder for the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/dispatch/record_line.h"
#include "screens/history/form3.h"
#include "core/history/history_columns.h"
#include "core/history/history_search.h"
#include "core/common/flex_grid_model.h"
#include "screens/common/screens.h"

#include "bench_support.h"
#include "history_generator.h"

namespace
{

using benchhistory::Consignments;

QString historyPath;
// What the searches look for: the fields of the consignment in the middle of the file.
historysearch::Query wantedName, wantedPostCode, wantedDate;

bool generate(const QString& path)
{
    QStringList middle;
    if (!benchhistory::generate(path, &middle))
        return false;
    wantedName.deliverTo = middle[1];
    wantedPostCode.postCode = middle[6];
    wantedDate.date = middle[13];
    return true;
}

// The wanted fields again, from a history kept from an earlier run.
bool findWanted(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    RecordLineReader reader(file);
    for (int i = 0; i < Consignments / 2 && !reader.atEnd(); ++i)
        reader.readRecord();
    if (reader.atEnd())
        return false;
    const DispatchRecord r = reader.readRecord();
    wantedName.deliverTo = r.DeliverTo;
    wantedPostCode.postCode = r.PostCode;
    wantedDate.date = r.Date;
    return true;
}

void startMeasuring(benchmark::State& state)
{
    state.counters["start_kB"] = bench::statusKb("VmRSS");
    bench::resetPeak();
}

// The screen as it opens: the grid, and the three pick lists read from the history into
// their combo boxes.
void BM_OpenHistoryScreen(benchmark::State& state)
{
    Seams seams;
    seams.dataFolder = QFileInfo(historyPath).absolutePath();
    Screens screens(seams);
    startMeasuring(state);
    int listed = 0;
    for (auto _ : state) {
        Form3 form(screens);
        listed = 0;
        for (const char* name : {"Combo1", "Combo2", "Combo4"})
            listed += form.findChild<QComboBox*>(QString::fromLatin1(name))->count();
    }
    state.counters["listed"] = listed;
    state.counters["peak_kB"] = bench::peakKb();
}

// A search and the grid filled with what it found, as the Search button does.
void search(benchmark::State& state, const historysearch::Query& query)
{
    startMeasuring(state);
    qsizetype found = 0;
    for (auto _ : state) {
        FlexGridModel grid;
        grid.setColumns(historycolumns::Count);
        const auto matches = historysearch::search(historyPath, query);
        historycolumns::fill(grid, matches);
        found = matches.size();
    }
    if (found == 0)
        state.SkipWithError("the search found nothing");
    state.counters["found"] = double(found);
    state.counters["peak_kB"] = bench::peakKb();
    state.SetBytesProcessed(state.iterations() * QFileInfo(historyPath).size());
}

void BM_SearchName(benchmark::State& state)
{
    search(state, wantedName);
}

void BM_SearchPostCode(benchmark::State& state)
{
    search(state, wantedPostCode);
}

void BM_SearchDate(benchmark::State& state)
{
    search(state, wantedDate);
}

} // namespace

BENCHMARK(BM_OpenHistoryScreen)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SearchName)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SearchPostCode)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SearchDate)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    const QString kept = benchhistory::takeHistoryDir(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    historyPath = QDir(kept.isEmpty() ? dir.path() : kept).filePath(QStringLiteral("history.txt"));
    const bool ready = QFile::exists(historyPath) ? findWanted(historyPath) : generate(historyPath);
    if (!ready) {
        qCritical("cannot make the history %s", qPrintable(historyPath));
        return 1;
    }
    printf("history %s: %lld bytes; wanted name \"%s\", post code \"%s\", date \"%s\"\n",
           qPrintable(historyPath), QFileInfo(historyPath).size(),
           wantedName.deliverTo.toLocal8Bit().constData(),
           wantedPostCode.postCode.toLocal8Bit().constData(),
           wantedDate.date.toLocal8Bit().constData());
    fflush(stdout);
    return bench::runBenchmarks(argc, argv);
}
