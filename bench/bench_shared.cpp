// The shared database beside what it stands in for. The customer screen's opening: 100,000
// customers read for the record list and both search lists, beside psql selecting the same
// columns from the same table (held to within 2 times). The history: 1,000,000 consignments, a
// name search and the three pick lists, each timed in turn on the table and on the same
// consignments in a local history.txt (held to within 1.5 times the file's figures; the
// counters floor_ms, ms and ratio are the file's, the table's and theirs). The desk copy: the
// same 1,000,000 consignments copied from history.txt into a fresh database, beside psql's \copy
// of the same rows into the same table (held to within 2 times, its peak memory growth under
// 50 MB). A
// throw-away PostgreSQL cluster is started for the run and removed after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "core/customers/shared_customer_source.h"
#include "core/history/file_history.h"
#include "core/history/shared_history.h"
#include "core/shared/desk_copy.h"
#include "core/shared/shared_database.h"
#include "postgres_cluster.h"

#include "alternate_runs.h"
#include "bench_support.h"
#include "history_generator.h"

namespace
{

constexpr int Customers = 100000;

PostgresCluster* cluster = nullptr;
SharedSettings settings;
QString historyFolder;
QString searchedName;

bool generate()
{
    std::mt19937 random(20261213);
    QList<CustomerRecord> records;
    records.reserve(Customers);
    for (int i = 0; i < Customers; ++i) {
        CustomerRecord r;
        r[CustomerRecord::Name] = QStringLiteral("Firm %1 Ltd").arg(random() % 20000);
        r[CustomerRecord::Address1] = QStringLiteral("%1 Station Road").arg(random() % 200);
        r[CustomerRecord::Town] = QStringLiteral("Leeds");
        r[CustomerRecord::PostCode] = QStringLiteral("LS%1 %2AB").arg(random() % 30).arg(i % 10);
        r[CustomerRecord::Notes] = QStringLiteral("0113 496 %1").arg(random() % 10000);
        records << r;
    }
    SharedCustomerSource source(settings);
    return source.Refresh() && source.appendAll(records);
}

void BM_SharedCustomersOpen(benchmark::State& state)
{
    for (auto _ : state) {
        SharedCustomerSource source(settings);
        QStringList names;
        QStringList postCodes;
        if (!source.Refresh() || !source.readSearchLists(names, postCodes) ||
            source.RecordCount() != Customers) {
            state.SkipWithError("the shared customers could not be read");
            return;
        }
        benchmark::DoNotOptimize(names.size() + postCodes.size());
    }
}

// psql as a process of its own, output thrown away: the yardstick.
void BM_PsqlSelectingTheSameColumns(benchmark::State& state)
{
    for (auto _ : state) {
        if (!cluster->psql(settings.database,
                           QStringLiteral("SELECT id, name, postcode FROM customers ORDER BY id"),
                           nullptr)) {
            state.SkipWithError("psql failed");
            return;
        }
    }
}

// One reading timed on the file and on the table in turn (the file is the floor), both
// sources agreeing on what they read.
void besideTheFile(benchmark::State& state, const std::function<qsizetype(HistorySource&)>& reading)
{
    FileHistory file(historyFolder + QStringLiteral("/history.txt"));
    SharedHistory shared(settings, SharedHistory::outboxPath(historyFolder));
    qsizetype fromFile = -1;
    bench::alternate(
        state, [&] { return bench::timeWhole([&] { return (fromFile = reading(file)) >= 0; }); },
        [&] {
            return bench::timeWhole(
                [&] { return reading(shared) == fromFile && shared.error().isEmpty(); });
        });
}

void BM_HistoryNameSearch(benchmark::State& state)
{
    besideTheFile(state, [](HistorySource& history) {
        historysearch::Query query;
        query.deliverTo = searchedName;
        return history.search(query).size();
    });
}

void BM_HistoryPickLists(benchmark::State& state)
{
    besideTheFile(state, [](HistorySource& history) {
        const historysearch::PickLists lists = history.pickLists();
        return lists.deliverTo.size() + lists.postCode.size() + lists.consigNo.size();
    });
}

// The rows the desk copy made, as COPY's text holds them, for psql's \copy to load.
QString copiedRows;

// A fresh database with the schema made, for one copy; dropped again after it.
SharedSettings freshDatabase()
{
    SharedSettings s = cluster->newDatabase();
    s.desk = settings.desk;
    SharedDatabase db(s);
    if (!db.open())
        std::fprintf(stderr, "%s\n", qPrintable(db.errorString()));
    return s;
}

void drop(const SharedSettings& s)
{
    cluster->psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE ") + s.database);
}

QString copyColumns()
{
    QStringList quoted;
    for (const QString& c : SharedDatabase::historyColumns())
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    return quoted.join(u',') + QStringLiteral(",desk,ident");
}

// A copy takes a minute or more, so a few pairs stand in for alternate()'s fifteen: psql's
// \copy and the desk copy take turns, each into a fresh database.
void BM_DeskCopy(benchmark::State& state)
{
    std::vector<double> floorMs;
    std::vector<double> oursMs;
    double peakGrowthKb = 0;
    const auto psqlCopy = [] {
        const SharedSettings s = freshDatabase();
        const double ms = bench::timeWhole([&] {
            return cluster->psql(
                s.database,
                QStringLiteral("\\copy history (%1) FROM '%2'").arg(copyColumns(), copiedRows));
        });
        drop(s);
        return ms;
    };
    const auto deskCopy = [&peakGrowthKb] {
        const SharedSettings s = freshDatabase();
        bench::resetPeak();
        const double before = bench::statusKb("VmRSS");
        DeskCopy::Counts counts;
        QString error;
        const double ms = bench::timeWhole([&] {
            return DeskCopy::history(historyFolder, s, counts, &error) &&
                   counts.added == counts.read && counts.read > 0;
        });
        peakGrowthKb = std::max(peakGrowthKb, bench::peakKb() - before);
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error));
        drop(s);
        return ms;
    };
    bool floorFirst = true;
    for (auto _ : state) {
        const double a = floorFirst ? psqlCopy() : deskCopy();
        const double b = floorFirst ? deskCopy() : psqlCopy();
        const double f = floorFirst ? a : b;
        const double o = floorFirst ? b : a;
        if (f < 0 || o < 0) {
            state.SkipWithError("a copy failed");
            return;
        }
        floorMs.push_back(f);
        oursMs.push_back(o);
        state.SetIterationTime(o / 1e3);
        floorFirst = !floorFirst;
    }
    const double f = bench::median(floorMs);
    const double o = bench::median(oursMs);
    state.counters["floor_ms"] = f;
    state.counters["ms"] = o;
    state.counters["ratio"] = f > 0 ? o / f : 0;
    state.counters["peak_growth_kB"] = peakGrowthKb;
}

BENCHMARK(BM_SharedCustomersOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsqlSelectingTheSameColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryNameSearch)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::FewestPairs);
BENCHMARK(BM_HistoryPickLists)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::FewestPairs);
BENCHMARK(BM_DeskCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PostgresCluster pg;
    if (!pg.start()) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(pg.errorString()));
        return 1;
    }
    cluster = &pg;
    settings = pg.newDatabase();
    settings.desk = QStringLiteral("Bench desk");
    if (!generate()) {
        std::fprintf(stderr, "the customers could not be generated\n");
        return 1;
    }
    QTemporaryDir folder;
    historyFolder = folder.path();
    QStringList middle;
    DeskCopy::Counts counts;
    QString error;
    if (!benchhistory::generate(historyFolder + QStringLiteral("/history.txt"), &middle) ||
        !DeskCopy::history(historyFolder, settings, counts, &error)) {
        std::fprintf(stderr, "the history could not be generated: %s\n", qPrintable(error));
        return 1;
    }
    searchedName = middle.value(1);
    // The same rows as the copy made them, in the table's order, for psql to load.
    QTemporaryDir rows;
    copiedRows = rows.filePath(QStringLiteral("history.rows"));
    if (!pg.psql(settings.database, QStringLiteral("\\copy (SELECT %1 FROM history ORDER BY id) "
                                                   "TO '%2'")
                                        .arg(copyColumns(), copiedRows))) {
        std::fprintf(stderr, "the copied rows could not be written out\n");
        return 1;
    }
    return bench::runBenchmarks(argc, argv);
}
