// The history screen on a history of a million consignments: opening it (its three pick
// lists), and searching it for a name, a post code and a date, with the grid filled.
//
// --history_dir=DIR keeps the generated history.txt in DIR (made there when missing), so that
// scripts/bench.sh can run grep and cut on the same file; otherwise it lives in a temporary
// folder for the run.
#include <benchmark/benchmark.h>

#include <random>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "dispatch/record_line.h"
#include "history/form3.h"
#include "history/history_columns.h"
#include "history/history_search.h"
#include "ui/flex_grid_model.h"
#include "ui/screens.h"

#include "bench_support.h"

namespace
{

constexpr int Consignments = 1'000'000;
constexpr int Customers = 20'000;
constexpr int PerWorkingDay = 900;

QString historyPath;
// What the searches look for: the fields of the consignment in the middle of the file.
historysearch::Query wantedName, wantedPostCode, wantedDate;

struct Customer {
    QString name, address1, address2, town, county, postCode, att;
};

template <std::size_t N> const char* pick(std::mt19937& random, const char* const (&from)[N])
{
    return from[random() % N];
}

Customer makeCustomer(std::mt19937& random, int i)
{
    static const char* const First[] = {
        "Acme",    "Brook",   "Castle",  "Dale",      "Eagle",  "Forge",    "Granite",
        "Harbour", "Iron",    "Jubilee", "Kestrel",   "Linden", "Meadow",   "Northern",
        "Oakwood", "Pennine", "Quarry",  "Riverside", "Summit", "Thornton", "Union",
        "Valley",  "Weaver",  "Yardley", "Crème",     "Müller", "Château"};
    static const char* const Second[] = {"Engineering", "Supplies", "Packaging", "Textiles",
                                         "Motors",      "Print",    "Foods",     "Plastics",
                                         "Electrical",  "Joinery",  "Logistics", "Garden Centre"};
    static const char* const Ending[] = {"Ltd", "Limited", "& Sons Ltd", "plc", "& Co", "LLP", ""};
    static const char* const Streets[] = {
        "Station Road",    "High Street", "Mill Lane", "Church Street", "Park Road",
        "Victoria Street", "Canal Side",  "Moor Lane", "Bridge Street", "King's Road"};
    static const char* const Estates[] = {"",
                                          "",
                                          "Riverside Industrial Estate",
                                          "Unit 4",
                                          "Enterprise Park",
                                          "Business Centre",
                                          "Trading Estate"};
    static const char* const Towns[] = {"Leeds",   "Bradford",  "Wakefield",  "Huddersfield",
                                        "Halifax", "York",      "Sheffield",  "Manchester",
                                        "Bolton",  "Doncaster", "Harrogate",  "Hull",
                                        "Preston", "Derby",     "Nottingham", "Newcastle"};
    static const char* const Counties[] = {
        "West Yorkshire",  "South Yorkshire",    "North Yorkshire",
        "Lancashire",      "Greater Manchester", "Derbyshire",
        "Nottinghamshire", "Tyne and Wear",      ""};
    static const char* const Contacts[] = {"Goods In", "Stores",    "Accounts", "Reception",
                                           "J. Smith", "Mrs Patel", "Warehouse"};
    // One draw after another, in a fixed order, so that the seed alone fixes the history.
    auto letter = [&random] { return QChar(char16_t(u'A' + random() % 26)); };
    auto number = [&random](int below) { return QString::number(random() % below); };
    Customer c;
    c.name = QString::fromUtf8(pick(random, First));
    c.name += u' ' + QString::fromUtf8(pick(random, Second));
    c.name += u' ' + QString::fromUtf8(pick(random, Ending));
    if (i % 4 != 0) // many firms share a name's words; a number keeps each apart
        c.name += QStringLiteral(" (%1)").arg(i);
    c.address1 = number(240) + u' ' + QString::fromLatin1(pick(random, Streets));
    c.address2 = QString::fromLatin1(pick(random, Estates));
    c.town = QString::fromLatin1(pick(random, Towns));
    c.county = QString::fromLatin1(pick(random, Counties));
    c.postCode = letter();
    c.postCode += letter();
    c.postCode += number(30) + u' ';
    c.postCode += number(10);
    c.postCode += letter();
    c.postCode += letter();
    c.att = QString::fromLatin1(pick(random, Contacts));
    c.att += QStringLiteral(" 0") + number(900);
    c.att += u' ' + number(1000);
    c.att += u' ' + number(10000);
    return c;
}

// A business's consignments over about four years: a few customers take many, most few.
bool generate(const QString& path)
{
    std::mt19937 random(20261214);
    std::vector<Customer> customers;
    customers.reserve(Customers);
    for (int i = 0; i < Customers; ++i)
        customers.push_back(makeCustomer(random, i));
    static const char* const Packs[] = {"Envelope", "Box", "Bag", "Carton", "Trolley", "Pallet"};
    static const char* const Services[] = {"Next Day", "Same Day", "24 Hours", "48 Hours"};
    static const char* const Colours[] = {"255",     "16711680", "65280",
                                          "4194304", "16777215", "65535"};
    static const char* const Cods[] = {"", "", "", "5.00", "25.00", "120.00"};
    std::geometric_distribution<int> skew(0.0004);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDate day(2022, 1, 3);
    int today = 0;
    for (int i = 0; i < Consignments; ++i) {
        if (today == PerWorkingDay) {
            today = 0;
            do
                day = day.addDays(1);
            while (day.dayOfWeek() > 5);
        }
        ++today;
        const Customer& c = customers[std::min(skew(random), Customers - 1)];
        const int items = random() % 10 < 6 ? 1 : int(random() % 6) + 1;
        const QStringList fields = {QString::number(today % 40 + 1),
                                    c.name,
                                    c.address1,
                                    c.address2,
                                    c.town,
                                    c.county,
                                    c.postCode,
                                    c.att,
                                    QString::number(items),
                                    QString::number((random() % 300 + 5) / 10.0, 'f', 1),
                                    QString::fromLatin1(pick(random, Packs)),
                                    QStringLiteral("GB%1").arg(7000000000LL + i * 37LL),
                                    QString::fromLatin1(pick(random, Services)),
                                    day.toString(QStringLiteral("dd/MM/yyyy")),
                                    QString::fromLatin1(pick(random, Colours)),
                                    QString::fromLatin1(pick(random, Cods)),
                                    QStringLiteral("INV%1").arg(100000 + i)};
        recordline::write(file, fields);
        if (i == Consignments / 2) {
            wantedName.deliverTo = c.name;
            wantedPostCode.postCode = c.postCode;
            wantedDate.date = fields[13];
        }
    }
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
    const QByteArray option = "--history_dir=";
    QString kept;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith(option)) {
            kept = QString::fromLocal8Bit(argv[i] + option.size());
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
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
