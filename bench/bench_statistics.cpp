// The dispatch statistics of the history benchmark's million consignments: the whole file in
// one scan, and the memory it takes for the first tenth of the file and for all of it, which
// should be the same but for the customers' sums.
//
// The Statistics screen as the user meets it, on one core beside grep -c '' on the same core:
// from its menu entry to its totals and first chart painted (the last twelve months of the
// history, as the screen opens, its today the history's last day), and from Show pressed on a
// period of whole months that holds the whole history to the same. The reading alone, on that
// core, is timed beside them, to tell reading from building the screen.
//
// --history_dir=DIR keeps the generated history.txt in DIR (made there when missing), so that
// scripts/bench.sh can run grep on the same file.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include "core/common/clock.h"
#include "core/history/dispatch_statistics.h"
#include "screens/common/screens.h"
#include "screens/history/statistics.h"
#include "screens/shell/application.h"
#include "screens/shell/mdi_form1.h"

#include "alternate_runs.h"
#include "bench_support.h"
#include "paint_watch.h"
#include "history_generator.h"
#include "startup_desk.h"

namespace
{

QString historyPath;

// The first `records` lines of the history, in a file of their own beside it.
QString firstRecords(int records)
{
    if (records >= benchhistory::Consignments)
        return historyPath;
    const QString path =
        QFileInfo(historyPath).dir().filePath(QStringLiteral("history-%1.txt").arg(records));
    if (QFile::exists(path))
        return path;
    QFile in(historyPath), out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return {};
    for (int i = 0; i < records; ++i)
        out.write(in.readLine());
    return path;
}

// Every consignment of the file, in one period that holds them all, by month, beside grep
// counting the file's lines, the two timed in turn.
void BM_Statistics(benchmark::State& state)
{
    const QString path = firstRecords(int(state.range(0)));
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    bench::BesideFloor floor(QStringLiteral("grep -c '' '%1'").arg(path));
    state.counters["start_kB"] = bench::statusKb("VmRSS");
    bench::resetPeak();
    dispatchstatistics::Result result;
    for (auto _ : state) {
        state.PauseTiming();
        floor.runFloor();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        result = dispatchstatistics::gather(path, QDate(2000, 1, 1), QDate(2099, 12, 31), locale);
        benchmark::DoNotOptimize(result.periods(dispatchstatistics::Grouping::Month));
        floor.addOurs(clock.nsecsElapsed() / 1e6);
    }
    floor.report(state);
    if (result.total.consignments != state.range(0))
        state.SkipWithError("not every consignment was counted");
    state.counters["consignments"] = double(result.total.consignments);
    state.counters["customers"] = double(result.distinctCustomers);
    state.counters["days"] = double(result.days.size());
    state.counters["peak_kB"] = bench::peakKb();
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}


class FixedClock : public Clock
{
public:
    explicit FixedClock(QDate today) : m_now(today, QTime(12, 0)) {}
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

// grep -c '' of the history on the first core, its output to a file: to /dev/null grep would
// stop at the first line.
double timeGrepOnFirstCore(const QString& out)
{
    return bench::timeWhole([&out] {
        QProcess grep;
        grep.setStandardOutputFile(out);
        grep.start(QStringLiteral("taskset"),
                   {QStringLiteral("-c"), QStringLiteral("0"), QStringLiteral("grep"),
                    QStringLiteral("-c"), QString(), historyPath});
        return grep.waitForFinished(60000) && grep.exitStatus() == QProcess::NormalExit &&
               grep.exitCode() == 0;
    });
}


// The history's first and last day.
QDate firstDay, lastDay;

// The program on the history's folder, its today the history's last day.
struct Desk {
    FixedClock clock{lastDay};
    bench::StartupDesk seams;
    std::unique_ptr<Application> app;

    Desk() : seams(QFileInfo(historyPath).absolutePath())
    {
        seams.seams.clock = &clock;
        seams.seams.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
        seams.seams.moduleFolder = QStringLiteral(STATISTICS_MODULE_FOLDER);
        bench::StartupDesk::prepare(seams.seams.dataFolder);
        app = Application::start(seams.seams);
        QApplication::processEvents();
        // Only what the statistics say spoils a run.
        seams.messages.shown = 0;
    }

    // From the menu entry to the first chart painted, its totals shown before it.
    Statistics* open()
    {
        bench::PaintWatch painted(QStringLiteral("PeriodChart"));
        app->mainWindow()->findChild<QAction*>(QStringLiteral("dispStats"))->trigger();
        if (!painted.wait())
            return nullptr;
        return app->screens().ifOpen<Statistics>();
    }

    void close(Statistics* screen)
    {
        Screens::frameOf(screen)->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // A date typed over the one in the box and Enter pressed, to the first chart painted.
    static bool typeDate(Statistics* screen, const char* box, QDate date)
    {
        auto* edit = screen->findChild<QLineEdit*>(QString::fromLatin1(box));
        edit->selectAll();
        QTest::keyClicks(edit, date.toString(QStringLiteral("dd/MM/yyyy")));
        bench::PaintWatch painted(QStringLiteral("PeriodChart"));
        QTest::keyClick(edit, Qt::Key_Return);
        return painted.wait();
    }

    // Show pressed, to the first chart painted.
    static bool show(Statistics* screen)
    {
        bench::PaintWatch painted(QStringLiteral("PeriodChart"));
        QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("ShowButton")),
                          Qt::LeftButton);
        return painted.wait();
    }

    bool ok() const { return seams.messages.shown == 0; }
};

qint64 shownConsignments(Statistics* screen)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom)
        .toLongLong(screen->findChild<QLabel*>(QStringLiteral("Consignments"))->text());
}

// Reading alone, on the first core, of the period the screen reads: a counter beside it.
void timeReading(benchmark::State& state, QDate from, QDate to)
{
    std::vector<double> ms;
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    for (int i = 0; i < 5; ++i)
        ms.push_back(bench::timeWhole([&] {
            const auto result = dispatchstatistics::gather(historyPath, from, to, locale);
            return !result.cancelled && result.error.isEmpty();
        }));
    state.counters["reading_ms"] = bench::median(ms);
}

// The menu entry to the totals and the first chart painted: the last twelve months, as the
// screen opens, the whole file read.
void BM_StatisticsScreenOpen(benchmark::State& state)
{
    bench::OnFirstCore core;
    if (!core.pinned()) {
        state.SkipWithError("cannot keep the benchmark to one core");
        return;
    }
    Desk desk;
    QTemporaryFile out;
    out.open();
    qint64 shown = 0;
    bench::alternate(
        state, [&out] { return timeGrepOnFirstCore(out.fileName()); },
        [&] {
            QElapsedTimer clock;
            clock.start();
            Statistics* screen = desk.open();
            const double ms = clock.nsecsElapsed() / 1e6;
            if (!screen || !desk.ok())
                return -1.0;
            shown = shownConsignments(screen);
            desk.close(screen);
            return ms;
        });
    state.counters["consignments"] = double(shown);
    timeReading(state, QDate(lastDay.year(), lastDay.month(), 1).addMonths(-11), lastDay);
}

// On the open screen, the whole history's period typed, then Show pressed to the totals and the
// first chart painted.
void BM_StatisticsScreenWholeHistory(benchmark::State& state)
{
    bench::OnFirstCore core;
    if (!core.pinned()) {
        state.SkipWithError("cannot keep the benchmark to one core");
        return;
    }
    Desk desk;
    Statistics* screen = desk.open();
    const QDate to(lastDay.year(), lastDay.month(), lastDay.daysInMonth());
    const QDate from(firstDay.year(), firstDay.month(), 1);
    if (!screen || !Desk::typeDate(screen, "ToDate", to) ||
        !Desk::typeDate(screen, "FromDate", from)) {
        state.SkipWithError("the statistics screen did not open");
        return;
    }
    QTemporaryFile out;
    out.open();
    qint64 shown = 0;
    bench::alternate(
        state, [&out] { return timeGrepOnFirstCore(out.fileName()); },
        [&] {
            QElapsedTimer clock;
            clock.start();
            if (!Desk::show(screen))
                return -1.0;
            const double ms = clock.nsecsElapsed() / 1e6;
            shown = shownConsignments(screen);
            return desk.ok() ? ms : -1.0;
        });
    state.counters["consignments"] = double(shown);
    if (shown != benchhistory::Consignments)
        state.SkipWithError("not every consignment was counted");
    timeReading(state, from, to);
    desk.close(screen);
}

// The history's first and last date: the generator writes them in order.
bool findDays()
{
    QFile file(historyPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto dateOf = [](const QByteArray& line) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        return fields.size() == DispatchRecord::FieldCount
                   ? QDate::fromString(QString::fromLatin1(fields[13].mid(1).chopped(1)),
                                       QStringLiteral("dd/MM/yyyy"))
                   : QDate();
    };
    firstDay = dateOf(file.readLine());
    file.seek(file.size() - 4096);
    QByteArray last;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.trimmed().isEmpty())
            last = line;
    }
    lastDay = dateOf(last);
    return firstDay.isValid() && lastDay.isValid();
}

} // namespace

BENCHMARK(BM_StatisticsScreenOpen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::FewestPairs);
BENCHMARK(BM_StatisticsScreenWholeHistory)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::FewestPairs);
BENCHMARK(BM_Statistics)
    ->Arg(benchhistory::Consignments / 10)
    ->Arg(benchhistory::Consignments)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

int main(int argc, char** argv)
{
    const QString kept = benchhistory::takeHistoryDir(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    historyPath = QDir(kept.isEmpty() ? dir.path() : kept).filePath(QStringLiteral("history.txt"));
    if (!QFile::exists(historyPath) && !benchhistory::generate(historyPath)) {
        qCritical("cannot make the history %s", qPrintable(historyPath));
        return 1;
    }
    if (!findDays()) {
        qCritical("cannot read the dates of the history %s", qPrintable(historyPath));
        return 1;
    }
    printf("history %s: %lld bytes, %s to %s\n", qPrintable(historyPath),
           QFileInfo(historyPath).size(), qPrintable(firstDay.toString(Qt::ISODate)),
           qPrintable(lastDay.toString(Qt::ISODate)));
    fflush(stdout);
    bench::RatioReporter reporter(
        {{"BM_StatisticsScreenOpen", {"grep -c '' on one core", "the screen on one core"}},
         {"BM_StatisticsScreenWholeHistory",
          {"grep -c '' on one core", "the screen on one core"}}});
    return bench::runBenchmarks(argc, argv, &reporter);
}
