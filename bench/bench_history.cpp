// The history screen on a history of a million consignments: opening it (its three pick
// lists), and searching it for a name, a post code and a date, with the grid filled.
//
// The screen as the user meets it, each beside the tool that does the same work on the same
// file, timed in turn in the same run: opened from its menu entry to its first paint (cut and
// sort -u), a search answering most of the file to the grid painted (grep -F -c), and a search
// answering every record of a 1 GB history (grep -c ''). That history is built once in a
// temporary folder and removed after the run; the benchmark is skipped when the disk has too
// little room for it.
//
// --history_dir=DIR keeps the generated history.txt in DIR (made there when missing), so that
// scripts/bench.sh can run grep and cut on the same file; otherwise it lives in a temporary
// folder for the run.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include "bench/alternate_runs.h"
#include "bench/varied_job.h"
#include "core/common/flex_grid_model.h"
#include "core/dispatch/record_line.h"
#include "core/history/file_history.h"
#include "core/history/history_columns.h"
#include "core/history/history_index.h"
#include "core/history/history_search.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/print_a4_four.h"
#include "core/settings/company_details.h"
#include "screens/common/msflexgrid.h"
#include "screens/common/screens.h"
#include "screens/history/form3.h"
#include "screens/shell/application.h"
#include "screens/shell/mdi_form1.h"

#include "bench_support.h"
#include "paint_watch.h"
#include "history_generator.h"
#include "startup_desk.h"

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

void click(QWidget* form, const char* button)
{
    form->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

void startMeasuring(benchmark::State& state)
{
    state.counters["start_kB"] = bench::statusKb("VmRSS");
    bench::resetPeak();
}


// The program on a data folder, as it starts.
struct Desk {
    bench::StartupDesk seams;
    std::unique_ptr<Application> app;

    explicit Desk(const QString& folder) : seams(folder)
    {
        app = Application::start(seams.seams);
        QApplication::processEvents();
    }

    // The history screen from its menu entry, until its first paint.
    Form3* openHistory()
    {
        bench::PaintWatch painted(QStringLiteral("Form3"));
        app->mainWindow()->findChild<QAction*>(QStringLiteral("dispHist"))->trigger();
        if (!painted.wait())
            return nullptr;
        return app->screens().ifOpen<Form3>();
    }

    static void close(Form3* form)
    {
        Screens::frameOf(form)->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Items typed in and Search pressed, until the grid is painted with what it found.
    static int searchItems(Form3* form, const QString& items)
    {
        form->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(items);
        bench::PaintWatch painted(QStringLiteral("MSFlexGrid1"));
        form->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        painted.wait();
        return std::max(0, form->findChild<MSFlexGrid*>(QStringLiteral("MSFlexGrid1"))->rows() - 2);
    }
};

// Before a timed search: the last answer cleared away and the tool timed once; the memory
// the process holds then.
double clearAndRunFloor(Form3* form, bench::BesideFloor& floor)
{
    click(form, "ClearButton");
    QApplication::processEvents();
    floor.runFloor();
    return bench::statusKb("VmRSS");
}

QString quoted(const QString& path)
{
    return u'\'' + path + u'\'';
}

bool makeGigabyte(const QString& path);

// The 1 GB history made in dir, when the disk has the room for it and what follows; empty, the
// benchmark skipped and told why, otherwise.
QString gigabyteHistory(benchmark::State& state, const QTemporaryDir& dir, qint64 room)
{
    if (!dir.isValid() || QStorageInfo(dir.path()).bytesAvailable() < room) {
        state.SkipWithError("too little room on the disk for a 1 GB history: skipped");
        return {};
    }
    const QString path = dir.filePath(QStringLiteral("history.txt"));
    if (!makeGigabyte(path)) {
        state.SkipWithError("cannot write the 1 GB history");
        return {};
    }
    return path;
}

// Opens the history screen once, so that its index is saved beside the history.
bool indexHistory(Desk& desk, const QString& path)
{
    Form3* form = desk.openHistory();
    if (!form)
        return false;
    Desk::close(form);
    historyindex::waitForSaves();
    return QFile::exists(historyindex::indexPath(path));
}

// The screen as the user opens it: the menu entry to the first paint with its three pick
// lists filled, beside cut | sort -u of one of those fields. state.range(0): 1 with the index
// beside the history, 0 with none (the whole file read, as each opening did before there was
// one), 2 with the index and 1,000 consignments added by a label job before each opening.
void BM_OpenHistoryScreen(benchmark::State& state)
{
    const int kind = int(state.range(0));
    // The jobs' consignments go to a copy, so that the history kept for other runs stays as
    // it was made.
    QTemporaryDir copy;
    const QString path =
        kind == 2 ? copy.filePath(QStringLiteral("history.txt")) : historyPath;
    if (kind == 2 && !QFile::copy(historyPath, path)) {
        state.SkipWithError("cannot copy the history");
        return;
    }
    Desk desk(QFileInfo(path).absolutePath());
    bench::BesideFloor floor(QStringLiteral("cut -d, -f2 %1 | sort -u").arg(quoted(path)));
    if (kind != 0 && !indexHistory(desk, path)) {
        state.SkipWithError("the index was not saved");
        return;
    }
    // A label job's thousand consignments: the first of the history again.
    std::vector<DispatchRecord> job;
    if (kind == 2) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        RecordLineReader reader(file);
        while (job.size() < 1000 && !reader.atEnd())
            job.push_back(reader.readRecord());
    }
    startMeasuring(state);
    int listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == 0) {
            historyindex::waitForSaves();
            QFile::remove(historyindex::indexPath(historyPath));
        }
        if (kind == 2)
            FileHistory(path).append(job);
        floor.runFloor();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        Form3* form = desk.openHistory();
        floor.addOurs(clock.nsecsElapsed() / 1e6);
        if (!form) {
            state.SkipWithError("the history screen did not open");
            return;
        }
        state.PauseTiming();
        listed = 0;
        for (const char* name : {"Combo1", "Combo2", "Combo4"})
            listed += form->findChild<QComboBox*>(QString::fromLatin1(name))->count();
        Desk::close(form);
        state.ResumeTiming();
    }
    floor.report(state);
    state.counters["listed"] = listed;
    state.counters["peak_kB"] = bench::peakKb();
    historyindex::waitForSaves();
}


// The index made from nothing, on one core, beside grep -c '' on the same core; and the memory
// the making adds at its peak.
void BM_RebuildIndex(benchmark::State& state)
{
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    double growth = 0;
    // grep's count goes to a file: writing to /dev/null, grep stops at the first line.
    QTemporaryFile counted;
    counted.open();
    bench::alternate(
        state,
        [&] {
            return bench::timeWhole([&] {
                return bench::runProcess(QStringLiteral("sh"),
                                         {QStringLiteral("-c"),
                                          QStringLiteral("taskset -c 0 grep -c '' %1 > %2")
                                              .arg(quoted(historyPath), quoted(counted.fileName()))});
            });
        },
        [&] {
            const double before = bench::statusKb("VmRSS");
            bench::resetPeak();
            const double ms = bench::timeWhole([&] {
                bench::OnFirstCore pinned;
                return !historyindex::build(historyPath, locale).isEmpty();
            });
            growth = std::max(growth, bench::peakKb() - before);
            return ms;
        });
    state.counters["growth_MB"] = growth / 1024;
}

// A label job of 100 consignments printed to PDF on the A4 four stock and added to a history of
// a million, with its index kept (the job's lines added to it), beside the same job on a copy
// of the history that has no index.
void BM_LabelJobWithIndex(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString indexed = dir.filePath(QStringLiteral("indexed/history.txt"));
    const QString bare = dir.filePath(QStringLiteral("bare/history.txt"));
    QDir(dir.path()).mkpath(QStringLiteral("indexed"));
    QDir(dir.path()).mkpath(QStringLiteral("bare"));
    if (!QFile::copy(historyPath, indexed) || !QFile::copy(historyPath, bare)) {
        state.SkipWithError("cannot copy the history");
        return;
    }
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    historyindex::open(indexed, locale, false);
    historyindex::waitForSaves();
    const QString jobPath = dir.filePath(QStringLiteral("printlabels.txt"));
    variedjob::write(jobPath, 100);
    std::vector<DispatchRecord> records;
    {
        QFile file(jobPath);
        file.open(QIODevice::ReadOnly);
        RecordLineReader reader(file);
        while (!reader.atEnd())
            records.push_back(reader.readRecord());
    }
    const CompanyDetails sender{"Tavrolet Bench Ltd", "1 High Street", "Morpeth",
                                "Northumberland", "NE61 1AA"};
    auto job = [&](const QString& history) {
        return bench::timeWhole([&] {
            PdfSurface surface(dir.filePath(QStringLiteral("labels.pdf")));
            PrintA4Four(surface, jobPath, sender);
            FileHistory(history).append(records);
            return true;
        });
    };
    bench::alternate(
        state, [&] { return job(bare); }, [&] { return job(indexed); });
    state.counters["index_tails_kB"] =
        (QFileInfo(historyindex::indexPath(indexed)).size()) / 1024.0;
}

// The history screen opened on 5,000,000 consignments (1 GB) with its index beside it: the menu
// entry to the first paint with the lists filled, and the memory the screen adds.
void BM_OpenHistoryScreenLarge(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = gigabyteHistory(state, dir, 2'000'000'000);
    if (path.isEmpty())
        return;
    Desk desk(dir.path());
    {
        Form3* form = desk.openHistory();
        if (!form) {
            state.SkipWithError("the history screen did not open");
            return;
        }
        Desk::close(form);
        historyindex::waitForSaves();
    }
    double added = 0, addedPeak = 0;
    int listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = bench::statusKb("VmRSS");
        bench::resetPeak();
        state.ResumeTiming();
        Form3* form = desk.openHistory();
        state.PauseTiming();
        if (!form) {
            state.SkipWithError("the history screen did not open");
            return;
        }
        added = bench::statusKb("VmRSS") - before;
        addedPeak = bench::peakKb() - before;
        listed = 0;
        for (const char* name : {"Combo1", "Combo2", "Combo4"})
            listed += form->findChild<QComboBox*>(QString::fromLatin1(name))->count();
        Desk::close(form);
        state.ResumeTiming();
    }
    state.counters["added_MB"] = added / 1024;
    state.counters["added_peak_MB"] = addedPeak / 1024;
    state.counters["listed"] = listed;
    state.counters["file_MB"] = QFileInfo(path).size() / 1e6;
}

// Items "1" typed in and Search pressed on the open screen, to the grid painted, beside
// grep -F -c of the quoted text; the memory the answer adds is read once it is shown.
void BM_SearchItemsScreen(benchmark::State& state)
{
    Desk desk(QFileInfo(historyPath).absolutePath());
    Form3* form = desk.openHistory();
    if (!form) {
        state.SkipWithError("the history screen did not open");
        return;
    }
    bench::BesideFloor floor(QStringLiteral("grep -F -c '\"1\"' %1").arg(quoted(historyPath)));
    startMeasuring(state);
    int found = 0;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = clearAndRunFloor(form, floor);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        found = Desk::searchItems(form, QStringLiteral("1"));
        floor.addOurs(clock.nsecsElapsed() / 1e6);
        // The first answer takes fresh memory; later ones reuse what the one before gave back.
        added = std::max(added, bench::statusKb("VmRSS") - before);
    }
    floor.report(state);
    state.counters["found"] = found;
    state.counters["added_kB"] = added;
    state.counters["peak_kB"] = bench::peakKb();
    Desk::close(form);
}

// A history of about a gigabyte in which every record has Items "1": a million records of the
// benchmark's history, written again and again with that field and a consignment number of
// its own, until it is that long.
bool makeGigabyte(const QString& path)
{
    constexpr qint64 Bytes = 1'000'000'000;
    QFile in(historyPath), out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray source = in.readAll();
    qint64 n = 0;
    while (out.size() < Bytes) {
        QByteArray block;
        block.reserve(source.size() + source.size() / 4);
        for (qsizetype at = 0; at < source.size();) {
            qsizetype end = source.indexOf('\n', at);
            end = end < 0 ? source.size() : end + 1;
            QList<QByteArray> fields = source.mid(at, end - at).trimmed().split(',');
            at = end;
            if (fields.size() != DispatchRecord::FieldCount)
                continue;
            fields[8] = "\"1\"";
            fields[11] = "\"G" + QByteArray::number(++n) + '"';
            block += fields.join(',') + "\r\n";
        }
        if (out.write(block) != block.size())
            return false;
    }
    return true;
}

// Every record of a 1 GB history found: Search pressed to the grid painted, the screen
// answering meanwhile (the longest time between two turns of its event loop), and the memory
// the answer adds for each row, beside grep -c ''.
void BM_SearchGigabyteScreen(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = gigabyteHistory(state, dir, 1'300'000'000);
    if (path.isEmpty())
        return;
    Desk desk(dir.path());
    Form3* form = desk.openHistory();
    if (!form) {
        state.SkipWithError("the history screen did not open");
        return;
    }
    bench::BesideFloor floor(QStringLiteral("grep -c '' %1").arg(quoted(path)));
    // Turns of the event loop while the search runs: a timer that would fire every 20 ms.
    QElapsedTimer sinceTurn;
    double longestStall = 0;
    QTimer turns;
    turns.setInterval(20);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
    });
    int found = 0;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = clearAndRunFloor(form, floor);
        bench::resetPeak();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        sinceTurn.start();
        turns.start();
        found = Desk::searchItems(form, QStringLiteral("1"));
        turns.stop();
        floor.addOurs(clock.nsecsElapsed() / 1e6);
        added = bench::peakKb() - before;
    }
    floor.report(state);
    state.counters["found"] = found;
    state.counters["bytes_per_row"] = found > 0 ? added * 1024 / found : 0;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["file_MB"] = QFileInfo(path).size() / 1e6;
    Desk::close(form);
}

// A search and the grid filled with what it found, as the Search button does.
void search(benchmark::State& state, const historysearch::Query& query)
{
    startMeasuring(state);
    qsizetype found = 0;
    for (auto _ : state) {
        FlexGridModel grid;
        grid.setColumns(historycolumns::Count);
        auto matches = std::make_shared<const historysearch::Matches>(
            historysearch::search(historyPath, query));
        found = matches->size();
        historycolumns::fill(grid, std::move(matches));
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

BENCHMARK(BM_OpenHistoryScreen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->ArgName("index")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2);
BENCHMARK(BM_RebuildIndex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);
BENCHMARK(BM_LabelJobWithIndex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);
BENCHMARK(BM_OpenHistoryScreenLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchItemsScreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchGigabyteScreen)->Unit(benchmark::kMillisecond)->Iterations(2);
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
    bench::RatioReporter reporter(
        {{"BM_RebuildIndex", {"grep -c '' on one core", "the index made on one core"}},
         {"BM_LabelJobWithIndex", {"the job without an index", "the job keeping the index"}}});
    return bench::runBenchmarks(argc, argv, &reporter);
}
