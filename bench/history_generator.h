/*
 * Writes the fixed consignment history that the history benchmarks read, and takes their folder
 * option out of the command line. generate first draws 20,000 customers through makeCustomer, then
 * a million records, each for a customer picked by a geometric draw so that low-numbered customers
 * take most of them. Every value comes from one seeded mt19937 in a fixed order, so on one
 * standard library the file is the same on every run. takeHistoryDir removes its option before the
 * benchmark library reads the arguments.
 */
#pragma once

// The history of the history benchmarks: a million consignments, always the same ones.
#include <algorithm>
#include <random>

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

#include "core/dispatch/record_line.h"

namespace benchhistory
{

// At 900 a working day the million fill 1,112 working days, the last one holding only 100, which
// is a little over four years of five-day weeks.
constexpr int Consignments = 1'000'000;
constexpr int Customers = 20'000;
constexpr int PerWorkingDay = 900;

struct Customer {
    QString name, address1, address2, town, county, postCode, att;
};

// Any entry of the table, chosen by the generator's next value modulo its size; each call makes
// exactly one draw.
template <std::size_t N> inline const char* pick(std::mt19937& random, const char* const (&from)[N])
{
    return from[random() % N];
}

// Customer i; i only decides whether the name takes a number, so everything else rests on the
// generator's state at the call.
inline Customer makeCustomer(std::mt19937& random, int i)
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
    // Each draw is a statement of its own: two letters, 0 to 29, a space, a digit and two letters,
    // as in "QK17 4RT".
    c.postCode = letter();
    c.postCode += letter();
    c.postCode += number(30) + u' ';
    c.postCode += number(10);
    c.postCode += letter();
    c.postCode += letter();
    c.att = QString::fromLatin1(pick(random, Contacts));
    // A contact, then " 0" and numbers below 900, 1000 and 10000, e.g. "Stores 0113 42 7".
    c.att += QStringLiteral(" 0") + number(900);
    c.att += u' ' + number(1000);
    c.att += u' ' + number(10000);
    return c;
}

// A business's consignments over about four years: a few customers take many, most few.
// `middle` gets the fields of the consignment in the middle of the file.
inline bool generate(const QString& path, QStringList* middle = nullptr)
{
    // The one seed for customers and consignments alike; changing it, or the order of the draws
    // below, changes the whole file.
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
    // The mean index is (1-p)/p, about 2,500. An index past 19,999 comes with chance about e^-8
    // and is clamped to the last customer, which so gets some 335 extra consignments.
    std::geometric_distribution<int> skew(0.0004);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Record dates run forward from this day and are written as dd/MM/yyyy.
    QDate day(2022, 1, 3);
    int today = 0;
    for (int i = 0; i < Consignments; ++i) {
        // After 900 records the date moves to the next weekday: dayOfWeek 6 and 7 are Saturday and
        // Sunday, so Friday steps through to Monday.
        if (today == PerWorkingDay) {
            today = 0;
            do
                day = day.addDays(1);
            while (day.dayOfWeek() > 5);
        }
        ++today;
        const Customer& c = customers[std::min(skew(random), Customers - 1)];
        // 60% of records have one package; the rest get 1 to 6 from a second draw, so the number
        // of draws per record varies but the sequence stays fixed.
        const int items = random() % 10 < 6 ? 1 : int(random() % 6) + 1;
        // today is already incremented, so the first field runs 2, 3 … 40, 1, 2 through a day. The
        // weight (0..299 + 5)/10 runs from 0.5 to 30.4, so a draw of 123 gives 12.8. The LL keeps
        // 7,000,000,000 + 37i out of int, so i = 2 gives GB7000000074.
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
        // Each record is written as soon as it is made, so only the customer table stays in
        // memory.
        recordline::write(file, fields);
        // Copies the record at index 500,000, and only when a list was passed.
        if (i == Consignments / 2 && middle)
            *middle = fields;
    }
    return true;
}

// Takes --history_dir=DIR out of the arguments: the folder that keeps the generated history.txt
// (made there when missing); empty when not given.
inline QString takeHistoryDir(int& argc, char** argv)
{
    // Only the first --history_dir= is taken, and its value is read in the local 8-bit encoding.
    const QByteArray option = "--history_dir=";
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith(option)) {
            const QString kept = QString::fromLocal8Bit(argv[i] + option.size());
            // Shifts the later arguments down over it and shortens argc, so that the benchmark
            // library, which rejects arguments it does not know, never sees it.
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return kept;
        }
    }
    return {};
}

} // namespace benchhistory
