/*
 * Tests the dispatch history from the file format up to the History screen. The first tests
 * compare two parsers of the history file: RecordLineReader, read through readerRecords, serves as
 * the reference. HistoryScanner, read through scannerRecords, must match it in records, damaged
 * count and truncation at every block size. Further tests check the pick-list values, search,
 * statistics and append paths directly. The remaining tests drive Form3 through a TestDesk,
 * covering layout, search, cancelling, reprinting, export and keyboard use. Records are built with
 * consignment and written with recordLines. HistoryDesk writes history.txt before the desk starts,
 * so each screen test opens on a known file.
 */
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "core/common/code_page.h"
#include "core/common/job_failure.h"
#include "core/common/twips.h"
#include "core/dispatch/label_job.h"
#include "core/dispatch/record_line.h"
#include "core/history/dispatch_statistics.h"
#include "core/history/file_history.h"
#include "core/history/history_columns.h"
#include "core/history/history_index.h"
#include "core/history/history_scanner.h"
#include "core/history/history_search.h"
#include "core/printing/label_stock.h"
#include "core/printing/recording_surface.h"
#include "dialog_hook.h"
#include "file_tools.h"
#include "keyboard_access.h"
#include "pdf_tools.h"
#include "screen_tools.h"
#include "screens/common/msflexgrid.h"
#include "screens/dispatch/flex.h"
#include "screens/history/form3.h"
#include "screens/printing/print_opt.h"
#include "screens/printing/qt_printer_facility.h"
#include "screens/settings/form2.h"
#include "screens/shell/mdi_form1.h"
#include "screens/shell/picture_button.h"
#include "small_disk.h"
#include "test_desk.h"

using namespace screentools;

namespace
{

using Records = QList<QStringList>;

// A consignment with the fields the search looks at; the rest tell the columns apart.
QStringList consignment(const QString& name, const QString& postCode, const QString& items,
                        const QString& consigNo, const QString& date, const QString& colour = "255",
                        const QString& invoice = "INV")
{
    // Seventeen fields in file order. The name is at 1, the post code at 6, the Att text at 7,
    // items at 8, the consignment number at 11, the date at 13, the colour at 14 and the invoice
    // at 16. Fixture[f][8] and the fieldOf table in searchFillsRowsAndDetails rely on these
    // positions.
    return {"1",   name,  "1 High St", "Unit 2",   "Leeds", "W Yorks", postCode, "Jo 0113", items,
            "2.5", "Box", consigNo,    "Next Day", date,    colour,    "5.00",   invoice};
}

// The history the search tests run on.
const Records Fixture = {
    consignment("Acme Ltd", "LS1 1AA", "2", "C100", "14/12/2026"),
    consignment("Beta Co", "LS2 2BB", "1", "C101", "15/12/2026", "65280", ""),
    consignment("Acme Ltd", "LS1 1AA", "3", "C102", "16/12/2026", ""),
    consignment("Gamma", "BD1 1CC", "1", "C103", "14/12/2026", "red"),
    consignment("Delta", "LS2 2BB", "5", "C104", ""),
    consignment("acme ltd", "HX1 1DD", "2", "C105", "17/12/2026"),
    consignment("Acme Ltd", "YO1 1EE", "4", "C106", "18/12/2026"),
    consignment(QStringLiteral("Café Noël"), "W1 1AA", "1", "C107", "19/12/2026"),
};

// What a reader makes of a file: its records until its end, whether it then failed reading
// past the end (the scanner: found the file ending inside a record), the records it skipped
// as damaged, and the room its buffer took.
struct Read {
    Records records;
    bool cutShort = false;
    qsizetype damaged = 0;
    // room is only bounded in damagedRecordsSkipped. scannerAgreesWithReader never compares it, so
    // the two parsers may buffer differently.
    qsizetype room = 0;
};

// Reads records until atEnd, asking for exactly FieldCount fields each time. A JobFailure from
// readFields ends the loop and sets cutShort, keeping the records read before it. The damaged
// count and buffer room are read after the loop on both paths, so a cut-short read still reports
// them.
Read readerRecords(QIODevice& device)
{
    RecordLineReader reader(device, DispatchRecord::FieldCount, recordline::MaxRecordBytes,
                            recordline::RecordEnd::AtLineEnd);
    Read out;
    try {
        while (!reader.atEnd())
            out.records.append(reader.readFields(DispatchRecord::FieldCount));
    } catch (const JobFailure&) {
        out.cutShort = true;
    }
    out.damaged = reader.damaged();
    out.room = reader.bufferRoom();
    return out;
}

// Wraps the bytes in a read-only QBuffer, so test data can go to either parser with no file on
// disk.
Read readerRecords(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readerRecords(buffer);
}

// Steps the scanner with next() until it returns false. Each record's fields are turned into a
// QStringList so the result compares directly with readerRecords. cutShort, damaged and blockRoom
// are read only once scanning has stopped.
Read scannerRecords(QIODevice& device, qsizetype blockSize)
{
    HistoryScanner scanner(device, blockSize);
    Read out;
    while (scanner.next()) {
        QStringList fields;
        // Each field view is decoded from Windows-1252 into an owned QString at once. The record
        // kept in out therefore holds its own text, not the scanner's bytes.
        for (const QByteArrayView f : scanner.fields())
            fields.append(codepage::fromWindows1252(f));
        out.records.append(fields);
    }
    out.cutShort = scanner.cutShort();
    out.damaged = scanner.damaged();
    out.room = scanner.blockRoom();
    return out;
}

// Same as the byte overload of readerRecords: an in-memory read-only buffer handed to the device
// overload.
Read scannerRecords(const QByteArray& bytes, qsizetype blockSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return scannerRecords(buffer, blockSize);
}

// A line far longer than any record, as a line that lost its line end makes.
const QByteArray Overlong(3 * recordline::MaxRecordBytes, 'x');

// A TestDesk that opens the History screen on a given history and can replace the printer choice.
// The reprint tests then run without a real dialog.
struct HistoryDesk : TestDesk {
    // Encodes the records as history lines and forwards them to the byte overload, so both
    // overloads open the screen the same way.
    Form3* open(const Records& history) { return open(recordLines(history)); }
    // history.txt is written before start(), so the file is in place before the desk starts and
    // the screen is opened. The main window is then fixed at 1024 x 768 before dispHist is
    // triggered. The layout checks in opensAsDescribed measure against that width. Returns null if
    // the action opened no Form3, which callers check with QVERIFY.
    Form3* open(const QByteArray& history)
    {
        write("history.txt", history);
        start();
        nameTheCompany();
        // The smallest screen the program is laid out for.
        QWidget* main = app->mainWindow();
        main->showNormal();
        main->resize(1024, 768);
        // The resize may take effect after the call returns, so the size is polled. qFatal stops
        // the whole run, because every layout check would fail at any other size.
        if (!QTest::qWaitFor([main] { return main->size() == QSize(1024, 768); }))
            qFatal("the main window keeps its size");
        // Opens the screen through the same menu action a user would, not by naming the screen
        // directly.
        main->findChild<QAction*>("dispHist")->trigger();
        return screens().ifOpen<Form3>();
    }

    // The printer choice as a dialog that closes as soon as it opens, its openings counted.
    void closePrintOptAtOnce()
    {
        // Redefines the PrintOpt screen as a bare dialog. Its reject is queued with the dialog as
        // context, so it runs on the first event-loop turn once the dialog is shown, and the
        // dialog closes as rejected with no input. printOpts counts how often a reprint got as far
        // as the printer choice; the refusal tests expect it to stay 0.
        screens().define("PrintOpt", Screens::Kind::Dialog, [this](Screens&) {
            ++printOpts;
            auto* d = new QDialog;
            QTimer::singleShot(0, d, &QDialog::reject);
            return d;
        });
    }
    // Counts openings of the replaced PrintOpt screen. Starts at 0 for each desk.
    int printOpts = 0;
};

} // namespace

// QTest runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name without the suffix.
class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    void scannerAgreesWithReader_data();
    void scannerAgreesWithReader();
    void damagedRecordsSkipped_data();
    void damagedRecordsSkipped();
    void misshapenLinesHideNothing_data();
    void misshapenLinesHideNothing();
    void killedAppendLeavesTheJobWholeOrOut();
    void pickListsSortLikeTheirTexts();
    void pickListsKeepEveryDistinctValue();
    void pickListPrefixAndLookUp();

    void opensAsDescribed();
    void pictureButtonOpensIt();
    void pickListsFromTheFile();
    void staleIndexShowsTheFile();
    void typingKeepsWhatWasTyped();
    void searchFinds_data();
    void searchFinds();
    void searchFillsRowsAndDetails();
    void cancelledSearchKeepsTheRowsFound();
    void cancelledOpeningLeavesTheListsEmpty();
    void reprintOfAChangedHistoryIsRefused();
    void rowCountAndResultLine_data();
    void rowCountAndResultLine();
    void damagedRecordsShown_data();
    void damagedRecordsShown();
    void clearKeepsThePickLists();
    void missingOrUnreadableHistory_data();
    void missingOrUnreadableHistory();
    void printLabelsClosesIt();
    void reprintSelectedRows_data();
    void reprintSelectedRows();
    void reprintThroughTheQueue();
    void reprintOnTheStockChosenForIt();
    void reprintAsksAboutAnEmptyCompanyName();
    void exportWritesTheResultsAsShown();
    void exportOnAFullDiskKeepsTheOldFile();
    void workedByKeyboard();
};

// Each row is a byte string that both parsers read; readerRecords' result is the expected one. The
// rows cover well-formed, oddly quoted, badly ended, over-long and randomly damaged input.
void TestHistory::scannerAgreesWithReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = recordLines(Fixture);
    QTest::newRow("records as written") << whole;
    QTest::newRow("quoted field holding commas")
        << recordLines({consignment("Smith, Jones, and Co", "LS1", "1", "C,1", "1/1/2026")});
    // Ten bytes starting at the quoted "Jo 0113" are its nine bytes and the comma after them.
    // Replacing them with CR LF ends the first record after field 6, giving a line of seven
    // fields. The rest of that record follows as a line of nine fields.
    QByteArray shortLine = recordLines(Fixture.mid(0, 2));
    shortLine.replace(shortLine.indexOf("\"Jo 0113\""), 10, "\r\n");
    // Fields whose whole text is a separator or a quote, inside quotes. A parser that splits
    // before unquoting would see extra fields here.
    QTest::newRow("fields that are a lone comma or quote-comma-quote")
        << recordLines({consignment(",", "\",\"", ",", "C1", "1/1/2026"),
                        consignment("A", ",,", "\",", "\"\"", "1/1/2026")});
    QTest::newRow("short line") << shortLine + whole;
    QTest::newRow("no CR LF at the end") << whole.chopped(2);
    // The record is built as UTF-8 text and written as Windows-1252 bytes. This puts code-page
    // letters above ASCII in the file, which the scanner decodes with codepage::fromWindows1252.
    QTest::newRow("Windows-1252 letters") << codepage::toWindows1252(QString::fromUtf8(
        recordLines({consignment(QStringLiteral("Ærø Šťžœ €"), "ÅÄÖ", "1", "C€", "1/1/2026")})));
    // One line of seventeen fields mixing a leading blank, a tab, text after a closing quote,
    // unquoted fields and blanks before a comma. Whatever the reader makes of it, the scanner must
    // make the same.
    QTest::newRow("blanks, unquoted fields, text after quotes")
        << QByteArray(" \"1\",\t\"A\"x,B,\"C\"  ,D,E,F,G,H,I,J,K,L,M,N,O,P\r\n") + whole;
    // The same records once with lone LF line ends and once with lone CR line ends, one after the
    // other.
    QTest::newRow("bare LF and CR line ends")
        << QByteArray(whole).replace("\r\n", "\n") + QByteArray(whole).replace("\r\n", "\r");
    QTest::newRow("blank line") << whole + "\r\n" + whole;
    QTest::newRow("file ends inside a record") << whole + "\"1\",\"x\"\r\n";
    // The quote before x,y is never closed. The comma, the CR LF and the final z all fall inside
    // the open field up to the end of the file.
    QTest::newRow("unclosed quote runs to the end") << whole + "\"1\",\"x,y\r\nz";
    QTest::newRow("only blanks after the last record") << whole + "  ";
    QTest::newRow("empty file") << QByteArray();
    // Larger than the reader's chunks, with lines of every length crossing their edges.
    QByteArray big;
    // Builds about 300 KiB. Names grow by one byte each record and wrap after 96, so record
    // lengths vary byte by byte. Every fifth record is followed by a one-field line, so record
    // ends and short lines fall at many offsets across the reader's chunks.
    for (int i = 0; big.size() < 300 * 1024; ++i)
        big += recordLines({consignment(QString(i % 97, u'x') + ", Ltd", "LS", "1", "C", "d")}) +
               (i % 5 == 0 ? QByteArray("\"short\"\r\n") : QByteArray());
    QTest::newRow("larger than a chunk") << big;
    // Over-long lines ended once by a lone CR and once by a lone LF, each followed by good
    // records.
    QTest::newRow("over-long lines, bare CR and LF")
        << whole + Overlong + "\r" + whole + Overlong + "\n" + whole;
    // The line is MaxRecordBytes - 1 bytes of x, then CR LF. Counted from the line's start, the CR
    // is its MaxRecordBytes-th byte and the LF the one after. The line end therefore straddles the
    // limit.
    QTest::newRow("over-long line split from its LF")
        << whole + Overlong.left(recordline::MaxRecordBytes - 1) + "\r\n" + whole;
    // An over-long line with no line end as the last thing in the file.
    QTest::newRow("over-long last line") << whole + Overlong;
    // Records as written, with a quote, comma, blank or line end put in or taken out here and
    // there: each record near such a change is split the long way, the others quickly.
    QRandomGenerator random(11);
    QByteArray changed;
    // Two thousand records with names of 0 to 49 n's. About one in three gets a single byte
    // replaced or removed.
    for (int i = 0; i < 2000; ++i) {
        QByteArray line = recordLines({consignment(QString(i % 50, u'n'), "LS", "1", "C", "d")});
        if (random.bounded(3) == 0) {
            // Mostly where a quote, comma or line end stands.
            QList<int> marked;
            // Collects the positions of quotes, commas, CRs and LFs. Every encoded record has
            // quotes, so the list is never empty and bounded never gets 0.
            for (int at = 0; at < line.size(); ++at) {
                if (QByteArrayView("\",\r\n").contains(line[at]))
                    marked.append(at);
            }
            // One change in four falls on any byte of the line; the rest fall on a quote, comma or
            // line-end byte.
            const int at = random.bounded(4) == 0 ? random.bounded(int(line.size()))
                                                  : marked[random.bounded(int(marked.size()))];
            // The replacement is one of seven bytes, covering quoting, separating, blanks, line
            // ends and plain text. Otherwise the byte at the chosen position is removed.
            const char marks[] = {'"', ',', ' ', '\t', '\r', '\n', 'x'};
            if (random.bounded(2))
                line[at] = marks[random.bounded(int(sizeof marks))];
            else
                line.remove(at, 1);
        }
        changed += line;
    }
    QTest::newRow("records changed here and there") << changed;
}

// The reader's result is the reference. The scanner is run at several block sizes; with 1-byte
// blocks, every byte is a block edge. Records, cut-short state and damaged count must match at
// each size. Buffer room is not compared.
void TestHistory::scannerAgreesWithReader()
{
    QFETCH(QByteArray, bytes);
    const Read expected = readerRecords(bytes);
    for (const qsizetype block : {qsizetype(1), qsizetype(7), qsizetype(100), qsizetype(4096),
                                  HistoryScanner::DefaultBlockSize}) {
        const Read got = scannerRecords(bytes, block);
        QCOMPARE(got.records, expected.records);
        QCOMPARE(got.cutShort, expected.cutShort);
        QCOMPARE(got.damaged, expected.damaged);
    }
}

// before holds the first two Fixture records and after the rest. Most rows expect Fixture whole,
// so the damage is dropped and nothing around it is lost.
void TestHistory::damagedRecordsSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("expected");
    QTest::addColumn<int>("damaged");
    const QByteArray before = recordLines(Fixture.mid(0, 2));
    const QByteArray after = recordLines(Fixture.mid(2));
    QTest::newRow("over-long line between records")
        << before + Overlong + "\r\n" + after << Fixture << 1;
    // A well-formed record made too long by a name of three times the limit.
    QTest::newRow("record with an over-long field")
        << before +
               recordLines({consignment(QString::fromLatin1(Overlong), "LS1", "1", "C1", "d")}) +
               after
        << Fixture << 1;
    // A quote opened and never closed before the line end. The over-long quoted field must not
    // take the records after it.
    QTest::newRow("unclosed quote past the limit")
        << before + "\"1\",\"" + Overlong + "\r\n" + after << Fixture << 1;
    QTest::newRow("two in a row, bare LF and CR")
        << before + Overlong + "\n" + Overlong + "\r" + after << Fixture << 2;
    // With nothing after the over-long line, only the first two records remain and one line is
    // counted as damaged. The test still expects cutShort false.
    QTest::newRow("last line without a line end") << before + Overlong << Fixture.mid(0, 2) << 1;
    // The longest record that is whole: its line end is its last byte within the limit.
    const qsizetype rest = recordLines({consignment("", "LS1", "1", "C1", "d")}).size();
    const QStringList longest =
        consignment(QString(recordline::MaxRecordBytes - rest, u'y'), "LS1", "1", "C1", "d");
    // Inserted at index 2, so the expected list matches the bytes: before, then the longest
    // record, then after.
    Records withLongest = Fixture;
    withLongest.insert(2, longest);
    QTest::newRow("record just within the limit")
        << before + recordLines({longest}) + after << withLongest << 0;
    // One byte more, and the records after it in the same read.
    const QStringList overLimit =
        consignment(QString(recordline::MaxRecordBytes - rest + 1, u'y'), "LS1", "1", "C1", "d");
    QTest::newRow("record just past the limit")
        << before + recordLines({overLimit}) + after << Fixture << 1;
}

// A record longer than the limit is damaged data: both readers skip it, count it, and go on
// with the records after it, without ever holding it whole.
void TestHistory::damagedRecordsSkipped()
{
    // Uses a real file, not a buffer, so both parsers read from a QFile as the screen does.
    QFETCH(QByteArray, bytes);
    QFETCH(Records, expected);
    QFETCH(int, damaged);
    QTemporaryDir dir;
    QFile file(dir.filePath("history.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    // Each parser's reported room must stay within four times the record limit. On failure the
    // room is printed.
    const qsizetype bound = 4 * recordline::MaxRecordBytes;
    // The file is reopened for each parser, so both start at offset 0.
    for (const bool scanner : {false, true}) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Read got =
            scanner ? scannerRecords(file, HistoryScanner::DefaultBlockSize) : readerRecords(file);
        file.close();
        QCOMPARE(got.records, expected);
        QCOMPARE(got.damaged, damaged);
        // Skipped damage is not truncation: neither parser may report the file as ending inside a
        // record.
        QVERIFY(!got.cutShort);
        QVERIFY2(got.room <= bound, qPrintable(QString::number(got.room)));
    }
}

// whole is the number of good records expected and damaged the number of lines skipped. Each row
// sets misshapen lines between one hundred records on each side.
void TestHistory::misshapenLinesHideNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("damaged");
    Records first, second;
    for (int i = 0; i < 100; ++i) {
        first << consignment(QStringLiteral("Name %1").arg(i), "LS1", "1",
                             QStringLiteral("A%1").arg(i), "14/12/2026");
        second << consignment(QStringLiteral("Name %1").arg(i), "LS2", "2",
                              QStringLiteral("B%1").arg(i), "14/12/2026");
    }
    const QByteArray before = recordLines(first);
    const QByteArray after = recordLines(second);
    // Forty-one quoted fields: the first, then forty more each after a comma.
    QByteArray fortyOne = "\"x\"";
    for (int i = 1; i < 41; ++i)
        fortyOne += ",\"x\"";
    // Truncating at the last comma drops the invoice field and the CR LF. This leaves sixteen
    // fields, which the row ends with a lone LF.
    QByteArray sixteen = recordLines({consignment("Short", "LS3", "1", "C1", "14/12/2026")});
    sixteen.truncate(sixteen.lastIndexOf(','));
    QTest::newRow("blank line") << before + "\r\n" + after << 200 << 1;
    QTest::newRow("line of 3 fields") << before + "\"a\",\"b\",\"c\"\r\n" + after << 200 << 1;
    QTest::newRow("line of 41 fields") << before + fortyOne + "\r\n" + after << 200 << 1;
    QTest::newRow("line of 16 fields, bare LF") << before + sixteen + "\n" + after << 200 << 1;
    // Four bad lines in a row: a blank CR LF line, a line of blanks, one quoted field ended by CR,
    // and the forty-one-field line ended by LF.
    QTest::newRow("several in a row")
        << before + "\r\n  \r\n\"a\"\r" + fortyOne + "\n" + after << 200 << 4;
    // A CR LF inside a quoted name belongs to the field. The line is one whole record, so 201 are
    // read and none are damaged.
    QTest::newRow("quoted line end")
        << before + recordLines({consignment("Two\r\nLines", "LS3", "1", "C1", "14/12/2026")}) +
               after
        << 201 << 0;
    // Two fields with no line end close the file. They count neither as a record nor as damage.
    QTest::newRow("torn last record") << before + after + "\"1\",\"Torn" << 200 << 0;
}

// A line that is not a whole record is skipped and counted; the records after it are read as
// written, by the scanner, the search and the statistics alike, and a job appended after it
// is read whole.
void TestHistory::misshapenLinesHideNothing()
{
    // check reads the file three ways: scanner, search and statistics. Every record is dated
    // 14/12/2026, so a date search must find exactly as many as the scanner reads. The statistics
    // for 2026 must count the same number of consignments.
    QFETCH(QByteArray, bytes);
    QFETCH(int, whole);
    QFETCH(int, damaged);
    QTemporaryDir dir;
    const QString path = dir.filePath("history.txt");
    writeFile(path, bytes);
    const auto check = [&](int records) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Read read = scannerRecords(file, HistoryScanner::DefaultBlockSize);
        QCOMPARE(read.records.size(), records);
        QCOMPARE(read.damaged, damaged);

        historysearch::Query query;
        query.date = QStringLiteral("14/12/2026");
        const historysearch::Matches found = historysearch::search(path, query);
        QCOMPARE(found.size(), records);
        QCOMPARE(found.damaged(), damaged);
        // The last match carries the date too, so the search reached the final record, past the
        // misshapen lines.
        QCOMPARE(found.field(found.size() - 1, recordfield::Date), QStringLiteral("14/12/2026"));

        const dispatchstatistics::Result sums =
            dispatchstatistics::gather(path, QDate(2026, 1, 1), QDate(2026, 12, 31),
                                       QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(sums.total.consignments, records);
        // Every date in the file is in the searched form, so none may count as unreadable.
        QCOMPARE(sums.dateNotReadable, 0);
        QCOMPARE(sums.damaged, damaged);
    };
    check(whole);

    DispatchRecord next =
        DispatchRecord::fromFields(consignment("Next", "LS4", "1", "N1", "14/12/2026"));
    // Appends one record through the single-label job. It must be read whole after each kind of
    // misshapen line or torn tail. In the torn row, damaged stays 0 and the new record is last, so
    // the torn bytes do not join it.
    labeljob::runSingleLabelJob(next, QLocale::c(), dir.filePath("printlabels.txt"), path);
    check(whole + 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The appended record is the last one read, field for field.
    QCOMPARE(scannerRecords(file, HistoryScanner::DefaultBlockSize).records.last(), next.fields());
}

// A desk killed (SIGKILL) while it appends jobs of many records: the history then holds whole
// jobs only, once the next use of it has cut away a job written in part.
void TestHistory::killedAppendLeavesTheJobWholeOrOut()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history.txt");
    const QString note = FileHistory::appendNotePath(path);
    historysearch::Query all;
    // A post code of exactly LS1. The search matches whole field text only, so the Fixture records
    // (post codes LS1 1AA and LS2 2BB) are not found. Only the appended A and B jobs can match.
    all.postCode = QStringLiteral("LS1");

    // As a kill inside the write leaves it, and as one just after it: the part is cut away,
    // the whole job kept.
    const QByteArray before = recordLines(Fixture.mid(0, 2));
    const QByteArray lines = recordLines({consignment("A", "LS1", "1", "C1", "14/12/2026"),
                                          consignment("B", "LS1", "1", "C2", "14/12/2026")});
    const QByteArray sizes =
        QByteArray::number(before.size()) + ' ' + QByteArray::number(before.size() + lines.size());
    // The file is 40 bytes short of the job's end, as a kill inside the write leaves it. Searching
    // must cut it back to before, find nothing and delete the note.
    writeFile(path, before + lines.left(lines.size() - 40));
    writeFile(note, sizes);
    QCOMPARE(FileHistory(path).search(all).size(), 0);
    QCOMPARE(readFile(path), before);
    QVERIFY(!QFile::exists(note));
    // The job is whole but the note was left behind, as a kill just after the write leaves it. The
    // job is kept, both records are found and the note is removed.
    writeFile(path, before + lines);
    writeFile(note, sizes);
    QCOMPARE(FileHistory(path).search(all).size(), 2);
    QCOMPARE(readFile(path), before + lines);
    QVERIFY(!QFile::exists(note));
    // Removed so the killed rounds start from no file.
    QFile::remove(path);

    // Each job is ten thousand records, so a kill lands inside a job's write far more often than
    // between jobs.
    constexpr int JobSize = 10000;
    std::vector<DispatchRecord> job;
    for (int i = 0; i < JobSize; ++i)
        job.push_back(
            DispatchRecord::fromFields(consignment(QStringLiteral("Name %1").arg(i), "LS1", "1",
                                                   QStringLiteral("C%1").arg(i), "14/12/2026")));
    QRandomGenerator random(5);
    // Twelve rounds share one growing file. Each round the child appends whole jobs without end
    // and is killed after 20 to 50 ms. A search must then see a multiple of JobSize records, no
    // damage, and no note left.
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        // The child never leaves this loop, so it never reaches the test's checks. The SIGKILL is
        // its only end.
        if (child == 0) {
            FileHistory history(path);
            for (;;)
                history.append(job);
        }
        // A seeded random wait, so kills fall at different points of the write on each round but
        // repeat from run to run.
        QThread::usleep(20000 + random.bounded(30000));
        QCOMPARE(kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Confirms the child died by the signal and did not stop on its own.
        QVERIFY(WIFSIGNALED(status));

        historysearch::Query query;
        query.date = QStringLiteral("14/12/2026");
        const historysearch::Matches found = FileHistory(path).search(query);
        QVERIFY2(found.size() % JobSize == 0, qPrintable(QString::number(found.size())));
        QCOMPARE(found.damaged(), 0);
        QVERIFY(!QFile::exists(FileHistory::appendNotePath(path)));
    }
}

// The order QString::compare gives without regard to case, code points breaking ties, on
// random texts of letters the code page holds in both cases.
void TestHistory::pickListsSortLikeTheirTexts()
{
    // Letters that the code page holds in both cases, plus a blank, underscore, digit, tilde and a
    // letter with no single-letter capital. Texts of 0 to 4 letters from this set make many
    // case-only differences and repeats.
    const QString alphabet = QStringLiteral("aAbBzZ éÉšŠœŒÿŸ_0~ß");
    QRandomGenerator random(7);
    // Also with a table so small that most texts are kept as they come and repeat.
    PickValues::Builder builder, keptAsTheyCome(4);
    QSet<QString> distinct;
    for (int i = 0; i < 3000; ++i) {
        QString text;
        for (int n = random.bounded(5); n > 0; --n)
            text += alphabet[random.bounded(int(alphabet.size()))];
        distinct.insert(text);
        builder.add(codepage::toWindows1252(text));
        keptAsTheyCome.add(codepage::toWindows1252(text));
    }
    const PickValues values = std::move(builder).sorted();
    const PickValues alike = std::move(keptAsTheyCome).sorted();
    // Repeated texts are kept once, so the count must match the distinct set.
    QCOMPARE(values.size(), distinct.size());
    QCOMPARE(alike.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        QCOMPARE(alike.bytes(i), values.bytes(i));
    // Each neighbouring pair must compare below zero without regard to case. If equal that way, it
    // must compare below zero with case. For example, Acme Ltd sorts before acme ltd.
    for (qsizetype i = 1; i < values.size(); ++i) {
        const QString a = values.value(i - 1);
        const QString b = values.value(i);
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        QVERIFY2(folded < 0 || (folded == 0 && QString::compare(a, b) < 0),
                 qPrintable(a + " before " + b));
    }
}

// Every distinct value is listed, however many there are: none is dropped after the first
// fifteen thousand.
void TestHistory::pickListsKeepEveryDistinctValue()
{
    // Twenty thousand names added in descending order, and a hundred post codes repeated two
    // hundred times each. No value may be dropped or repeated, whatever its position.
    Records history;
    for (int i = 19999; i >= 0; --i) {
        const QString n = QString::number(i).rightJustified(5, u'0');
        history.append(
            consignment("Name " + n, "PC " + QString::number(i % 100), "1", "C" + n, "d"));
    }
    // The first record, Name 19999, is added again. The counts must stay at twenty thousand.
    history.append(history.first());
    QBuffer buffer;
    buffer.setData(recordLines(history));
    buffer.open(QIODevice::ReadOnly);
    const auto lists = historysearch::readPickLists(buffer);
    QCOMPARE(lists.deliverTo.size(), 20000);
    QCOMPARE(lists.deliverTo.value(0), QStringLiteral("Name 00000"));
    QCOMPARE(lists.deliverTo.value(19999), QStringLiteral("Name 19999"));
    QCOMPARE(lists.consigNo.size(), 20000);
    QCOMPARE(lists.postCode.size(), 100);
    // The post codes sort as text, not as numbers: PC 0, PC 1, then PC 10 at index 2.
    QCOMPARE(lists.postCode.value(2), QStringLiteral("PC 10"));
}

// Seven values differing in case and length. The sorted order follows pickListsSortLikeTheirTexts,
// and lookups are checked against it.
void TestHistory::pickListPrefixAndLookUp()
{
    PickValues::Builder builder;
    for (const char* text : {"beta", "Acme", "acme ltd", "Acme Ltd", "Ac", "Bz", "B"})
        builder.add(text);
    const PickValues values = std::move(builder).sorted();
    QStringList all;
    for (qsizetype i = 0; i < values.size(); ++i)
        all.append(values.value(i));
    QCOMPARE(all, (QStringList{"Ac", "Acme", "Acme Ltd", "acme ltd", "B", "beta", "Bz"}));
    // prefixRange gives a half-open pair of indexes and matches the prefix without regard to case.
    // ACME covers indexes 1 to 3 (Acme, Acme Ltd, acme ltd); b covers 4 to 6.
    QCOMPARE(values.prefixRange(u"ACME"), (std::pair<qsizetype, qsizetype>{1, 4}));
    QCOMPARE(values.prefixRange(u"b"), (std::pair<qsizetype, qsizetype>{4, 7}));
    // A prefix nothing begins with, or a letter outside the code page, gives an empty range: first
    // equals second.
    QCOMPARE(values.prefixRange(u"c").first, values.prefixRange(u"c").second);
    QCOMPARE(values.prefixRange(u"Ā").first, values.prefixRange(u"Ā").second);
    // indexOf matches case exactly. The two Acme Ltd spellings have their own indexes, and the
    // all-capitals one is absent.
    QCOMPARE(values.indexOf(u"acme ltd"), 3);
    QCOMPARE(values.indexOf(u"Acme Ltd"), 2);
    QCOMPARE(values.indexOf(u"ACME LTD"), -1);
}

// Checks the screen as laid out at 1024 x 768: title, a grid of ten empty rows under seventeen
// headings, the search box centred under the grid, the details box under that, and everything
// inside the form.
void TestHistory::opensAsDescribed()
{
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    QVERIFY(form);
    QVERIFY(Screens::frameOf(form)->isMaximized());
    QCOMPARE(form->windowTitle(), QStringLiteral("History."));
    auto* title = child<QLabel>(form, "Title");
    QCOMPARE(title->text(), QStringLiteral("History"));
    const int windowWidth = twips::fromPixels(desk.app->mainWindow()->width());
    const int titleWidth = twips::fromPixels(title->width());

    MSFlexGrid* grid = child<MSFlexGrid>(form, "MSFlexGrid1");
    QCOMPARE(grid->objectName(), QStringLiteral("MSFlexGrid1"));
    QCOMPARE(grid->rows(), 10);
    const QStringList headings = historycolumns::formatString().split(u'|');
    QCOMPARE(headings.size(), 17);
    // Heading 13, over the colour swatch column, is empty. The last heading is Att.
    QCOMPARE(headings[13], QString());
    QCOMPARE(headings[16], QStringLiteral("Att"));
    for (int c = 0; c < 17; ++c) {
        QCOMPARE(grid->textMatrix(0, c), headings[c]);
        // Column widths come from historycolumns::widths of the title's width in twips, so the
        // grid spans the title.
        QCOMPARE(grid->colWidth(c), historycolumns::widths(titleWidth)[c]);
        for (int r = 1; r < 10; ++r)
            QVERIFY(grid->textMatrix(r, c).isEmpty());
    }
    QCOMPARE(grid->leftTwips(), twips::fromPixels(title->x()));
    QCOMPARE(grid->topTwips(), 840);
    QCOMPARE(grid->widthTwips(), titleWidth);
    QCOMPARE(grid->heightTwips(), 2505);

    auto* searchBox = child<QGroupBox>(form, "searchBox");
    // The box is 12795 twips wide and centred in the window. Its top is below the grid's 840 +
    // 2505 twips plus a 150-twip gap, so 3495 twips.
    QCOMPARE(searchBox->x(), twips::toPixels((windowWidth - 12795) / 2));
    QCOMPARE(searchBox->y(), twips::toPixels(840 + 2505 + 150));
    QCOMPARE(searchBox->size(), twips::size(12795, 1000));
    // Captions above their inputs, left to right.
    const char* inputs[] = {"Combo1", "Combo2", "Text1", "Combo4", "Text2"};
    const char* captions[] = {"Deliverd to:", "Postcode:", "Items:", "Consignment No:", "Date: "};
    QLabel* dateCaption = nullptr;
    int left = -1;
    // Each input must start right of where the previous input ended, so the five run left to right
    // without overlap.
    for (int i = 0; i < 5; ++i) {
        auto* input = child<QWidget>(searchBox, inputs[i]);
        auto* caption = child<QLabel>(searchBox, QStringLiteral("Label1(%1)").arg(i));
        QCOMPARE(caption->text(), QString::fromLatin1(captions[i]));
        QCOMPARE(caption->buddy(), input);
        QVERIFY(input->x() > left);
        left = input->x() + input->width();
        // After the loop this holds the last caption, the date's. The Search button is placed
        // against it.
        dateCaption = caption;
    }
    for (const char* name : {"Combo1", "Combo2", "Combo4"}) {
        QVERIFY(child<QComboBox>(searchBox, name)->isEditable());
        QCOMPARE(child<QComboBox>(searchBox, name)->currentText(), QString());
    }
    auto* search = child<QPushButton>(searchBox, "Command1");
    auto* clear = child<QPushButton>(searchBox, "ClearButton");
    QCOMPARE(search->text(), QStringLiteral("Search"));
    QCOMPARE(clear->text(), QStringLiteral("Clear."));
    QCOMPARE(search->y(), dateCaption->y());
    // Placed in twips: a pixel either way from placing by the rounded pixels.
    auto after = [](int pixels, int gap) {
        return twips::toPixels(twips::fromPixels(pixels) + gap);
    };
    QVERIFY(std::abs(search->x() - after(dateCaption->x() + dateCaption->width(), 150)) <= 1);
    QVERIFY(std::abs(clear->y() - after(search->y() + search->height(), 50)) <= 1);
    QCOMPARE(clear->x(), search->x());
    // "Reprint labels" beside "Clear.", clear of every other control in the box.
    auto* reprint = child<QPushButton>(searchBox, "Reprint");
    QCOMPARE(reprint->text(), QStringLiteral("Reprint labels"));
    QCOMPARE(reprint->y(), clear->y());
    QVERIFY(reprint->x() > clear->x() + clear->width());
    // Only direct children of the box are checked. The reprint button must not overlap any of
    // them.
    for (const QWidget* w : searchBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(w == reprint || !w->geometry().intersects(reprint->geometry()),
                 qPrintable(w->objectName()));
    QCOMPARE(child<QLabel>(searchBox, "SearchBx")->text(), QStringLiteral(" "));
    // The result line and the damaged records within the box, clear of every other control.
    for (const char* name : {"SearchBx", "DamagedBx"}) {
        const QWidget* line = child<QLabel>(searchBox, name);
        QVERIFY2(searchBox->contentsRect().contains(line->geometry()), name);
        for (const QWidget* w : searchBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(w == line || !w->geometry().intersects(line->geometry()),
                     qPrintable(w->objectName()));
    }
    QCOMPARE(child<QLabel>(searchBox, "DamagedBx")->text(), QString());

    auto* details = child<QGroupBox>(form, "details");
    QCOMPARE(details->title(), QStringLiteral("Click the above grid to see details below."));
    QCOMPARE(details->y(), searchBox->y() + searchBox->height() + twips::toPixels(150));
    QCOMPARE(details->x(), grid->x());
    QCOMPARE(details->width(), grid->width());
    QStringList detailCaptions;
    for (int i = 0; i < 9; ++i)
        detailCaptions.append(child<QLabel>(details, QStringLiteral("Label3(%1)").arg(i))->text());
    QCOMPARE(detailCaptions, (QStringList{"Attn:", "Items:", "Weight:", "Pack:", "Cons.No.:",
                                          "Service:", "Date:", "COD:", "Invoice No:"}));
    // Detail labels 0 to 15 start empty. There is none numbered 13, matching the colour column,
    // which has no text.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15})
        QVERIFY(child<QLabel>(details, QStringLiteral("Label2(%1)").arg(i))->text().isEmpty());
    QVERIFY(!details->findChild<QLabel*>("Label2(13)"));

    // Everything lies inside the screen.
    for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(searchBox),
                       static_cast<QWidget*>(details)})
        QVERIFY2(form->rect().contains(w->geometry()), qPrintable(w->objectName()));
}

// The picture button on the main window opens the History screen maximized and makes its frame the
// active subwindow.
void TestHistory::pictureButtonOpensIt()
{
    TestDesk desk;
    desk.start();
    QTest::mouseClick(desk.app->mainWindow()->findChild<PictureButton*>("Image1(5)"),
                      Qt::LeftButton);
    auto* form = desk.screens().ifOpen<Form3>();
    QVERIFY(form);
    QVERIFY(Screens::frameOf(form)->isMaximized());
    QCOMPARE(desk.screens().mdiArea()->activeSubWindow(), Screens::frameOf(form));
}

// The three pick lists are read from the file: without duplicates, sorted without regard to case,
// and case ties in code-point order. Acme Ltd comes before acme ltd, and LS1 1AA is listed once
// though two records hold it.
void TestHistory::pickListsFromTheFile()
{
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    QCOMPARE(items(child<QComboBox>(form, "Combo1")),
             (QStringList{"Acme Ltd", "acme ltd", "Beta Co", QStringLiteral("Café Noël"), "Delta",
                          "Gamma"}));
    QCOMPARE(items(child<QComboBox>(form, "Combo2")),
             (QStringList{"BD1 1CC", "HX1 1DD", "LS1 1AA", "LS2 2BB", "W1 1AA", "YO1 1EE"}));
    QCOMPARE(items(child<QComboBox>(form, "Combo4")),
             (QStringList{"C100", "C101", "C102", "C103", "C104", "C105", "C106", "C107"}));

    // The alphabetically first name is listed once, also when only one record holds it.
    HistoryDesk second;
    Records history = Fixture;
    history.append(consignment("Aardvark", "X", "1", "C9", "d"));
    form = second.open(history);
    QCOMPARE(child<QComboBox>(form, "Combo1")->itemText(0), QStringLiteral("Aardvark"));
    QCOMPARE(child<QComboBox>(form, "Combo1")->itemText(1), QStringLiteral("Acme Ltd"));
}

// The index kept beside the history never shows what the file no longer holds: edited behind
// the program's back, and added to by a label job, the screens show the file as it is.
void TestHistory::staleIndexShowsTheFile()
{
    // The screen is opened, closed and the index saves awaited, so an index exists beside the
    // file. Then the file is changed two ways: Gamma is edited in place and Zeta is appended.
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    QVERIFY(form);
    desk.screens().closeIfOpen(QStringLiteral("Form3"));
    historyindex::waitForSaves();
    const QString history = desk.file("history.txt");
    QVERIFY(QFile::exists(historyindex::indexPath(history)));

    QByteArray edited = desk.read("history.txt");
    edited.replace("\"Gamma\"", "\"Gamma Omega\"");
    desk.write("history.txt", edited);
    FileHistory(history).append(
        std::vector<DispatchRecord>{DispatchRecord::fromFields(consignment(
            "Zeta", "ZE1 1AA", "1", "C200", "20/12/2026"))});

    desk.app->mainWindow()->findChild<QAction*>("dispHist")->trigger();
    form = desk.screens().ifOpen<Form3>();
    QVERIFY(form);
    QCOMPARE(items(child<QComboBox>(form, "Combo1")),
             (QStringList{"Acme Ltd", "acme ltd", "Beta Co", QStringLiteral("Café Noël"), "Delta",
                          "Gamma Omega", "Zeta"}));
    // The appended consignment number sorts last in the list.
    QCOMPARE(items(child<QComboBox>(form, "Combo4")).last(), QStringLiteral("C200"));
    // Typed in and searched, the new name is found.
    type(form, "Combo1", "Gamma Omega");
    QTest::mouseClick(child<QPushButton>(form, "Command1"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(form, "SearchBx")->text().trimmed(),
             QStringLiteral("1 results have been found."));

    // Edited once more, the statistics show it too: the consignments of December by customer.
    historyindex::waitForSaves();
    edited = desk.read("history.txt");
    edited.replace("\"Zeta\"", "\"Zeta Two\"");
    desk.write("history.txt", edited);
    QTest::mouseClick(child<QPushButton>(form, "StatisticsButton"), Qt::LeftButton);
    QWidget* statistics = desk.screens().ifOpen(QStringLiteral("Statistics"));
    QVERIFY(statistics);
    for (const char* box : {"FromDate", "ToDate"}) {
        auto* edit = child<QLineEdit>(statistics, box);
        edit->selectAll();
        // Comparing against a QByteArray compares the texts, not the pointers, so each box gets
        // its own date.
        QTest::keyClicks(edit, box == QByteArray("FromDate") ? "01/12/2026" : "31/12/2026");
    }
    QTest::mouseClick(child<QPushButton>(statistics, "ShowButton"), Qt::LeftButton);
    // December holds seven Fixture records, all but the undated Delta, plus Zeta: 8 consignments.
    QCOMPARE(child<QLabel>(statistics, "Consignments")->text(), QStringLiteral("8"));
    auto* customers = child<QAbstractItemView>(statistics, "CustomerTable");
    QVERIFY(column(customers, 0).contains(QStringLiteral("Zeta Two")));
    // contains matches whole entries, so finding Zeta Two does not satisfy this check and Zeta
    // alone must be absent.
    QVERIFY(!column(customers, 0).contains(QStringLiteral("Zeta")));
    historyindex::waitForSaves();
}

// Neither completion nor leaving the box swaps what was typed for a listed entry; entries
// beginning with it are only offered until one is picked.
void TestHistory::typingKeepsWhatWasTyped()
{
    // Typing Ac offers the two names starting with it in any case, Acme Ltd and acme ltd, but
    // leaves the text as typed.
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    auto* combo = child<QComboBox>(form, "Combo1");
    combo->setFocus();
    type(form, "Combo1", "Ac");
    QCOMPARE(combo->currentText(), QStringLiteral("Ac"));
    auto* completer = combo->findChild<QCompleter*>();
    QVERIFY(completer);
    QTRY_VERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->completionModel()->rowCount(), 2);
    QCOMPARE(completer->completionModel()->index(0, 0).data().toString(),
             QStringLiteral("Acme Ltd"));
    QCOMPARE(combo->currentText(), QStringLiteral("Ac"));

    // Picking an offered entry takes it.
    completer->popup()->setCurrentIndex(completer->completionModel()->index(1, 0));
    QCOMPARE(combo->currentText(), QStringLiteral("Ac"));
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    QCOMPARE(combo->currentText(), QStringLiteral("acme ltd"));

    // A listed entry in another case is searched as typed.
    type(form, "Combo1", "ACME LTD");
    QTest::keyClick(combo, Qt::Key_Escape);
    QTest::keyClick(combo, Qt::Key_Return);
    click(form, "Command1");
    QCOMPARE(combo->currentText(), QStringLiteral("ACME LTD"));
    QCOMPARE(child<QLabel>(form, "SearchBx")->text(), QStringLiteral("0 results have been found."));
}

// The five inputs are joined by or: a record is listed if any filled input equals its field
// exactly. Rows are listed in file order, each record once.
void TestHistory::searchFinds_data()
{
    QTest::addColumn<QStringList>("inputs"); // Combo1, Combo2, Text1, Combo4, Text2
    QTest::addColumn<QStringList>("found");  // the names listed, in order
    // Three Acme Ltd records by name, plus Gamma by its post code BD1 1CC, in file order.
    QTest::newRow("three names and a fourth's post code")
        << QStringList{"Acme Ltd", "BD1 1CC", "", "", ""}
        << QStringList{"Acme Ltd", "Acme Ltd", "Gamma", "Acme Ltd"};
    QTest::newRow("a record matched twice is listed once")
        << QStringList{"Beta Co", "LS2 2BB", "", "", ""} << QStringList{"Beta Co", "Delta"};
    QTest::newRow("letter case counts")
        << QStringList{"acme ltd", "", "", "", ""} << QStringList{"acme ltd"};
    QTest::newRow("whole text only") << QStringList{"Acme", "", "", "", ""} << QStringList{};
    QTest::newRow("items") << QStringList{"", "", "1", "", ""}
                           << QStringList{"Beta Co", "Gamma", QStringLiteral("Café Noël")};
    QTest::newRow("consignment number")
        << QStringList{"", "", "", "C104", ""} << QStringList{"Delta"};
    // The date is matched as stored text. 14/12/26 finds nothing even though it names the same
    // day.
    QTest::newRow("date as stored")
        << QStringList{"", "", "", "", "14/12/2026"} << QStringList{"Acme Ltd", "Gamma"};
    QTest::newRow("date in another format")
        << QStringList{"", "", "", "", "14/12/26"} << QStringList{};
    // Typing the marker ------ finds the record whose date field is empty, Delta.
    QTest::newRow("marker typed finds the empty field")
        << QStringList{"", "", "", "", "------"} << QStringList{"Delta"};
    QTest::newRow("nothing typed finds nothing")
        << QStringList{"", "", "", "", ""} << QStringList{};
    QTest::newRow("Windows-1252 letters")
        << QStringList{QStringLiteral("Café Noël"), "", "", "", ""}
        << QStringList{QStringLiteral("Café Noël")};
    QTest::newRow("a letter no file can hold")
        << QStringList{QStringLiteral("Caf\u0100"), "", "", "", ""} << QStringList{};
}

// Fills all five inputs, empty ones included, searches, and compares the names in grid column 1.
// The result line must give the count, no busy cursor may remain, and the grid stays shown.
void TestHistory::searchFinds()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, found);
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    const char* names[] = {"Combo1", "Combo2", "Text1", "Combo4", "Text2"};
    for (int i = 0; i < 5; ++i)
        type(form, names[i], inputs[i]);
    click(form, "Command1");
    QCOMPARE(column(child<MSFlexGrid>(form, "MSFlexGrid1"), 1), found);
    QCOMPARE(child<QLabel>(form, "SearchBx")->text(),
             QString::number(found.size()) + " results have been found.");
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(child<MSFlexGrid>(form, "MSFlexGrid1")->isVisible());
}

// Searching for Acme Ltd or LS2 2BB lists Fixture records 0, 1, 2, 4 and 6. Row numbers go in
// column 0.
void TestHistory::searchFillsRowsAndDetails()
{
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    type(form, "Combo1", "Acme Ltd");
    type(form, "Combo2", "LS2 2BB"); // Beta Co, with no invoice number, and Delta
    click(form, "Command1");
    MSFlexGrid* grid = child<MSFlexGrid>(form, "MSFlexGrid1");
    FlexGridModel* model = grid->gridModel();
    QCOMPARE(column(grid, 0), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(column(grid, 1),
             (QStringList{"Acme Ltd", "Beta Co", "Acme Ltd", "Delta", "Acme Ltd"}));

    // Columns in their own order: Att last, the colour as a swatch in column 13.
    const int fieldOf[] = {-1, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, -1, 15, 16, 7};
    for (int c = 1; c < 17; ++c) {
        if (fieldOf[c] >= 0)
            QCOMPARE(grid->textMatrix(1, c), Fixture[0][fieldOf[c]]);
        // Columns 0, 7 and 8 expect alignment 4, the others 1. The colour column has no alignment
        // set.
        const bool centred = c == 0 || c == 7 || c == 8;
        QCOMPARE(model->alignment(1, c), c == 13 ? FlexGridModel::Unset : (centred ? 4 : 1));
    }
    QCOMPARE(model->alignment(1, 0), 4);
    QCOMPARE(grid->textMatrix(1, 13), QString());
    QCOMPARE(model->backColour(1, 13), 255);
    QCOMPARE(model->backColour(2, 13), 65280);
    QCOMPARE(grid->textMatrix(3, 13), QString());
    // Row 3 is the Acme Ltd record with an empty colour: no text and the colour 16777215.
    QCOMPARE(model->backColour(3, 13), 16777215); // an empty colour: "------"
    // Row 2 is Beta Co with no invoice and row 4 is Delta with no date. Grid columns 15 and 12
    // show ------ for the empty field.
    QCOMPARE(grid->textMatrix(2, 15), QStringLiteral("------"));
    QCOMPARE(grid->textMatrix(4, 12), QStringLiteral("------"));

    // The details panel copies the clicked row.
    clickCell(grid, 2, 1);
    // Pairs of detail label and grid column. Label 6 shows column 16 (Att), and there is no label
    // 13 for the colour.
    const QList<QPair<int, int>> labelColumn = {{0, 1},   {1, 2},   {2, 3},   {3, 4},   {4, 5},
                                                {5, 6},   {6, 16},  {7, 7},   {8, 8},   {9, 9},
                                                {10, 10}, {11, 11}, {12, 12}, {14, 14}, {15, 15}};
    for (const auto& [label, col] : labelColumn) {
        auto* shown = child<QLabel>(form, QStringLiteral("Label2(%1)").arg(label));
        QCOMPARE(shown->text(), grid->textMatrix(2, col));
        // What was typed is shown as typed: a "<b>" in a name is no markup.
        QCOMPARE(shown->textFormat(), Qt::PlainText);
    }
    QCOMPARE(child<QLabel>(form, "Label2(0)")->text(), QStringLiteral("Beta Co"));
    QCOMPARE(child<QLabel>(form, "Label2(6)")->text(), QStringLiteral("Jo 0113"));
    QCOMPARE(child<QLabel>(form, "Label2(15)")->text(), QStringLiteral("------"));
    // Row 7 is past the five results, so clicking it empties every detail.
    clickCell(grid, 7, 1);
    for (const auto& [label, col] : labelColumn)
        QVERIFY(child<QLabel>(form, QStringLiteral("Label2(%1)").arg(label))->text().isEmpty());

    // A colour that is no number shows white, and the search goes on past it.
    clickCell(grid, 1, 1);
    // Combo2 still holds LS2 2BB, so this search lists Beta Co, Gamma and Delta in file order.
    // Gamma's colour is red.
    type(form, "Combo1", "Gamma");
    click(form, "Command1");
    QCOMPARE(column(grid, 1), (QStringList{"Beta Co", "Gamma", "Delta"}));
    QCOMPARE(model->backColour(2, 13), 16777215);
    // A new search empties the details.
    QVERIFY(child<QLabel>(form, "Label2(0)")->text().isEmpty());
}

// A long search shows its progress after a second; Cancel there keeps the rows found so far,
// says how many, and leaves the inputs, the pick lists and the file as they were.
void TestHistory::cancelledSearchKeepsTheRowsFound()
{
    // Enough records for the progress to be told a few times; every one matches.
    QByteArray history;
    // One hundred thousand identical records, all matching Acme Ltd.
    for (int i = 0; i < 100000; ++i)
        history += recordline::encode(consignment("Acme Ltd", "LS1", "1", "C1", "d"));
    HistoryDesk desk;
    Form3* form = desk.open(history);
    type(form, "Combo1", "Acme Ltd");
    const int listed = child<QComboBox>(form, "Combo1")->count();
    // Each reading of the clock a little over half a second later: the progress shows at
    // the second telling.
    desk.clock.stepOnEachReading(600);
    DialogWatcher watcher("SearchProgress", [](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
    });
    click(form, "Command1");
    // Steps are turned off so later clock readings no longer jump.
    desk.clock.stepOnEachReading(0);
    QCOMPARE(watcher.shown(), 1);

    MSFlexGrid* grid = child<MSFlexGrid>(form, "MSFlexGrid1");
    // With nine or more results the grid has a heading row, the results and one empty row, so rows
    // minus 2 is the count found. See rowCountAndResultLine.
    const int found = grid->rows() - 2;
    QVERIFY2(found > 0 && found < 100000, qPrintable(QString::number(found)));
    QCOMPARE(child<QLabel>(form, "SearchBx")->text(),
             QStringLiteral("Cancelled: %1 results found so far.").arg(found));
    QCOMPARE(grid->textMatrix(found, 0), QString::number(found));
    QCOMPARE(grid->textMatrix(found, 1), QStringLiteral("Acme Ltd"));
    QVERIFY(grid->textMatrix(found + 1, 0).isEmpty());
    QCOMPARE(child<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("Acme Ltd"));
    QCOMPARE(child<QComboBox>(form, "Combo1")->count(), listed);
    QCOMPARE(desk.read("history.txt"), history);
    QVERIFY(grid->isVisible());

    // Searched again to the end, all are found.
    click(form, "Command1");
    QCOMPARE(child<QLabel>(form, "SearchBx")->text(),
             QStringLiteral("100000 results have been found."));
    QCOMPARE(grid->textMatrix(100000, 1), QStringLiteral("Acme Ltd"));
}

// Opening on a history its index no longer covers reads the file once; a long reading shows
// its progress after a second, and Cancel opens the screen with empty lists, saves no index and
// leaves the file as it was. Opened again and read to the end, the lists are filled.
void TestHistory::cancelledOpeningLeavesTheListsEmpty()
{
    // The first opening saves an index. Its bytes are kept to show that a cancelled reading saves
    // no other.
    HistoryDesk desk;
    QVERIFY(desk.open(Fixture));
    desk.screens().closeIfOpen(QStringLiteral("Form3"));
    historyindex::waitForSaves();
    const QString index = historyindex::indexPath(desk.file("history.txt"));
    const QByteArray savedIndex = desk.read(QFileInfo(index).fileName());
    QVERIFY(!savedIndex.isEmpty());

    // A new file of one hundred thousand records with seven names and distinct consignment
    // numbers, so the saved index no longer covers it.
    QByteArray history;
    for (int i = 0; i < 100000; ++i)
        history += recordline::encode(consignment(QStringLiteral("Name %1").arg(i % 7), "LS1", "1",
                                                  QStringLiteral("C%1").arg(i), "d"));
    desk.write("history.txt", history);
    QAction* open = desk.app->mainWindow()->findChild<QAction*>("dispHist");
    desk.clock.stepOnEachReading(600);
    DialogWatcher watcher("PickListProgress", [](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
    });
    open->trigger();
    desk.clock.stepOnEachReading(0);
    QCOMPARE(watcher.shown(), 1);
    Form3* form = desk.screens().ifOpen<Form3>();
    QVERIFY(form);
    for (const char* combo : {"Combo1", "Combo2", "Combo4"})
        QCOMPARE(child<QComboBox>(form, combo)->count(), 0);
    // Saves are awaited first, so an index saved late by the cancelled reading would show up in
    // the comparison.
    historyindex::waitForSaves();
    QCOMPARE(desk.read(QFileInfo(index).fileName()), savedIndex);
    QCOMPARE(desk.read("history.txt"), history);

    desk.screens().closeIfOpen(QStringLiteral("Form3"));
    // Opened again with no clock steps, the reading completes: seven names and one hundred
    // thousand numbers.
    open->trigger();
    form = desk.screens().ifOpen<Form3>();
    QVERIFY(form);
    QCOMPARE(child<QComboBox>(form, "Combo1")->count(), 7);
    QCOMPARE(child<QComboBox>(form, "Combo4")->count(), 100000);
}

// The rows shown are read again from the file: a file changed under the screen since the
// search gives no labels made of something else.
void TestHistory::reprintOfAChangedHistoryIsRefused()
{
    // Delta is searched and selected, then the file is rewritten with only the first two records,
    // so Delta is gone. The reprint must be refused with a message, reach no printer choice and
    // write no job file.
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    desk.closePrintOptAtOnce();
    type(form, "Combo1", "Delta");
    click(form, "Command1");
    clickCell(child<MSFlexGrid>(form, "MSFlexGrid1"), 1, 1);
    desk.write("history.txt", recordLines(Fixture.mid(0, 2)));
    desk.messages.clear();
    click(form, "Reprint");
    QCOMPARE(desk.messages.texts(),
             QStringList{"The consignments could not be read again from the history file. "
                         "Please search again."});
    QCOMPARE(desk.printOpts, 0);
    QVERIFY(!QFile::exists(desk.file("printlabels.txt")));
}

// Up to eight results the grid keeps ten rows. From nine results on it has results plus two, so
// nine give 11 and twenty give 22.
void TestHistory::rowCountAndResultLine_data()
{
    QTest::addColumn<int>("matches");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("line");
    QTest::newRow("none") << 0 << 10 << "0 results have been found.";
    QTest::newRow("one") << 1 << 10 << "1 results have been found.";
    QTest::newRow("eight") << 8 << 10 << "8 results have been found.";
    QTest::newRow("nine") << 9 << 11 << "9 results have been found.";
    QTest::newRow("twenty") << 20 << 22 << "20 results have been found.";
}

void TestHistory::rowCountAndResultLine()
{
    QFETCH(int, matches);
    QFETCH(int, rows);
    QFETCH(QString, line);
    // A non-matching record comes first, so the results do not start at the file's first record.
    Records history = {consignment("Other", "X", "1", "C0", "d")};
    for (int i = 0; i < matches; ++i)
        history.append(consignment("Wanted", "Y", "1", "C" + QString::number(i), "d"));
    HistoryDesk desk;
    Form3* form = desk.open(history);
    type(form, "Combo1", "Wanted");
    click(form, "Command1");
    QCOMPARE(child<MSFlexGrid>(form, "MSFlexGrid1")->rows(), rows);
    QCOMPARE(column(child<MSFlexGrid>(form, "MSFlexGrid1"), 0).size(), matches);
    // The row after the last result is empty.
    QVERIFY(child<MSFlexGrid>(form, "MSFlexGrid1")->textMatrix(matches + 1, 0).isEmpty());
    auto* searchBx = child<QLabel>(form, "SearchBx");
    QCOMPARE(searchBx->text(), line);
    // Any count up to a million results shows on one line, in the screen's font.
    const QFontMetrics metrics(searchBx->font());
    QVERIFY(metrics.height() <= searchBx->contentsRect().height());
    for (const QString& text : {line, QStringLiteral("1000000 results have been found.")})
        QVERIFY2(metrics.horizontalAdvance(text) <= searchBx->contentsRect().width(),
                 qPrintable(text));
}

// Records of the history that are damaged data are skipped and said so, under the result
// count; the records after them are listed and found.
void TestHistory::damagedRecordsShown_data()
{
    // The damaged bytes are set between Fixture records 1 and 2, and said gives the expected line
    // under the result count.
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QString>("said");
    QTest::newRow("over-long line") << Overlong + "\r\n"
                                    << QStringLiteral("1 damaged records were skipped.");
    // A blank line and a line of three fields are each one damaged record: 2 in all.
    QTest::newRow("blank line, line of 3 fields")
        << QByteArray("\r\n\"1\",\"2\",\"3\"\r\n")
        << QStringLiteral("2 damaged records were skipped.");
}

void TestHistory::damagedRecordsShown()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QString, said);
    HistoryDesk desk;
    Form3* form = desk.open(recordLines(Fixture.mid(0, 2)) + damaged + recordLines(Fixture.mid(2)));
    auto* damagedBx = child<QLabel>(form, "DamagedBx");
    QCOMPARE(damagedBx->text(), said);
    QCOMPARE(items(child<QComboBox>(form, "Combo4")),
             (QStringList{"C100", "C101", "C102", "C103", "C104", "C105", "C106", "C107"}));

    type(form, "Combo1", "Acme Ltd");
    click(form, "Command1");
    QCOMPARE(child<QLabel>(form, "SearchBx")->text(), QStringLiteral("3 results have been found."));
    // Grid column 10 holds the consignment number. The three Acme Ltd records are found past the
    // damage, the lower-case one not.
    QCOMPARE(column(child<MSFlexGrid>(form, "MSFlexGrid1"), 10),
             (QStringList{"C100", "C102", "C106"}));
    QCOMPARE(damagedBx->text(), said);
    const QFontMetrics metrics(damagedBx->font());
    // The line must have room for a six-digit count.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("999999 damaged records were skipped.")) <=
            damagedBx->contentsRect().width());

    // Clear empties the damaged line as well as the results.
    click(form, "ClearButton");
    QCOMPARE(damagedBx->text(), QString());
}

// Searches, selects a row and clears. Inputs, grid, details and the result line go back to their
// first state, but the pick lists read from the file stay.
void TestHistory::clearKeepsThePickLists()
{
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    const QStringList names = items(child<QComboBox>(form, "Combo1"));
    type(form, "Combo1", "Acme Ltd");
    type(form, "Text1", "5");
    type(form, "Text2", "14/12/2026");
    click(form, "Command1");
    clickCell(child<MSFlexGrid>(form, "MSFlexGrid1"), 1, 1);
    QVERIFY(!child<QLabel>(form, "Label2(0)")->text().isEmpty());

    click(form, "ClearButton");
    MSFlexGrid* grid = child<MSFlexGrid>(form, "MSFlexGrid1");
    QCOMPARE(grid->rows(), 10);
    QCOMPARE(grid->textMatrix(0, 1), QStringLiteral("Deliver to:"));
    for (int r = 1; r < 10; ++r) {
        for (int c = 0; c < 17; ++c) {
            QVERIFY(grid->textMatrix(r, c).isEmpty());
            // Clearing also removes any colour from the swatch cells, not just text.
            QCOMPARE(grid->gridModel()->backColour(r, c), FlexGridModel::Unset);
        }
    }
    for (const char* name : {"Combo1", "Combo2", "Combo4"})
        QCOMPARE(child<QComboBox>(form, name)->currentText(), QString());
    for (const char* name : {"Text1", "Text2"})
        QCOMPARE(child<QLineEdit>(form, name)->text(), QString());
    QVERIFY(child<QLabel>(form, "Label2(0)")->text().isEmpty());
    QCOMPARE(child<QLabel>(form, "SearchBx")->text(), QStringLiteral(" "));
    QCOMPARE(items(child<QComboBox>(form, "Combo1")), names);
}

void TestHistory::missingOrUnreadableHistory_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("missing") << false;
    QTest::newRow("unreadable") << true;
}

// Without a history file the screen still opens, with empty lists, and a search finds nothing. A
// directory named history.txt makes a path that cannot be read as a file.
void TestHistory::missingOrUnreadableHistory()
{
    QFETCH(bool, unreadable);
    TestDesk desk;
    if (unreadable)
        QVERIFY(QDir(desk.folder.path()).mkdir("history.txt"));
    desk.start();
    desk.screens().openMaximized("Form3");
    auto* form = desk.screens().ifOpen<Form3>();
    QVERIFY(form);
    for (const char* name : {"Combo1", "Combo2", "Combo4"})
        QCOMPARE(child<QComboBox>(form, name)->count(), 0);
    type(form, "Combo1", "Acme Ltd");
    click(form, "Command1");
    QCOMPARE(child<QLabel>(form, "SearchBx")->text(), QStringLiteral("0 results have been found."));
    QCOMPARE(child<MSFlexGrid>(form, "MSFlexGrid1")->rows(), 10);
}

// Printing labels from the dispatch list, with the printer choice closing at once, leaves the
// History screen closed.
void TestHistory::printLabelsClosesIt()
{
    HistoryDesk desk;
    desk.open(Fixture);
    desk.screens().define("PrintOpt", Screens::Kind::Dialog, [](Screens&) {
        auto* d = new QDialog;
        QTimer::singleShot(0, d, &QDialog::reject);
        return d;
    });
    desk.screens().openMaximized("Flex");
    click(desk.screens().ifOpen<Flex>(), "PrintLabels");
    QVERIFY(!desk.screens().isOpen("Form3"));
}

using Clicks = QList<QPair<int, Qt::KeyboardModifiers>>;

// Each row is a sequence of grid clicks with modifiers, whether Clear. is pressed before
// reprinting, and the Fixture records expected in the job, in grid order.
void TestHistory::reprintSelectedRows_data()
{
    // Rows 1 to 5 list Fixture 0, 1, 2, 4 and 6, holding 2, 1, 3, 5 and 4 packages.
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QList<int>>("printed"); // Fixture records, in job order
    const Qt::KeyboardModifiers none;
    QTest::newRow("one row") << Clicks{{2, none}} << false << QList<int>{1};
    // Beta Co has no invoice number, the second Acme Ltd no colour: both stay empty.
    QTest::newRow("Ctrl+click, in grid order")
        << Clicks{{3, none}, {2, Qt::ControlModifier}} << false << QList<int>{1, 2};
    // Shift extends from row 4 to row 2, covering rows 2 to 4: Fixture 1, 2 and 4. Delta, Fixture
    // 4, has no date.
    QTest::newRow("Shift+click a range, no date")
        << Clicks{{4, none}, {2, Qt::ShiftModifier}} << false << QList<int>{1, 2, 4};
    // Row 1, Ctrl adds row 5, Ctrl on row 1 removes it, leaving Fixture 6.
    QTest::newRow("Ctrl+click takes a row out")
        << Clicks{{1, none}, {5, Qt::ControlModifier}, {1, Qt::ControlModifier}} << false
        << QList<int>{6};
    // Row 7 is past the results, so nothing is chosen and the highlight message is expected.
    QTest::newRow("only rows past the results") << Clicks{{7, none}} << false << QList<int>{};
    QTest::newRow("after Clear.") << Clicks{{2, none}} << true << QList<int>{};
}

// The selected consignments go to the label job file as the label job writes them, with the
// fields shown as "------" empty again; the history stays byte for byte as it was.
void TestHistory::reprintSelectedRows()
{
    QFETCH(Clicks, clicks);
    QFETCH(bool, clearFirst);
    QFETCH(QList<int>, printed);
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    desk.closePrintOptAtOnce();
    type(form, "Combo1", "Acme Ltd");
    type(form, "Combo2", "LS2 2BB");
    click(form, "Command1");
    // Clicks go to column 1 of each row, with the row's modifiers.
    for (const auto& [row, keys] : clicks)
        clickCell(child<MSFlexGrid>(form, "MSFlexGrid1"), row, 1, keys);
    if (clearFirst)
        click(form, "ClearButton");
    // The history's bytes before the reprint, so the check after it shows the reprint does not
    // change the file.
    const QByteArray history = desk.read("history.txt");
    desk.messages.clear();

    click(form, "Reprint");
    QCOMPARE(desk.read("history.txt"), history);
    // With nothing chosen, the reprint only asks for a highlight: no printer choice and no job
    // file.
    if (printed.isEmpty()) {
        QCOMPARE(desk.messages.texts(),
                 QStringList{"Please HIGHLIGHT the consignments to reprint."});
        QCOMPARE(desk.printOpts, 0);
        QVERIFY(!QFile::exists(desk.file("printlabels.txt")));
        return;
    }
    QByteArray job;
    // The expected job writes each chosen record once per package, as many times as
    // labeljob::packageCount makes of its items field.
    for (const int f : printed) {
        for (int n = labeljob::packageCount(Fixture[f][8]); n > 0; --n)
            job += recordLines({Fixture[f]});
    }
    QCOMPARE(desk.read("printlabels.txt"), job);
    QVERIFY(desk.messages.texts().isEmpty());
    QCOMPARE(desk.printOpts, 1);
}

// A reprint prints the return address too: with no company name it asks first, as a label
// job from the dispatch list does.
void TestHistory::reprintAsksAboutAnEmptyCompanyName()
{
    // The address file is written with five empty fields, and Form2 is closed before reprinting.
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    desk.closePrintOptAtOnce();
    desk.write("Address.txt", "\"\",\"\",\"\",\"\",\"\"\r\n");
    desk.screens().closeIfOpen("Form2");
    type(form, "Combo1", "Acme Ltd");
    click(form, "Command1");
    clickCell(child<MSFlexGrid>(form, "MSFlexGrid1"), 1, 1);
    desk.messages.clear();

    // The next question is answered Cancel, so no printer choice opens. The question's text is
    // recorded.
    desk.messages.chooseNext("Cancel");
    click(form, "Reprint");
    QCOMPARE(desk.printOpts, 0);
    QCOMPARE(desk.messages.texts(),
             QStringList{"No company name has been entered: the labels would print with an "
                         "empty return address."});
    // Answered Print anyway, the same reprint reaches the printer choice once.
    desk.messages.chooseNext("Print anyway");
    click(form, "Reprint");
    QCOMPARE(desk.printOpts, 1);
}

// One reprint on the real cups-pdf queue, in the label stock chosen for it: a 4 x 5 label a
// page, so three pages for one and two packages.
void TestHistory::reprintThroughTheQueue()
{
    // Runs only where a cups-pdf queue is set up. The search lists C100 by number and C101, C103
    // and C107 by one item. Rows 1 and 2, C100 and C101, are chosen.
    REQUIRE_CUPS_QUEUE();
    QtPrinterFacility realPrinters;
    HistoryDesk desk;
    desk.realPrinters = &realPrinters;
    Form3* form = desk.open(Fixture);
    type(form, "Combo4", "C100");
    type(form, "Text1", "1");
    click(form, "Command1");
    QCOMPARE(column(child<MSFlexGrid>(form, "MSFlexGrid1"), 10), (QStringList{"C100", "C101", "C103", "C107"}));
    clickCell(child<MSFlexGrid>(form, "MSFlexGrid1"), 1, 1);
    clickCell(child<MSFlexGrid>(form, "MSFlexGrid1"), 2, 1, Qt::ControlModifier);
    const QByteArray history = desk.read("history.txt");

    const QStringList before = cupspdf::files();
    // New PDFs are removed even if a check fails, so the queue's folder is left as before.
    const auto removeNewFiles = qScopeGuard([&before] { cupspdf::removeNew(before); });
    whenDialogShows([](QDialog* d) {
        auto* combo = d->findChild<QComboBox*>("Combo1");
        combo->setCurrentIndex(combo->findText(cupspdf::Queue));
        auto* stock = d->findChild<QComboBox*>("StockChoice");
        // The stock whose item data is 1 is picked, then Command1 prints.
        stock->setCurrentIndex(stock->findData(1));
        click(d, "Command1");
    });
    click(form, "Reprint");
    const QStringList out = cupspdf::waitForNew(before, 1);
    QCOMPARE(out.size(), 1);
    // One PDF of three pages: one label a page, for the two packages of C100 and the one of C101.
    QCOMPARE(pdftools::pages(out.first()), 3);
    QCOMPARE(desk.read("history.txt"), history);
}

// A reprint has no dispatch list to take its stock from and opens none: the printer choice
// offers the four stocks, starting on the one last printed (kept in the data folder), and the
// one chosen there prints and is kept for the next time.
void TestHistory::reprintOnTheStockChosenForIt()
{
    HistoryDesk desk;
    // The stock last printed is kept in pdf.ini in the data folder. The printer choice must start
    // on it.
    desk.write("pdf.ini", "[Labels]\nLastStock=3\n");
    Form3* form = desk.open(Fixture);
    type(form, "Combo4", "C100");
    click(form, "Command1");
    clickCell(child<MSFlexGrid>(form, "MSFlexGrid1"), 1, 1);
    QString startedOn;
    QString tabbedTo;
    whenDialogShows("PrintOpt", [&](QDialog* d) {
        // If a check below fails, the dialog is still rejected, so the reprint returns instead of
        // waiting on it.
        const auto closeIt = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        auto* stock = d->findChild<QComboBox*>("StockChoice");
        QVERIFY(stock && stock->isVisible());
        QCOMPARE(keyboardaccess::announcedName(stock), QStringLiteral("Label stock"));
        startedOn = stock->currentText();
        d->activateWindow();
        // The dialog is made active and awaited, so the key clicks below go to its widgets.
        QVERIFY(QTest::qWaitFor([d] { return d->isActiveWindow(); }));
        // From the printer list, Tab to the stock, then one entry up: 4 x 5 thermal.
        d->findChild<QComboBox*>("Combo1")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbedTo = keyboardaccess::focusedName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        click(d, "Command1");
    });
    click(form, "Reprint");
    QCOMPARE(startedOn, QStringLiteral("4\"x 6\" (Thermal - 1 per sheet)"));
    QCOMPARE(tabbedTo, QStringLiteral("StockChoice"));
    QVERIFY(!desk.screens().isOpen("Flex"));
    const QList<RecordedDocument> printed = desk.printers.printed();
    QCOMPARE(printed.size(), 1);
    // The printed pages must equal those printLabelStock gives for stock 1 on the same job file
    // and company details. This ties the printout to the stock chosen.
    RecordingSurface expected;
    printLabelStock(1, expected, desk.file("printlabels.txt"),
                    currentCompanyDetails(desk.screens()));
    QCOMPARE(printed.first().pages, expected.printed().first().pages);

    // The second reprint only reads which stock the dialog starts on and cancels. It must start on
    // the stock chosen the first time.
    whenDialogShows("PrintOpt", [&](QDialog* d) {
        startedOn = d->findChild<QComboBox*>("StockChoice")->currentText();
        d->reject();
    });
    click(form, "Reprint");
    QCOMPARE(startedOn, QStringLiteral("4\"x 5\" (Thermal - 1 per sheet)"));
    QVERIFY(!desk.screens().isOpen("Flex"));
}

// With no results, export shows a message and opens no file dialog. After a search for LS2 2BB it
// writes Beta Co and Delta, with headings, in the grid's column order.
void TestHistory::exportWritesTheResultsAsShown()
{
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    // Nothing found yet: nothing to write.
    desk.messages.clear();
    click(form, "ExportButton");
    QCOMPARE(desk.messages.texts(), QStringList{"There are no search results to export."});
    QVERIFY(desk.files.captions.isEmpty());

    desk.messages.clear();
    type(form, "Combo2", "LS2 2BB"); // Beta Co without an invoice, Delta without a date
    click(form, "Command1");
    // Answers the next file dialog with this path, so no real dialog opens.
    desk.files.chooseNext(desk.file("out.csv"));
    click(form, "ExportButton");
    QVERIFY(desk.messages.texts().isEmpty());
    // "------" (an empty field) would be a formula to a spreadsheet: it is written as text.
    QCOMPARE(desk.read("out.csv"),
             QByteArray("\xEF\xBB\xBF"
                        R"("No","Deliver to:","Address1","Address2","Town","County","P.Code",)"
                        R"("Items","Kgs","Pack","Consig.No.","Serv","Date","Colour","COD",)"
                        R"("Invoice","Att")"
                        "\r\n"
                        R"("1","Beta Co","1 High St","Unit 2","Leeds","W Yorks","LS2 2BB","1",)"
                        R"("2.5","Box","C101","Next Day","15/12/2026","65280","5.00","'------",)"
                        R"("Jo 0113")"
                        "\r\n"
                        R"("2","Delta","1 High St","Unit 2","Leeds","W Yorks","LS2 2BB","5",)"
                        R"("2.5","Box","C104","Next Day","'------","255","5.00","INV","Jo 0113")"
                        "\r\n"));
}

// Over an old file on a disk with no room left: the export says so, with the file, and the
// old file stays as it was (not emptied by a failed last flush).
void TestHistory::exportOnAFullDiskKeepsTheOldFile()
{
    // A tiny disk is mounted for the test; where it cannot be mounted, the test is skipped with
    // the reason.
    QTemporaryDir out;
    SmallDisk disk(out.path());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const QString path = out.filePath("out.csv");
    // The old file is written before the disk is filled, so it exists with content when the export
    // tries to replace it.
    writeFile(path, "old results\r\n");
    disk.fill();
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    type(form, "Combo2", "LS2 2BB");
    click(form, "Command1");
    desk.messages.clear();
    desk.files.chooseNext(path);
    click(form, "ExportButton");
    QCOMPARE(desk.messages.texts(),
             QStringList{"The results could not be exported: Cannot write " +
                         QDir::toNativeSeparators(path) + ": No space left on device"});
    QCOMPARE(readFile(path), QByteArray("old results\r\n"));
}

// Tab leaves the grid for the search inputs and buttons, left to right; a search is made
// and its rows are read with keys alone.
void TestHistory::workedByKeyboard()
{
    // Tab goes from the grid through the inputs and then the five buttons, in that order.
    HistoryDesk desk;
    Form3* form = desk.open(Fixture);
    QCOMPARE(keyboardaccess::tabChain(form),
             QStringList({"MSFlexGrid1", "Combo1", "Combo2", "Text1", "Combo4", "Text2", "Command1",
                          "ClearButton", "Reprint", "StatisticsButton", "ExportButton"}));
    // Each control must be announced by the name of its caption, or by History results for the
    // grid.
    const QStringList names{"MSFlexGrid1: History results",
                            "Combo1: Deliverd to:",
                            "Combo2: Postcode:",
                            "Text1: Items:",
                            "Combo4: Consignment No:",
                            "Text2: Date: "};
    QCOMPARE(keyboardaccess::announced(form, names), names);

    type(form, "Combo1", "Acme Ltd");
    auto* search = child<QPushButton>(form, "Command1");
    // Return on the Search button when it has the focus runs the search, without a click.
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClick(search, Qt::Key_Return);
    MSFlexGrid* grid = child<MSFlexGrid>(form, "MSFlexGrid1");
    QCOMPARE(column(grid, 1), (QStringList{"Acme Ltd", "Acme Ltd", "Acme Ltd"}));
    grid->setFocus(Qt::TabFocusReason);
    // Two Down keys move the selected row. The details follow it: label 10 shows grid column 10 of
    // that row.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(grid->rowSel() > 0);
    QCOMPARE(child<QLabel>(form, "Label2(10)")->text(), grid->textMatrix(grid->rowSel(), 10));
    QVERIFY(!child<QLabel>(form, "Label2(10)")->text().isEmpty());
    // Rows for a reprint are picked with Shift and the arrows too.
    QTest::keyClick(grid, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(grid->selectedRows().size(), std::size_t(2));
}

// QTEST_MAIN makes the application object and runs every private slot of TestHistory.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
