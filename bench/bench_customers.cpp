// The customer record source on 100,000 customers: opening with both search lists, a jump
// by number and a search that runs to the end. The generated db1.mdb stays beside this
// program so that the bench script can time the sqlite3 tool on the same file.
#include <benchmark/benchmark.h>

#include <array>

#include <malloc.h>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "core/customers/customer_csv.h"
#include "core/customers/customer_source.h"

#include "bench_support.h"

namespace
{

constexpr int Customers = 100000;
constexpr int JumpTo = 90000; // a customer number
constexpr int Sought = 99990; // the one customer with this name, near the end
const QString SoughtName = QStringLiteral("Édouard Søren Logistics");

QString dataFile()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("customers-data/db1.mdb"));
}

// Names and addresses as a small business keeps them: repeated names, some empty fields.
CustomerRecord customer(std::mt19937& random, int number)
{
    static const std::array<const char*, 12> firms = {"Acme",  "Baxter", "Carter", "Dale",
                                                      "Evans", "Foster", "Green",  "Hughes",
                                                      "Irwin", "Jones",  "Khan",   "Lewis"};
    static const std::array<const char*, 6> kinds = {"Ltd",         "& Sons",   "Trading",
                                                     "Engineering", "Supplies", "plc"};
    static const std::array<const char*, 8> towns = {
        "Leeds", "York", "Hull", "Bradford", "Sheffield", "Wakefield", "Harrogate", "Doncaster"};
    auto pick = [&random](const auto& list) {
        return QString::fromUtf8(list[random() % list.size()]);
    };
    auto digits = [&random](int n) { return QString::number(random() % n); };
    CustomerRecord r;
    r[CustomerRecord::Name] = number == Sought ? SoughtName : pick(firms) + u' ' + pick(kinds);
    r[CustomerRecord::Address1] = digits(200) + QStringLiteral(" Station Road");
    r[CustomerRecord::Address2] = random() % 3 ? QString() : QStringLiteral("Industrial Estate");
    r[CustomerRecord::Town] = pick(towns);
    r[CustomerRecord::County] = QStringLiteral("West Yorkshire");
    r[CustomerRecord::PostCode] =
        random() % 20 ? QStringLiteral("LS%1 %2AB").arg(digits(30), digits(10)) : QString();
    r[CustomerRecord::Country] = random() % 2 ? QStringLiteral("Goods In") : QString();
    r[CustomerRecord::Notes] =
        QStringLiteral("0113 496 %1").arg(digits(10000), 4, QLatin1Char('0'));
    return r;
}

// The same file every run: a fixed seed, all rows in one transaction.
bool generate(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "generator");
        db.setDatabaseName(path);
        if (db.open() && db.transaction()) {
            QSqlQuery q(db);
            q.exec("CREATE TABLE Table1 (Name TEXT, Address1 TEXT, Address2 TEXT, Town TEXT, "
                   "County TEXT, PostCode TEXT, Country TEXT, Notes TEXT)");
            q.prepare("INSERT INTO Table1 VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            std::mt19937 random(20261213);
            done = true;
            for (int n = 1; n <= Customers && done; ++n) {
                const CustomerRecord r = customer(random, n);
                for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
                    q.bindValue(c, r.values[c].isEmpty() ? QVariant() : QVariant(r.values[c]));
                done = q.exec();
            }
            q.finish();
            done = done && db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("generator");
    return done;
}

void BM_OpenAndFillLists(benchmark::State& state)
{
    for (auto _ : state) {
        CustomerSource source;
        source.setDatabaseName(dataFile());
        source.Refresh();
        source.MoveLast();
        source.MoveFirst();
        QStringList names, postCodes;
        source.readSearchLists(names, postCodes);
        if (source.RecordCount() != Customers || names.size() != Customers)
            state.SkipWithError("customers missing");
        benchmark::DoNotOptimize(postCodes.size());
    }
    state.SetItemsProcessed(state.iterations() * Customers);
    state.counters["peak_kB"] = bench::peakKb();
}

// Between two neighbours, so that each jump fetches its record afresh.
void BM_JumpAndShow(benchmark::State& state)
{
    CustomerSource source;
    source.setDatabaseName(dataFile());
    source.Refresh();
    int position = JumpTo - 1;
    for (auto _ : state) {
        source.setAbsolutePosition(position);
        benchmark::DoNotOptimize(source.current());
        position = position == JumpTo - 1 ? JumpTo : JumpTo - 1;
    }
    if (source.AbsolutePosition() < JumpTo - 1)
        state.SkipWithError("jump failed");
}

void BM_FindNextNearEnd(benchmark::State& state)
{
    CustomerSource source;
    source.setDatabaseName(dataFile());
    source.Refresh();
    const QString typed = SoughtName.toUpper(); // folded as the user may type it
    for (auto _ : state) {
        source.MoveFirst();
        source.FindNext(CustomerRecord::Name, typed);
        if (source.NoMatch() || source.AbsolutePosition() != Sought - 1)
            state.SkipWithError("not found");
    }
}

// The same customers as a spreadsheet would save them, for the import.
QString csvFile()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("customers-data/customers.csv"));
}

bool generateCsv(const QString& path)
{
    QList<CustomerRecord> records;
    records.reserve(Customers);
    std::mt19937 random(20261213);
    for (int n = 1; n <= Customers; ++n)
        records << customer(random, n);
    QString error;
    return CustomerCsv::writeFile(path, records, &error);
}

// Reading the file alone: encoding, separator, fields and headings.
void BM_ReadCsv(benchmark::State& state)
{
    bench::resetPeak();
    state.counters["start_kB"] = bench::statusKb("VmRSS");
    for (auto _ : state) {
        CustomerCsv csv;
        if (!csv.readFile(csvFile()) || csv.records().size() != Customers)
            state.SkipWithError("not read");
    }
    state.counters["peak_kB"] = bench::peakKb();
}

// The whole import as the screen runs it: read the file, append every customer in one
// transaction to an empty db1.mdb.
void BM_ImportCsv(benchmark::State& state)
{
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("customers-data/import.mdb"));
    bench::resetPeak();
    state.counters["start_kB"] = bench::statusKb("VmRSS");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        CustomerSource source;
        source.setDatabaseName(path);
        source.Refresh();
        CustomerCsv csv;
        if (!csv.readFile(csvFile()) || !source.appendAll(csv.records()) ||
            source.RecordCount() != Customers)
            state.SkipWithError("not imported");
    }
    state.counters["peak_kB"] = bench::peakKb();
}

} // namespace

BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFillLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpAndShow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNextNearEnd)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!generate(dataFile()) || !generateCsv(csvFile())) {
        fprintf(stderr, "cannot write %s\n", qPrintable(dataFile()));
        return 1;
    }
    // The generators' memory goes back to the system, so that each peak is the benchmark's.
    malloc_trim(0);
    return bench::runBenchmarks(argc, argv);
}
