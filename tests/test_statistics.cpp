/*
 * Checks the dispatch statistics from end to end: the date and number readers, gather's sums over
 * history bytes, files and split readings, and the Statistics screen driven through a test desk as
 * a user would drive it. Reader tests call DateReader and readNumber directly. Gather tests build
 * history bytes with consignment and recordLines, read them through gatherFrom and compare Result
 * fields with sums worked out by hand. Split-reading tests compare each split against one whole
 * reading with compareStatistics. Screen tests open the screen with StatisticsDesk, which writes
 * history.txt, starts the program and triggers the menu action, then check labels, tables, charts,
 * exports and messages.
 */
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <limits>
#include <optional>

#include "core/dispatch/record_line.h"
#include "core/history/dispatch_statistics.h"
#include "failing_sync.h"
#include "file_tools.h"
#include "keyboard_access.h"
#include "same_statistics.h"
#include "pdf_tools.h"
#include "screen_tools.h"
#include "screens/history/form3.h"
#include "screens/history/statistics.h"
#include "screens/shell/mdi_form1.h"
#include "small_disk.h"
#include "test_desk.h"

using namespace screentools;
using namespace dispatchstatistics;

namespace
{

using Records = QList<QStringList>;

// Builds one 17-field history record in which each field not passed in is the same fixed text, so
// records differ only in customer (field 1), items (8), kgs (9), pack (10), service (12), date
// (13) and cash-on-delivery sum (15).
QStringList consignment(const QString& name, const QString& items, const QString& kgs,
                        const QString& pack, const QString& service, const QString& date,
                        const QString& cod = {})
{
    return {"1", name, "1 High St", "",      "Leeds", "",    "LS1 1AA", "",   items,
            kgs, pack, "C1",        service, date,    "255", cod,       "INV"};
}

// A record of "---" fields apart from two; gather counts it in deletedRows and in no sum, and
// readsDates shows that its "---" date reads as no date.
const QStringList DeletedRow = {"---", "---", "---", "---", "---", "---",      "---", "---", "---",
                                "---", "---", "---", "---", "---", "16777215", "---", "INV9"};

// Two months of 2026 with known sums, and what no sum may take in.
const Records Fixture = {
    consignment("Acme Ltd", "2", "2.5", "Box", "Next Day", "02/11/2026", "5.00"),
    consignment("Acme Ltd", "x1", "1.0", "Box", "Next Day", "02/11/2026"),
    consignment("acme ltd", "3", "4", "Bag", "Same Day", "20/11/2026"),
    consignment(QStringLiteral("Café Noël"), "1", "abc", "Envelope", "48 Hours", "01/12/2026",
                "25.00"),
    consignment("Beta Co", "4", "10.5", "Box", "Same Day", "2026-12-03"),
    consignment("Acme Ltd", "2", "3", "Bag", "Next Day", "3/12/2026", "120.00"),
    consignment("Beta Co", "1", "2", "Box", "Next Day", "sometime"),
    DeletedRow,
    consignment("Acme Ltd", "5", "5", "Box", "Next Day", "31/12/2025"),
};

// The locale that every gather in these tests reads with; groupingFitsThePeriod also writes dates
// in its short format for the date boxes.
const QLocale British(QLocale::English, QLocale::UnitedKingdom);

Result gatherFrom(const QByteArray& bytes, QDate from, QDate to, const Progress& progress = {},
                  const Reading& reading = {})
{
    // The buffer is local, so gather has to finish with it before it returns; the progress and
    // reading given are passed on unchanged.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return gather(buffer, from, to, British, progress, reading);
}

// Keeps the vector's order, so comparing the lists checks the ranking as well as the members.
QStringList names(const std::vector<Named>& named)
{
    QStringList out;
    for (const Named& n : named)
        out << n.name;
    return out;
}

QList<qint64> consignments(const std::vector<Named>& named)
{
    QList<qint64> out;
    for (const Named& n : named)
        out << n.sums.consignments;
    return out;
}

QString label(QWidget* screen, const QString& name)
{
    return child<QLabel>(screen, name)->text();
}

struct StatisticsDesk : TestDesk {
    // Turns rows into history bytes with recordLines, the same bytes the gather tests read.
    Statistics* open(const Records& history) { return open(recordLines(history)); }
    // Writes history.txt before start() so the program reads this history; the result is null when
    // the screen did not open, which chartsThatCannotBeLoaded relies on.
    Statistics* open(const QByteArray& history)
    {
        write("history.txt", history);
        start();
        // Only what the statistics say is looked at.
        messages.clear();
        // Opens the screen the way its menu item does.
        app->mainWindow()->findChild<QAction*>("dispStats")->trigger();
        return screens().ifOpen<Statistics>();
    }
};

// Types a date over the one shown and leaves the box with Enter.
void typeDate(QWidget* screen, const QString& name, const QString& text)
{
    type(screen, name, text);
    QTest::keyClick(child<QLineEdit>(screen, name), Qt::Key_Return);
}

void clickTab(QWidget* screen, int index)
{
    auto* bar = child<QTabBar>(screen, "ChartTabs");
    // Clicks the middle of the tab's rectangle so the tab bar's own mouse handling switches tabs;
    // a failed comparison ends only this helper, though the test is still marked failed.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(bar->currentIndex(), index);
}

// What a chart shows: each slice's label, or the consignments of each bar.
QStringList slices(QWidget* screen, const QString& name)
{
    QStringList out;
    // Series that are not pie series add nothing, so a chart that is not drawn yet gives an empty
    // list.
    for (QAbstractSeries* series : child<QChartView>(screen, name)->chart()->series()) {
        if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            for (const QPieSlice* slice : pie->slices())
                out << slice->label();
        }
    }
    return out;
}

qint64 barsConsignments(QWidget* screen, const QString& name)
{
    qint64 sum = 0;
    for (QAbstractSeries* series : child<QChartView>(screen, name)->chart()->series()) {
        // Only the first bar set of each bar series is summed; with no bar series the sum is 0,
        // which is how chartDrawnWhenItsTabIsShown sees a chart that is not drawn yet.
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            sum += qint64(bars->barSets().first()->sum());
    }
    return sum;
}

// A reading in one part, whatever the size.
const Reading OneReading{std::numeric_limits<qint64>::max()};

// Consignments whose weights add up differently in floating point by the order of adding, with
// customers, services and packs tied in their sums.
Records tiedConsignments(int count)
{
    // Among these, "-0.7" is negative and readNumber refuses "1e3" (see readsNumbers), so that
    // weight counts as not a number.
    const char* const weights[] = {"0.1", "0.2", "0.3", "2.675", "-0.7", "1e3", "10.01"};
    Records out;
    // Customers cycle over six names, items over 0, 1 and 2, packs alternate, services change
    // every two records, dates run from 1 to 5 November 2026 and every third record has a 0.1 cash
    // sum; with 30 records each customer, service and pack has equal counts, so the rankings tie.
    for (int i = 0; i < count; ++i)
        out << consignment(QStringLiteral("Customer %1").arg(i % 6), QString::number(i % 3),
                           weights[i % 7], i % 2 ? "Box" : "Bag",
                           i % 4 < 2 ? "Next Day" : "Same Day",
                           QStringLiteral("%1/11/2026").arg(1 + i % 5), i % 3 ? "" : "0.1");
    return out;
}

} // namespace

// Each private slot runs as one test; a slot with a _data twin runs once for each row that the
// twin adds, taking its QFETCH values from that row.
class TestStatistics : public QObject
{
    Q_OBJECT
private slots:
    void readsDates_data();
    void readsDates();
    void readsNumbers_data();
    void readsNumbers();
    void sumsTheFixture();
    void periodsOfEachGrouping_data();
    void periodsOfEachGrouping();
    void cancelStopsTheReading();
    void missingOrUnreadableHistory();
    void splitReadingAddsUpAsOneReading_data();
    void splitReadingAddsUpAsOneReading();
    void splitReadingOfAFile();
    void splitReadingReportsAndCancelsOnTheCallersThread();

    void opensFromTheMenuAndFromHistory();
    void chartsThatCannotBeLoaded();
    void workedAsAUserWould();
    void damagedRecordsAreSaid();
    void exportsNumbersAsNumbers_data();
    void exportsNumbersAsNumbers();
    void savesTheChart();
    void chartThatDidNotReachTheDiskIsNotSaved_data();
    void chartThatDidNotReachTheDiskIsNotSaved();
    void workedByKeyboard();
    void groupingFitsThePeriod_data();
    void groupingFitsThePeriod();
    void chartDrawnWhenItsTabIsShown();
};

void TestStatistics::readsDates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("short format") << British << "14/12/2026" << QDate(2026, 12, 14);
    QTest::newRow("two-digit year") << us << "12/14/26" << QDate(2026, 12, 14);
    QTest::newRow("german") << german << "14.12.26" << QDate(2026, 12, 14);
    // In the US order 14 cannot be a month, so this text must still be read with the day first.
    QTest::newRow("day first where the locale puts the month first")
        << us << "14/12/2026" << QDate(2026, 12, 14);
    QTest::newRow("year first") << British << "2024-02-29" << QDate(2024, 2, 29);
    QTest::newRow("no leading zeros") << British << "3/1/2022" << QDate(2022, 1, 3);
    QTest::newRow("blanks around") << British << " 14/12/2026 " << QDate(2026, 12, 14);
    // 2023 has no 29 February, so the result is an invalid QDate, as it is for each row below.
    QTest::newRow("no such day") << British << "29/02/2023" << QDate();
    QTest::newRow("empty") << British << "" << QDate();
    QTest::newRow("words") << British << "sometime" << QDate();
    QTest::newRow("deleted row") << British << "---" << QDate();
}

void TestStatistics::readsDates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // read takes bytes, so each text is converted to Latin-1 first.
    DateReader reader(locale);
    QCOMPARE(reader.read(text.toLatin1()), date);
    // Again from the reader's memory of the last text, and after another text.
    QCOMPARE(reader.read(text.toLatin1()), date);
    reader.read("01/01/2001");
    QCOMPARE(reader.read(text.toLatin1()), date);
}

void TestStatistics::readsNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("point");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << QByteArray("2.5") << '.' << true << 2.5;
    QTest::newRow("whole, blanks") << QByteArray(" 3\t") << '.' << true << 3.0;
    QTest::newRow("negative") << QByteArray("-1") << '.' << true << -1.0;
    QTest::newRow("plus") << QByteArray("+7") << '.' << true << 7.0;
    // The decimal point is the character passed in: a comma is read only when ',' is given, as the
    // next row shows.
    QTest::newRow("locale comma") << QByteArray("2,5") << ',' << true << 2.5;
    QTest::newRow("comma, point locale") << QByteArray("2,5") << '.' << false << 0.0;
    QTest::newRow("letters") << QByteArray("abc") << '.' << false << 0.0;
    QTest::newRow("number then letters") << QByteArray("3kg") << '.' << false << 0.0;
    QTest::newRow("empty") << QByteArray("") << '.' << false << 0.0;
    QTest::newRow("two points") << QByteArray("1.2.3") << '.' << false << 0.0;
    // Exponents, inf, trailing letters and a second point make the whole text refused rather than
    // partly read.
    QTest::newRow("exponent") << QByteArray("1e3") << '.' << false << 0.0;
    QTest::newRow("inf") << QByteArray("inf") << '.' << false << 0.0;
    QTest::newRow("three decimals") << QByteArray("2.675") << '.' << true << 2.675;
    // Fifteen digits are accepted and sixteen are refused, as is the 200-digit text; a blank or a
    // sign with no digits is not a number.
    QTest::newRow("fifteen digits")
        << QByteArray("12345678901.2345") << '.' << true << 12345678901.2345;
    QTest::newRow("sixteen digits") << QByteArray("1234567890123456") << '.' << false << 0.0;
    QTest::newRow("long digits") << QByteArray(200, '9') << '.' << false << 0.0;
    QTest::newRow("point alone") << QByteArray(" . ") << '.' << false << 0.0;
    QTest::newRow("sign alone") << QByteArray("-") << '.' << false << 0.0;
}

void TestStatistics::readsNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(char, point);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    // readNumber gives an empty optional for any text it refuses, so the value is compared only
    // when a number is expected.
    const auto number = readNumber(text, point);
    QCOMPARE(number.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*number, value);
}

void TestStatistics::sumsTheFixture()
{
    // With the period from 1 January to 14 December 2026 the first six fixture rows count:
    // packages 2+0+3+1+4+2 = 12 (the "x1" adds none) and weight 2.5+1+4+0+10.5+3 = 21 (the "abc"
    // adds none); the "sometime" row counts only as an unreadable date, the deleted row only as
    // deleted, and the 2025 row falls outside the period.
    const Result r = gatherFrom(recordLines(Fixture), QDate(2026, 1, 1), QDate(2026, 12, 14));
    QVERIFY(!r.cancelled);
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.total, (Sums{6, 12, 21.0}));
    QCOMPARE(r.codCount, 3);
    // The three rows that have a sum give 5 + 25 + 120 = 150; a blank sum is not counted and is
    // not reported as not a number.
    QCOMPARE(r.codSum, 150.0);
    QCOMPARE(r.dateNotReadable, 1);
    QCOMPARE(r.itemsNotNumber, 1);
    QCOMPARE(r.kgsNotNumber, 1);
    QCOMPARE(r.codNotNumber, 0);
    QCOMPARE(r.deletedRows, 1);

    // Monthly periods cover each month of the period asked for, empty ones included: January to
    // December gives 12, ten of them zero.
    const auto months = r.periods(Grouping::Month);
    QCOMPARE(months.size(), std::size_t(12));
    QCOMPARE(months.front().name, QStringLiteral("2026-01"));
    QCOMPARE(months[10].name, QStringLiteral("2026-11"));
    // November holds the two Acme Ltd rows and acme ltd, with packages 2+0+3 = 5 and weight
    // 2.5+1+4 = 7.5; December has 1+4+2 = 7 and 0+10.5+3 = 13.5.
    QCOMPARE(months[10].sums, (Sums{3, 5, 7.5}));
    QCOMPARE(months[11].sums, (Sums{3, 7, 13.5}));
    for (int m = 0; m < 10; ++m)
        QCOMPARE(months[m].sums, Sums{});

    // Services are ranked by consignments, most first: Next Day has rows 1, 2 and 6 (packages
    // 2+0+2 = 4, weight 2.5+1+3 = 6.5), and Same Day has rows 3 and 5.
    QCOMPARE(names(r.services), (QStringList{"Next Day", "Same Day", "48 Hours"}));
    QCOMPARE(r.services[0].sums, (Sums{3, 4, 6.5}));
    QCOMPARE(r.services[1].sums, (Sums{2, 7, 14.5}));
    QCOMPARE(names(r.packs), (QStringList{"Box", "Bag", "Envelope"}));
    // Box has rows 1, 2 and 5: packages 2+0+4 = 6 and weight 2.5+1+10.5 = 14.
    QCOMPARE(r.packs[0].sums, (Sums{3, 6, 14.0}));
    // Letter case tells customers apart, as on the history screen; ties go to more packages.
    QCOMPARE(names(r.topCustomers),
             (QStringList{"Acme Ltd", "Beta Co", "acme ltd", QStringLiteral("Café Noël")}));
    // Beta Co, acme ltd and Café Noël each have one consignment, so their packages of 4, 3 and 1
    // decide the order; the Beta Co row with the unreadable date is not in the sums.
    QCOMPARE(consignments(r.topCustomers), (QList<qint64>{3, 1, 1, 1}));
    QCOMPARE(r.topCustomers[0].sums, (Sums{3, 4, 6.5}));
    QCOMPARE(r.distinctCustomers, 4);

    // A period taking in the last day of 2025 as well.
    const Result wider = gatherFrom(recordLines(Fixture), QDate(2025, 12, 1), QDate(2026, 12, 14));
    // Adds the 31/12/2025 row (5 items, 5 kg): 7 consignments, 12+5 = 17 packages and 21+5 = 26
    // kg, with December 2025 as a thirteenth month and Acme Ltd at 4, 9 and 11.5.
    QCOMPARE(wider.total, (Sums{7, 17, 26.0}));
    QCOMPARE(wider.periods(Grouping::Month).size(), std::size_t(13));
    QCOMPARE(wider.topCustomers[0].sums, (Sums{4, 9, 11.5}));
}

// ISO week 53 and a leap day, each period with the days of the period asked for only.
void TestStatistics::periodsOfEachGrouping_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<QList<qint64>>("counts");
    // Monday 28 December 2020 starts ISO week 53, which runs to Sunday 3 January 2021; Monday 4
    // January starts 2021-W01.
    const QStringList yearEnd{"28/12/2020", "31/12/2020", "03/01/2021", "04/01/2021", "10/01/2021"};
    // From 30 December the 28 December record is left out: W53 gets 31 December and 3 January, and
    // W01 gets the 4th and the 10th.
    QTest::newRow("week 53") << yearEnd << QDate(2020, 12, 30) << QDate(2021, 1, 10)
                             << int(Grouping::Week) << QStringList{"2020-W53", "2021-W01"}
                             << QList<qint64>{2, 2};
    // Days with no record are still listed, with zero.
    QTest::newRow("days over the year's end")
        << yearEnd << QDate(2020, 12, 31) << QDate(2021, 1, 4) << int(Grouping::Day)
        << QStringList{"2020-12-31", "2021-01-01", "2021-01-02", "2021-01-03", "2021-01-04"}
        << QList<qint64>{1, 0, 0, 1, 1};
    const QStringList leap{"28/02/2024", "29/02/2024", "29/02/2024", "01/03/2024"};
    QTest::newRow("leap day") << leap << QDate(2024, 2, 29) << QDate(2024, 3, 1)
                              << int(Grouping::Day) << QStringList{"2024-02-29", "2024-03-01"}
                              << QList<qint64>{2, 1};
    // The period starts on 31 January and January is still listed, with nothing in it; the 28
    // February record is inside, so February has 3.
    QTest::newRow("months of a leap year")
        << leap << QDate(2024, 1, 31) << QDate(2024, 3, 31) << int(Grouping::Month)
        << QStringList{"2024-01", "2024-02", "2024-03"} << QList<qint64>{0, 3, 1};
    // 26 February to 3 March 2024 is exactly ISO week 9, so all four records fall in one period.
    QTest::newRow("week of the leap day")
        << leap << QDate(2024, 2, 26) << QDate(2024, 3, 3) << int(Grouping::Week)
        << QStringList{"2024-W09"} << QList<qint64>{4};
}

void TestStatistics::periodsOfEachGrouping()
{
    QFETCH(QStringList, dates);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, grouping);
    QFETCH(QStringList, periods);
    QFETCH(QList<qint64>, counts);
    Records history;
    // The records differ only by date, so each adds one consignment to its period.
    for (const QString& date : dates)
        history << consignment("Acme", "1", "1", "Box", "Next Day", date);
    const Result r = gatherFrom(recordLines(history), from, to);
    QStringList gotNames;
    QList<qint64> gotCounts;
    for (const Period& p : r.periods(Grouping(grouping))) {
        gotNames << p.name;
        gotCounts << p.sums.consignments;
    }
    QCOMPARE(gotNames, periods);
    QCOMPARE(gotCounts, counts);
    // The total must equal the sum of the listed periods, so nothing outside them is counted.
    qint64 inPeriod = 0;
    for (qint64 c : counts)
        inPeriod += c;
    QCOMPARE(r.total.consignments, inPeriod);
}

void TestStatistics::cancelStopsTheReading()
{
    Records history;
    // 40000 records are enough for gather to call progress at least twice.
    for (int i = 0; i < 40000; ++i)
        history << consignment(QStringLiteral("Customer %1").arg(i % 30), "1", "1", "Box",
                               "Next Day", "01/12/2026");
    const QByteArray bytes = recordLines(history);
    int calls = 0;
    qint64 lastDone = 0;
    // Progress gets the count of bytes read so far and returns whether to go on.
    const Result all = gatherFrom(bytes, QDate(2026, 1, 1), QDate(2026, 12, 31), [&](qint64 done) {
        ++calls;
        lastDone = done;
        return true;
    });
    QVERIFY(calls >= 2);
    QVERIFY(lastDone > 0 && lastDone <= bytes.size());
    QCOMPARE(all.total.consignments, 40000);
    // The top list has exactly TopCustomers entries, while distinctCustomers counts all 30
    // customers.
    QCOMPARE(all.topCustomers.size(), std::size_t(TopCustomers));
    QCOMPARE(all.distinctCustomers, 30);

    // A progress that answers false at once leaves the result marked cancelled.
    const Result cancelled =
        gatherFrom(bytes, QDate(2026, 1, 1), QDate(2026, 12, 31), [](qint64) { return false; });
    QVERIFY(cancelled.cancelled);
}

void TestStatistics::missingOrUnreadableHistory()
{
    QTemporaryDir dir;
    // A history file that does not exist is no error and gives empty sums.
    const Result missing =
        gather(dir.filePath("history.txt"), QDate(2026, 1, 1), QDate(2026, 12, 31), British);
    QVERIFY(missing.error.isEmpty());
    QCOMPARE(missing.total, Sums{});
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // A folder at that path cannot be read as a file, and that is reported in error.
    const Result folder =
        gather(dir.filePath("folder"), QDate(2026, 1, 1), QDate(2026, 12, 31), British);
    QVERIFY(!folder.error.isEmpty());
}

// Wherever the later part is begun, inside a quoted field, a record over two lines, a damaged
// record or one cut short, the sums come out as from one reading.
void TestStatistics::splitReadingAddsUpAsOneReading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("maxRecordBytes");
    // Thirty tied records under the normal record size limit.
    const QByteArray plain = recordLines(tiedConsignments(30));
    QTest::newRow("records") << plain << recordline::MaxRecordBytes;

    Records quoted = tiedConsignments(12);
    // A quoted CR LF in a name and bare line feeds around a comma in the next field put line ends
    // and separators inside quotes, and a deleted row is inserted among the records.
    quoted[3][1] = "Two\r\nlines";
    quoted[7][2] = "\nHalf,a line\n";
    quoted.insert(5, DeletedRow);
    QTest::newRow("line ends inside quotes") << recordLines(quoted) << recordline::MaxRecordBytes;

    QByteArray overLines = recordLines(tiedConsignments(12));
    // Around each Box pack the separators become line ends, CR LF before and a lone LF after; then
    // each CR LF becomes a lone CR.
    overLines.replace("\",\"Box\",\"", "\"\r\n\"Box\"\n\"");
    QTest::newRow("records over lines, CR alone")
        << overLines.replace("\r\n", "\r") << recordline::MaxRecordBytes;

    Records damaged = tiedConsignments(12);
    // Fields of 300 and 400 characters make two records longer than the 250-byte limit this row
    // sets.
    damaged[4][2] = QString(300, 'x');
    damaged[9][2] = QString(400, 'y');
    QTest::newRow("damaged records") << recordLines(damaged) << qsizetype(250);

    // Dropping the last 40 bytes leaves the final record incomplete.
    QTest::newRow("cut short") << plain.left(plain.size() - 40) << recordline::MaxRecordBytes;
    // Three hand-written records: unquoted fields, a quoted field with blanks around it, a quoted
    // field followed by text, and no line end after the last record.
    QTest::newRow("unquoted, blanks, no last line end")
        << QByteArray("1,Acme,,,,,,,2,0.1,Box,C1,Next Day,02/11/2026,255,,INV\r\n"
                      "  \"2\" , Beta ,,,,,,,1,0.2,Bag,C2,Same Day,03/11/2026,255,0.3,INV\n"
                      "3,\"Acme\"x,,,,,,,3,0.3,Box,C3,Next Day,02/11/2026,255,,INV")
        << recordline::MaxRecordBytes;
}

void TestStatistics::splitReadingAddsUpAsOneReading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, maxRecordBytes);
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    // The expected result is one whole reading under this row's record size limit.
    Reading one = OneReading;
    one.maxRecordBytes = maxRecordBytes;
    const Result expected = gatherFrom(bytes, from, to, {}, one);
    QVERIFY(expected.total.consignments > 0);
    // Each split point from 0 to the end is tried with a 32-byte block and with the default block
    // size, so splits land inside fields, quotes and line ends.
    for (const qsizetype block : {qsizetype(32), HistoryScanner::DefaultBlockSize}) {
        for (qint64 at = 0; at <= bytes.size(); ++at) {
            // The fields as used here: 0 so that the reading is split, then the split point, the
            // block size and the record size limit.
            const Reading split{0, at, block, maxRecordBytes};
            const Result got = gatherFrom(bytes, from, to, {}, split);
            compareStatistics(got, expected);
            // Naming the split point and block size tells which case failed, and QFAIL stops the
            // loops at the first failure.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("split at %1, block %2").arg(at).arg(block)));
        }
    }
}

// A file is read in two places by its handle: by the first line after its middle, or wherever
// it is asked to be.
void TestStatistics::splitReadingOfAFile()
{
    Records records = tiedConsignments(40);
    // A quoted line break in record 20 of 40 puts a line end that does not end a record near the
    // middle of the file.
    records[20][1] = "Line\nbreak";
    const QByteArray bytes = recordLines(records);
    QTemporaryDir dir;
    const QString path = dir.filePath("history.txt");
    writeFile(path, bytes);
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    // Each reading opens its own handle with HistoryScanner::open; a failed open gives an empty
    // Result, which then fails the comparisons.
    const auto fromFile = [&](const Reading& reading) {
        QFile file(path);
        if (!HistoryScanner::open(file))
            return Result{};
        return gather(file, from, to, British, {}, reading);
    };
    const Result expected = fromFile(OneReading);
    QCOMPARE(expected.total.consignments, 40);
    // With no split point given, the reader chooses where to split.
    compareStatistics(fromFile(Reading{0}), expected);
    // Every seventh byte is tried as a split point, up to the end of the file.
    for (qint64 at = 0; at <= bytes.size(); at += 7) {
        compareStatistics(fromFile(Reading{0, at}), expected);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("split at %1").arg(at)));
    }
    // The overload that takes a path opens the file itself, and it must agree too.
    compareStatistics(gather(path, from, to, British), expected);
}

void TestStatistics::splitReadingReportsAndCancelsOnTheCallersThread()
{
    const QByteArray bytes = recordLines(tiedConsignments(70000));
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    // 70000 records make a large history, and its one-part reading is what the split reading must
    // match.
    const Result expected = gatherFrom(bytes, from, to, {}, OneReading);
    QThread* const caller = QThread::currentThread();
    bool onCaller = true;
    qint64 lastDone = 0;
    int calls = 0;
    // Reading{0} splits the reading, yet each progress call must still come on this thread.
    const Result all = gatherFrom(
        bytes, from, to,
        [&](qint64 done) {
            // Once any call comes on another thread, onCaller stays false.
            onCaller = onCaller && QThread::currentThread() == caller;
            lastDone = done;
            ++calls;
            return true;
        },
        Reading{0});
    compareStatistics(all, expected);
    QVERIFY(onCaller);
    QVERIFY(calls >= 2);
    QVERIFY(lastDone > 0 && lastDone <= bytes.size());

    // Cancelled in the first part, and once the first part is done, waiting for the later.
    for (const qint64 at : {qint64(bytes.size() / 2), qint64(0)}) {
        // With the split at the middle, cancelling happens in the first part; with the split at 0
        // the first part is empty, so cancelling is met while waiting for the later part. Either
        // way no partial sums are kept.
        const Result cancelled = gatherFrom(
            bytes, from, to, [](qint64) { return false; }, Reading{0, at});
        QVERIFY(cancelled.cancelled);
        QCOMPARE(cancelled.total, Sums{});
    }
}

void TestStatistics::opensFromTheMenuAndFromHistory()
{
    StatisticsDesk desk;
    // Opens the screen on the fixture, read over the default period.
    Statistics* screen = desk.open(Fixture);
    QVERIFY(screen);
    QCOMPARE(screen->windowTitle(), QStringLiteral("Dispatch Statistics."));
    QVERIFY(Screens::frameOf(screen)->isMaximized());
    QCOMPARE(desk.app->mainWindow()->findChild<QAction*>("dispStats")->text(),
             QStringLiteral("View Dispatch &Statistics"));
    // The default period: this month and the eleven before it, up to the clock's today.
    QCOMPARE(child<QLineEdit>(screen, "FromDate")->text(), QStringLiteral("01/01/2026"));
    QCOMPARE(child<QLineEdit>(screen, "ToDate")->text(), QStringLiteral("14/12/2026"));
    // 6, the same as sumsTheFixture gives for this period.
    QCOMPARE(label(screen, "Consignments"), QStringLiteral("6"));

    // After closing, the history screen's StatisticsButton must open the screen again, maximized
    // and as the active subwindow.
    desk.screens().closeIfOpen("Statistics");
    desk.app->mainWindow()->findChild<QAction*>("dispHist")->trigger();
    auto* history = desk.screens().ifOpen<Form3>();
    QVERIFY(history);
    click(history, "StatisticsButton");
    screen = desk.screens().ifOpen<Statistics>();
    QVERIFY(screen);
    QVERIFY(Screens::frameOf(screen)->isMaximized());
    QCOMPARE(desk.screens().mdiArea()->activeSubWindow(), Screens::frameOf(screen));
}

// The charts come from a module beside the program; without it the screen does not open, says
// why, and the rest of the program goes on.
void TestStatistics::chartsThatCannotBeLoaded()
{
    // The module folder is set to an empty temporary folder, where no chart module can be found.
    QTemporaryDir empty;
    StatisticsDesk desk;
    desk.moduleFolder = empty.path();
    QVERIFY(!desk.open(Fixture));
    QCOMPARE(desk.messages.texts().size(), 1);
    const QString text = desk.messages.texts().first();
    // The message must name the folder that was searched.
    QVERIFY2(text.startsWith(QStringLiteral("The statistics cannot be shown: their charts could "
                                            "not be loaded (")) &&
                 text.contains(empty.path()),
             qPrintable(text));
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Warning!"));
    QVERIFY(!desk.screens().isOpen("Statistics"));
    QVERIFY(desk.app->mainWindow()->isVisible());

    // The history screen's button asks again, and the screen opens once the module is there.
    desk.app->mainWindow()->findChild<QAction*>("dispHist")->trigger();
    click(desk.screens().ifOpen<Form3>(), "StatisticsButton");
    QCOMPARE(desk.messages.texts().size(), 2);
    // Once the module is copied in, the next click opens the screen with no new message, so a
    // failed load is not remembered between attempts.
    QVERIFY(QFile::copy(QDir(QStringLiteral(TAVROLET_MODULE_FOLDER))
                            .filePath(QStringLiteral("libtavrolet_charts.so")),
                        empty.filePath(QStringLiteral("libtavrolet_charts.so"))));
    click(desk.screens().ifOpen<Form3>(), "StatisticsButton");
    QVERIFY(desk.screens().ifOpen<Statistics>());
    QCOMPARE(desk.messages.texts().size(), 2);
}

// Lines that are no whole record, among the others: the figures are those of the others, and
// the skipped lines are said.
void TestStatistics::damagedRecordsAreSaid()
{
    StatisticsDesk desk;
    const QByteArray whole = recordLines(Fixture);
    // The insertion point is just after the first CR LF at or past the middle, which falls between
    // two whole records because the fixture has no quoted line ends.
    const qsizetype at = whole.indexOf("\r\n", whole.size() / 2) + 2;
    // Inserts a blank line and a two-field line; the fixture's figures stay as they were and the
    // state label counts two skipped records.
    Statistics* screen = desk.open(whole.left(at) + "\r\n\"a\",\"b\"\r\n" + whole.mid(at));
    QCOMPARE(label(screen, "Consignments"), QStringLiteral("6"));
    QCOMPARE(label(screen, "DateNotReadable"), QStringLiteral("1"));
    QCOMPARE(label(screen, "StateLabel"), QStringLiteral("2 damaged records were skipped."));
    // Skipped records are reported on the screen, not in a message box.
    QVERIFY(desk.messages.texts().isEmpty());
}

void TestStatistics::workedAsAUserWould()
{
    StatisticsDesk desk;
    Statistics* screen = desk.open(Fixture);
    // The history as written, kept to check at the end that the screen did not change it.
    const QByteArray history = desk.read("history.txt");

    QCOMPARE(label(screen, "Consignments"), QStringLiteral("6"));
    QCOMPARE(label(screen, "Packages"), QStringLiteral("12"));
    QCOMPARE(label(screen, "Weight"), QStringLiteral("21.00"));
    QCOMPARE(label(screen, "CodCount"), QStringLiteral("3"));
    QCOMPARE(label(screen, "CodSum"), QStringLiteral("150.00"));
    QCOMPARE(label(screen, "DateNotReadable"), QStringLiteral("1"));
    QCOMPARE(label(screen, "ItemsNotNumber"), QStringLiteral("1"));
    QCOMPARE(label(screen, "KgsNotNumber"), QStringLiteral("1"));
    QCOMPARE(label(screen, "DeletedRows"), QStringLiteral("1"));

    // Day grouping, then back to months, with the keys of the grouping box.
    auto* grouping = child<QComboBox>(screen, "Grouping");
    // Home picks the first grouping, Day: 1 January to 14 December 2026 is 334 + 14 = 348 days.
    // End picks the last, Month, with 12 rows.
    auto* periods = child<QTableView>(screen, "PeriodTable");
    grouping->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grouping, Qt::Key_Home);
    QCOMPARE(grouping->currentText(), QStringLiteral("Day"));
    QCOMPARE(periods->model()->rowCount(), 348);
    QTest::keyClick(grouping, Qt::Key_End);
    QCOMPARE(grouping->currentText(), QStringLiteral("Month"));
    QCOMPARE(column(periods, 0).last(), QStringLiteral("2026-12"));
    QCOMPARE(periods->model()->rowCount(), 12);

    // A period that takes in December 2025.
    typeDate(screen, "FromDate", "1/12/2025");
    // Reaching back to December 2025 brings in the 31/12/2025 row: 7 consignments and 13 months,
    // the first of them 2025-12 with 1.
    QCOMPARE(label(screen, "Consignments"), QStringLiteral("7"));
    QCOMPARE(periods->model()->rowCount(), 13);
    QCOMPARE(column(periods, 1).first(), QStringLiteral("1"));

    // The period table to CSV, sorted by consignments as the user clicked it, most first.
    QHeaderView* header = periods->horizontalHeader();
    // A click on the Consignments header sorts by it; if that click sorted ascending, a second
    // click makes it descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    if (header->sortIndicatorOrder() == Qt::AscendingOrder)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    desk.files.chooseNext(desk.file("periods.csv"));
    click(screen, "ExportCsv");
    QVERIFY(desk.messages.texts().isEmpty());
    const QByteArray csv = desk.read("periods.csv");
    // The rows with consignments come first, 3, 3 and then 1, and weights are written with two
    // decimals.
    QVERIFY(
        csv.startsWith("\xEF\xBB\xBF\"Period\",\"Consignments\",\"Packages\",\"Weight (kg)\"\r\n"
                       "\"2026-11\",\"3\",\"5\",\"7.50\"\r\n"
                       "\"2026-12\",\"3\",\"7\",\"13.50\"\r\n"
                       "\"2025-12\",\"1\",\"5\",\"5.00\"\r\n"));
    // A header and 13 month rows, each ending in CR LF.
    QCOMPARE(csv.count("\r\n"), 14);

    // The customers' table, its Windows-1252 name as text.
    auto* tabs = child<QTabWidget>(screen, "Charts");
    // Tab 3 is the customers' tab, and ExportCsv exports the table of the tab shown.
    tabs->setCurrentIndex(3);
    QCOMPARE(column(child<QTableView>(screen, "CustomerTable"), 0),
             (QStringList{"Acme Ltd", "Beta Co", "acme ltd", QStringLiteral("Café Noël")}));
    desk.files.chooseNext(desk.file("customers.csv"));
    click(screen, "ExportCsv");
    // The period still reaches December 2025, so Acme Ltd has 4, 9 and 11.50; Café Noël's weight
    // is 0.00 because its "abc" kgs add nothing.
    QCOMPARE(desk.read("customers.csv"),
             QByteArray("\xEF\xBB\xBF\"Customer\",\"Consignments\",\"Packages\",\"Weight (kg)\"\r\n"
                        "\"Acme Ltd\",\"4\",\"9\",\"11.50\"\r\n"
                        "\"Beta Co\",\"1\",\"4\",\"10.50\"\r\n"
                        "\"acme ltd\",\"1\",\"3\",\"4.00\"\r\n"
                        "\"Caf\xC3\xA9 No\xC3\xABl\",\"1\",\"1\",\"0.00\"\r\n"));

    // A file that cannot be written says so.
    desk.files.chooseNext(desk.file("no-such-folder/customers.csv"));
    // A path in a folder that does not exist cannot be written, and a message box says so.
    click(screen, "ExportCsv");
    QCOMPARE(desk.messages.texts().size(), 1);
    QVERIFY(desk.messages.texts().first().startsWith("The table could not be exported: "));

    // A period the wrong way round is refused and the figures stay.
    desk.messages.clear();
    // From 1/12/2025 to 2025-11-30 runs backwards; the figures of the last reading stay.
    typeDate(screen, "ToDate", "2025-11-30");
    QCOMPARE(desk.messages.texts(),
             QStringList{"The first date of the period is after its last date."});
    QCOMPARE(label(screen, "Consignments"), QStringLiteral("7"));
    // So is a period longer than a table can show by days.
    desk.messages.clear();
    // Each box is checked when Enter is pressed, so only the last message is checked, for
    // 01/01/1900 to 01/01/2026, which is 126 years.
    typeDate(screen, "FromDate", "01/01/1900");
    typeDate(screen, "ToDate", "01/01/2026");
    QCOMPARE(desk.messages.texts().last(),
             QStringLiteral("The period can be at most 100 years long."));
    QCOMPARE(label(screen, "Consignments"), QStringLiteral("7"));
    // So is a date no rule reads.
    desk.messages.clear();
    // A text that reads as no date brings the message that gives an example of the expected form.
    typeDate(screen, "ToDate", "soon");
    QCOMPARE(desk.messages.texts(), QStringList{"Please type the first and the last date of the "
                                                "period, for example 14/12/2026."});
    QCOMPARE(label(screen, "Consignments"), QStringLiteral("7"));

    // The screen only reads the history file.
    QCOMPARE(desk.read("history.txt"), history);
}

void TestStatistics::exportsNumbersAsNumbers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("kgs");
    QTest::addColumn<QByteArray>("row");
    // Negative items and kgs are read as numbers, so the sums are negative and are exported as
    // plain numbers, with no apostrophe.
    QTest::newRow("negative sums") << "Acme Ltd"
                                   << "-3"
                                   << "-2.5" << QByteArray(R"("Acme Ltd","1","-3","-2.50")");
    // A name that starts with = gets a leading apostrophe in the CSV.
    QTest::newRow("name like a formula") << "=1+2"
                                         << "2"
                                         << "1" << QByteArray(R"("'=1+2","1","2","1.00")");
    // A name that looks like a negative number gets the apostrophe too, while the -3 packages
    // beside it do not.
    QTest::newRow("name like a negative number") << "-3"
                                                 << "-3"
                                                 << "1" << QByteArray(R"("'-3","1","-3","1.00")");
}

// The customers' table to CSV: a sum is a number to a spreadsheet whatever its sign; only a
// name is guarded against being taken as a formula.
void TestStatistics::exportsNumbersAsNumbers()
{
    QFETCH(QString, name);
    QFETCH(QString, items);
    QFETCH(QString, kgs);
    QFETCH(QByteArray, row);
    StatisticsDesk desk;
    Statistics* screen =
        desk.open({consignment(name, items, kgs, "Box", "Next Day", "02/11/2026")});
    // Tab 3 holds the customers' table, so ExportCsv writes that table.
    child<QTabWidget>(screen, "Charts")->setCurrentIndex(3);
    desk.files.chooseNext(desk.file("customers.csv"));
    click(screen, "ExportCsv");
    QVERIFY(desk.messages.texts().isEmpty());
    // One customer with one consignment: the file is the header and the given row.
    QCOMPARE(desk.read("customers.csv"),
             "\xEF\xBB\xBF\"Customer\",\"Consignments\",\"Packages\",\"Weight (kg)\"\r\n" + row +
                 "\r\n");
}

void TestStatistics::savesTheChart()
{
    StatisticsDesk desk;
    Statistics* screen = desk.open(Fixture);
    // Tab 1 is the service chart, and both exports save the chart of the tab shown.
    child<QTabWidget>(screen, "Charts")->setCurrentIndex(1);
    desk.files.chooseNext(desk.file("services.png"));
    click(screen, "ExportPng");
    desk.files.chooseNext(desk.file("services.pdf"));
    click(screen, "ExportPdf");
    QVERIFY(desk.messages.texts().isEmpty());
    const QImage png(desk.file("services.png"));
    // The PNG has the pixel size of the chart view.
    QCOMPARE(png.size(), child<QChartView>(screen, "ServiceChart")->size());
    QCOMPARE(pdftools::pages(desk.file("services.pdf")), 1);
    QVERIFY(pdftools::text(desk.file("services.pdf")).contains("Consignments by service"));

    // A path that cannot be written gives a message box.
    desk.files.chooseNext(desk.file("no-such-folder/services.pdf"));
    click(screen, "ExportPdf");
    QCOMPARE(desk.messages.texts().size(), 1);
    QVERIFY(desk.messages.texts().first().startsWith("The chart could not be saved: "));
}

void TestStatistics::chartThatDidNotReachTheDiskIsNotSaved_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("cause");
    for (const bool fullDisk : {true, false}) {
        // Each way of failing has its own cause in the message: a full disk, or a close that
        // fails.
        const char* cause = fullDisk ? "No space left on device" : "Input/output error";
        // Each export button is tried with each cause, four rows in all.
        QTest::addRow("PNG, %s", cause) << "ExportPng"
                                        << "services.png" << fullDisk << cause;
        QTest::addRow("PDF, %s", cause) << "ExportPdf"
                                        << "services.pdf" << fullDisk << cause;
    }
}

// A chart whose bytes fail on the way to the disk, at the last flush or only when the file is
// closed, is not saved: the user is told which file and why, and the old one stays.
void TestStatistics::chartThatDidNotReachTheDiskIsNotSaved()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(bool, fullDisk);
    QFETCH(QString, cause);
    StatisticsDesk desk;
    Statistics* screen = desk.open(Fixture);
    child<QTabWidget>(screen, "Charts")->setCurrentIndex(1);
    const QString folder = desk.file("charts");
    QVERIFY(QDir().mkpath(folder));
    std::optional<SmallDisk> disk;
    // A full disk needs SmallDisk mounted on the folder; where it cannot be mounted, the row is
    // skipped with the reason.
    if (fullDisk) {
        disk.emplace(folder);
        if (!disk->mounted())
            QSKIP(qPrintable(disk->reason()));
    }
    const QString path = QDir(folder).filePath(name);
    // An old file is put there first, to show that it survives the failed save.
    writeFile(path, "old chart");
    std::optional<failingsync::FailNext> failingClose;
    // Either the disk is filled before saving or the next close in the folder is made to fail.
    if (fullDisk)
        disk->fill();
    else
        failingClose.emplace(failingsync::Call::Close, folder);
    desk.files.chooseNext(path);
    click(screen, button);
    // The message gives the path with native separators, then the cause.
    QCOMPARE(desk.messages.texts(),
             QStringList{QStringLiteral("The chart could not be saved: Cannot write %1: %2")
                             .arg(QDir::toNativeSeparators(path), cause)});
    QCOMPARE(readFile(path), QByteArray("old chart"));
}

void TestStatistics::workedByKeyboard()
{
    StatisticsDesk desk;
    Statistics* screen = desk.open(Fixture);
    // Tab goes through the dates, the grouping, the Show button, the chart tabs, the table and the
    // three exports, in that order.
    QCOMPARE(keyboardaccess::tabChain(screen),
             QStringList({"FromDate", "ToDate", "Grouping", "ShowButton", "ChartTabs",
                          "PeriodTable", "ExportCsv", "ExportPng", "ExportPdf"}));
    const QStringList names{"FromDate: From:", "ToDate: To:", "Grouping: Group by:",
                            "PeriodTable: Consignments per period"};
    QCOMPARE(keyboardaccess::announced(screen, names), names);
    // The alt keys of the tabs reach every chart.
    QTest::keyClick(screen, Qt::Key_V, Qt::AltModifier);
    // Alt+V switches to tab 1, the service chart.
    QCOMPARE(child<QTabWidget>(screen, "Charts")->currentIndex(), 1);
}

void TestStatistics::groupingFitsThePeriod_data()
{
    QTest::addColumn<int>("pickedKey"); // the grouping box's key the user presses first, if any
    QTest::addColumn<QDate>("from");    // none: the period the screen opens with
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<int>("periods");
    // At opening the period is 348 days, more than 60, and its ISO weeks, from the week of
    // Thursday 1 January to that of Monday 14 December, number 51, so weeks are chosen.
    QTest::newRow("as it opens: 51 weeks") << 0 << QDate() << "Week" << 51;
    // 16 October to 14 December is 16 + 30 + 14 = 60 days, the most that is shown by day; one more
    // day brings weeks, here the ten ISO weeks from Monday 12 October.
    QTest::newRow("60 days") << 0 << QDate(2026, 10, 16) << "Day" << 60;
    QTest::newRow("61 days") << 0 << QDate(2026, 10, 15) << "Week" << 10;
    // From Monday 27 October 2025 the period covers 60 ISO weeks; from Sunday the 26th it covers
    // 61, so months are chosen, October 2025 to December 2026 being 15.
    QTest::newRow("60 weeks") << 0 << QDate(2025, 10, 27) << "Week" << 60;
    QTest::newRow("61 weeks") << 0 << QDate(2025, 10, 26) << "Month" << 15;
    // Past 60 weeks months are chosen however many there are: 61 from December 2021.
    QTest::newRow("61 months") << 0 << QDate(2021, 12, 1) << "Month" << 61;
    // A grouping the user picked stays: months over 60 days give 3 rows, and days from 1 January
    // 2025 to 14 December 2026 give 365 + 348 = 713.
    QTest::newRow("months picked, a short period")
        << int(Qt::Key_End) << QDate(2026, 10, 16) << "Month" << 3;
    QTest::newRow("days picked, a long period")
        << int(Qt::Key_Home) << QDate(2025, 1, 1) << "Day" << 713;
}

// The grouping fits the period, the finest to draw it in at most about 60 bars, until the user
// picks one.
void TestStatistics::groupingFitsThePeriod()
{
    QFETCH(int, pickedKey);
    QFETCH(QDate, from);
    QFETCH(QString, grouping);
    QFETCH(int, periods);
    StatisticsDesk desk;
    Statistics* screen = desk.open(Fixture);
    auto* box = child<QComboBox>(screen, "Grouping");
    // A pickedKey of 0 leaves the grouping to the screen.
    if (pickedKey != 0) {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key(pickedKey));
    }
    // An invalid from keeps the period the screen opens with.
    if (from.isValid())
        typeDate(screen, "FromDate", British.toString(from, QLocale::ShortFormat));
    QCOMPARE(box->currentText(), grouping);
    QCOMPARE(child<QTableView>(screen, "PeriodTable")->model()->rowCount(), periods);
    // The period chart's title follows the grouping, in lower case.
    QVERIFY(child<QChartView>(screen, "PeriodChart")
                ->chart()
                ->title()
                .startsWith(QStringLiteral("Consignments per ") + grouping.toLower()));
    QVERIFY(desk.messages.texts().isEmpty());
}

// A chart is drawn when its tab is shown, from the latest reading: a hidden one waits for it,
// and its export is of the chart as drawn then.
void TestStatistics::chartDrawnWhenItsTabIsShown()
{
    StatisticsDesk desk;
    Statistics* screen = desk.open(Fixture);
    // At opening only the chart of the tab shown is drawn: the period chart has the 6 consignments
    // and the service chart has nothing.
    QCOMPARE(barsConsignments(screen, "PeriodChart"), 6);
    QCOMPARE(slices(screen, "ServiceChart"), QStringList());
    clickTab(screen, 1);
    const QStringList services{"Next Day: 3", "Same Day: 2", "48 Hours: 1"};
    QCOMPARE(slices(screen, "ServiceChart"), services);
    clickTab(screen, 0);

    // A reading redraws the chart in sight at once; the others when next shown.
    typeDate(screen, "FromDate", "1/12/2025");
    // Changing the period while tab 0 is shown redraws the period chart to 7, but the service
    // chart keeps its earlier slices until its tab is shown.
    QCOMPARE(barsConsignments(screen, "PeriodChart"), 7);
    QCOMPARE(slices(screen, "ServiceChart"), services);
    clickTab(screen, 1);
    const QStringList wider{"Next Day: 4", "Same Day: 2", "48 Hours: 1"};
    // The 2025 row is Next Day, which makes it 4.
    QCOMPARE(slices(screen, "ServiceChart"), wider);
    desk.files.chooseNext(desk.file("services.pdf"));
    click(screen, "ExportPdf");
    QVERIFY(desk.messages.texts().isEmpty());
    // The PDF is of the chart as it was redrawn.
    QVERIFY(pdftools::text(desk.file("services.pdf")).contains("Next Day: 4"));

    // The customers' chart, first drawn when its tab is shown.
    QCOMPARE(barsConsignments(screen, "CustomerChart"), 0);
    // The customers' chart adds up the top customers' consignments: 4 + 1 + 1 + 1 = 7.
    clickTab(screen, 3);
    QCOMPARE(barsConsignments(screen, "CustomerChart"), 7);
}

// QTEST_MAIN supplies main, which creates the application that the widget tests need and runs each
// slot.
QTEST_MAIN(TestStatistics)
#include "test_statistics.moc"
