// The customer record source on 100,000 customers: opening with both search lists, a jump
// by number and a search that runs to the end; and the Customer screen as the user opens it,
// beside the sqlite3 tool reading the same two columns. The generated db1.mdb stays beside
// this program so that the bench script can time the sqlite3 tool on the same file.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include <malloc.h>
#include <random>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "core/customers/customer_csv.h"
#include "core/customers/customer_source.h"
#include "screens/common/screens.h"
#include "screens/shell/application.h"
#include "screens/shell/mdi_form1.h"

#include "alternate_runs.h"
#include "bench_support.h"
#include "startup_desk.h"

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

// A search list sorted as the screen sorts it: the generated names, which repeat, or every
// name different (a firm's name and a number), as many customers' names are.
void BM_SortSearchList(benchmark::State& state)
{
    const bool distinct = state.range(0) != 0;
    std::mt19937 random(20261213);
    SearchList names;
    for (int n = 1; n <= Customers; ++n) {
        const QString name = customer(random, n)[CustomerRecord::Name];
        names.append(distinct ? name + QStringLiteral(" %1").arg(random() % 1000000) : name);
    }
    for (auto _ : state) {
        state.PauseTiming();
        SearchList list = names;
        state.ResumeTiming();
        list.sort();
        benchmark::DoNotOptimize(list.at(0));
    }
}

// Tells when a control of a screen has first been painted.
class PaintWatch : public QObject
{
public:
    PaintWatch(Screens& screens, QString screen, QString control)
        : m_screens(screens), m_screen(std::move(screen)), m_control(std::move(control))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Until the control has painted, or a minute has gone.
    bool wait()
    {
        painted = false;
        QElapsedTimer waited;
        waited.start();
        while (!painted && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return painted;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == m_control) {
            const QWidget* screen = m_screens.ifOpen(m_screen);
            painted = painted || (screen && screen->isAncestorOf(static_cast<QWidget*>(watched)));
        }
        return false;
    }

private:
    Screens& m_screens;
    QString m_screen;
    QString m_control;
    bool painted = false;
};

// The menu entry "Customer Details" chosen in the running program until the screen has
// painted its first record (the name box is drawn after the lists and the counter are
// filled), against the sqlite3 tool selecting Name and PostCode from the same file.
void BM_CustomerScreen(benchmark::State& state)
{
    const QString folder = QFileInfo(dataFile()).absolutePath();
    bench::StartupDesk::prepare(folder);
    bench::StartupDesk desk(folder);
    const std::unique_ptr<Application> app = Application::start(desk.seams);
    if (!app) {
        state.SkipWithError("the program did not start");
        return;
    }
    QApplication::processEvents();
    Screens& screens = app->screens();
    QAction* entry = app->mainWindow()->findChild<QAction*>(QStringLiteral("custDetails"));
    PaintWatch watch(screens, QStringLiteral("Customer"), QStringLiteral("Text1"));
    auto opened = [&screens] {
        const QWidget* screen = screens.ifOpen(QStringLiteral("Customer"));
        return screen &&
               screen->findChild<QLabel*>(QStringLiteral("Label2"))->text() ==
                   QStringLiteral("1 of %1").arg(Customers) &&
               !screen->findChild<QLineEdit*>(QStringLiteral("Text1"))->text().isEmpty() &&
               screen->findChild<QComboBox*>(QStringLiteral("Combo2"))->count() == Customers &&
               screen->findChild<QComboBox*>(QStringLiteral("Combo1"))->count() == Customers;
    };
    const QStringList floorArgs = {dataFile(), QStringLiteral("SELECT Name, PostCode FROM Table1")};
    bench::alternate(
        state,
        [&floorArgs] {
            return bench::timeWhole(
                [&floorArgs] { return bench::runProcess(QStringLiteral("sqlite3"), floorArgs); });
        },
        [&] {
            // The last run's screen goes, and the main window repaints, before the clock starts.
            screens.closeIfOpen(QStringLiteral("Customer"));
            QApplication::processEvents();
            return bench::timeWhole([&] {
                entry->trigger();
                return watch.wait() && opened() && desk.messages.shown == 0;
            });
        });
    screens.closeIfOpen(QStringLiteral("Customer"));
}

} // namespace

BENCHMARK(BM_CustomerScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(BM_SortSearchList)->Arg(0)->Arg(1)->ArgName("distinct")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFillLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpAndShow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNextNearEnd)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!generate(dataFile()) || !generateCsv(csvFile())) {
        fprintf(stderr, "cannot write %s\n", qPrintable(dataFile()));
        return 1;
    }
    // The generators' memory goes back to the system, so that each peak is the benchmark's.
    malloc_trim(0);
    bench::RatioReporter reporter(
        {{"BM_CustomerScreen", {"sqlite3 selecting Name, PostCode", "Customer screen shown"}}});
    return bench::runBenchmarks(argc, argv, &reporter);
}
