// The customer screen's opening on the shared database: 100,000 customers read for the record
// list and both search lists, beside psql selecting the same columns from the same table (the
// figure it is held to: within 2 times). A throw-away PostgreSQL cluster is started for the run
// and removed after it.
#include <benchmark/benchmark.h>

#include <random>

#include <QCoreApplication>
#include <QProcess>

#include "core/customers/shared_customer_source.h"
#include "postgres_cluster.h"

#include "bench_support.h"

namespace
{

constexpr int Customers = 100000;

PostgresCluster* cluster = nullptr;
SharedSettings settings;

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

BENCHMARK(BM_SharedCustomersOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsqlSelectingTheSameColumns)->Unit(benchmark::kMillisecond);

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
    if (!generate()) {
        std::fprintf(stderr, "the customers could not be generated\n");
        return 1;
    }
    return bench::runBenchmarks(argc, argv);
}
