/*
 * Tests the two A4 label layouts, the four-to-a-sheet one and the single-sheet one, by running
 * them on a job file written to a temporary directory. Most tests use a RecordingSurface, which
 * keeps each document and the drawing calls on its pages; describe() turns a page into lines that
 * are compared with expected lists. The data-driven tests cover each conditional element, sheet
 * breaks and starting positions, damaged or missing job files, and surfaces that fail partway
 * through. Two further tests print to a PdfSurface and check the result's text, page size and
 * pixel colours with the PDF tools.
 */
#include <algorithm>
#include <functional>
#include <tuple>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "core/common/font_substitutes.h"
#include "core/common/maker.h"
#include "core/dispatch/record_line.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/print_a4_four.h"
#include "core/printing/print_a4_single.h"
#include "core/printing/recording_surface.h"
#include "file_tools.h"
#include "support/pdf_tools.h"
#include "support/recording_tools.h"

using Layout = std::function<void(PrintSurface&, const QString&, const CompanyDetails&)>;
using Change = std::function<void(DispatchRecord&)>;

// These declarations let the std::function types and the list of string lists be used as QTest
// data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(QList<QStringList>)

namespace
{

// Colour numbers as passed to setForeColor and as they appear after "colour" in recorded calls.
constexpr int Red = 255;
constexpr int Green = 65280;
constexpr int White = 16777215;

const CompanyDetails Sender{"Tavrolet Test Ltd", "1 High St", "Morpeth", "Northumberland",
                            "NE61 1AA"};

// Every field filled, so that each conditional element shows.
DispatchRecord consignment(const Change& change = {})
{
    // The fields are given in the record's field order; change runs last, so a test row can alter
    // any one field of the full record.
    DispatchRecord r =
        DispatchRecord::fromFields({"1", "Brindle & Co", "4 Mill Lane", "Unit 7", "Hexham",
                                    "Northumberland", "NE46 1AB", "Ann Lee", "3", "12.5", "Carton",
                                    "C1001", "Next Day", "14/12/2026", "65280", "25.00", "INV77"});
    if (change)
        change(r);
    return r;
}

Change with(QString DispatchRecord::*field, const QString& value)
{
    // The lambda captures the member pointer and the value by copy, so the returned Change can be
    // stored in a test data row and run after with() has returned.
    return [=](DispatchRecord& r) { r.*field = value; };
}

QString writeJob(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // The file name is fixed, so a second call in the same directory overwrites the first job.
    const QString path = dir.filePath(QStringLiteral("printlabels.txt"));
    writeFile(path, bytes);
    return path;
}

// A surface an earlier job left in another state than a fresh one.
void disturb(PrintSurface& s)
{
    // Each setting differs from what a layout should choose for itself, so a layout that relies on
    // the surface's state shows it in the recorded calls; the draw width of 2 is meant to carry
    // through, as fourDrawsTheLabel expects width 2.
    s.setForeColor(Red);
    s.setFontName(QStringLiteral("Arial"));
    s.setFontBold(true);
    s.setDrawWidth(2);
}

// Prints the full record on a disturbed surface and checks the one document it makes; its one
// page goes to *page.
void printOneSheet(const Layout& layout, int paperSize, int printQuality, QStringList* page)
{
    // The directory, and with it the job file, is removed when this helper returns, after the
    // layout has read the job.
    QTemporaryDir dir;
    const QString job = writeJob(dir, recordLines({consignment()}));
    RecordingSurface s;
    disturb(s);
    layout(s, job, Sender);

    // QCOMPARE inside a helper only returns from the helper on failure, so callers check
    // QTest::currentTestFailed() before going on.
    QCOMPARE(s.documents().size(), 1);
    const RecordedDocument doc = s.documents().first();
    // A job that gave up would end its document in some other way than Printed.
    QCOMPARE(doc.end, RecordedDocument::End::Printed);
    QCOMPARE(doc.paperSize, paperSize);
    QCOMPARE(doc.orientation, PrintSurface::Landscape);
    QCOMPARE(doc.printQuality, printQuality);
    QCOMPARE(doc.pages.size(), 1);
    *page = describe(doc.pages.first());
}

// Top-left corners of the coloured label frames on an A4 four page, in drawing order.
QStringList frames(const RecordedPage& page)
{
    // Only filled boxes 7000 twips wide and 4000 high count, which are the coloured bands; for
    // example "FilledBox 500 500 7500 4500" gives 7500-500 = 7000 by 4500-500 = 4000 and adds
    // "500,500". The inner white box is 6500 by 3500 and is skipped.
    QStringList out;
    for (const RecordedCall& c : page) {
        if (c.op == QLatin1String("FilledBox") && c.coords[2] - c.coords[0] == 7000 &&
            c.coords[3] - c.coords[1] == 4000)
            out << QStringLiteral("%1,%2").arg(c.coords[0]).arg(c.coords[1]);
    }
    return out;
}

// Open file descriptors of this process, to see that a job closes its file.
int openFiles()
{
    // The count is taken before and after a job; a job file left open adds one entry under
    // /proc/self/fd, so the two counts differ.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Fine enough that a line 4 device pixels wide covers whole pixels: 4.8 twips to a pixel.
constexpr int RenderDpi = 300;
// Per colour channel.
constexpr int Tolerance = 40;

// The PDF surface here has no unprintable edges: twips count from the paper's corner.
QRgb pixelAt(const QImage& page, double x, double y)
{
    // 1440 twips make an inch, so x = 625 gives 625 * 300 / 1440 = 130.2, truncated to pixel
    // column 130.
    return page.pixel(int(x * RenderDpi / 1440), int(y * RenderDpi / 1440));
}

} // namespace

class TestLayoutA4 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fourDrawsTheLabel();
    void fourConditions_data();
    void fourConditions();
    void fourSheets_data();
    void fourSheets();
    void singleDrawsTheSheet();
    void singleConditions_data();
    void singleConditions();
    void singleSheets_data();
    void singleSheets();
    void failuresEndTheJobQuietly_data();
    void failuresEndTheJobQuietly();
    void fourOnPdf();
    void singleOnPdf();
};

// Layouts name fonts that may not exist on the test machine; the substitutes keep the rendered
// PDFs and their text readable.
void TestLayoutA4::initTestCase()
{
    // As the program does at start-up.
    registerFontSubstitutes();
}

void TestLayoutA4::fourDrawsTheLabel()
{
    QStringList page;
    printOneSheet(PrintA4Four, PrintSurface::PaperA4, PrintSurface::QualityDraft, &page);
    // printOneSheet's QCOMPAREs stop only the helper, so without this check a failed sheet would
    // also be compared against the expected list.
    if (QTest::currentTestFailed())
        return;

    // The line width is the one the surface had.
    const QStringList expected{
        "FilledBox 500 500 7500 4500 colour 65280 width 2",
        "Box 500 500 7500 4500 colour 0 width 2",
        "FilledBox 750 750 7250 4250 colour 16777215 width 2",
        "Box 750 750 7250 4250 colour 0 width 2",
        "Line 750 3750 7250 3750 colour 0 width 2",
        "Line 5000 750 5000 3750 colour 0 width 2",
        "Line 5000 1250 7250 1250 colour 0 width 2",
        "Line 5000 1750 7250 1750 colour 0 width 2",
        "Line 5000 2250 7250 2250 colour 0 width 2",
        "Line 5000 2750 7250 2750 colour 0 width 2",
        "Line 5000 3250 7250 3250 colour 0 width 2",
        printCall(800, 3800, 8, "If undelivered please return to:"),
        printCall(800, 4000, 10, "Tavrolet Test Ltd,1 High St,Morpeth,Northumberland,NE61 1AA."),
        printCall(
            800, 4800, 8,
            QStringLiteral("Label software by %1 %2").arg(makerWebAddress(), makerTelephone())),
        printCall(1000, 1000, 10, "Brindle & Co"),
        printCall(1000, 1250, 10, "4 Mill Lane"),
        printCall(1000, 1500, 10, "Unit 7"),
        printCall(1000, 1750, 10, "Hexham"),
        printCall(1000, 2000, 10, "Northumberland"),
        printCall(1000, 2250, 10, "NE46 1AB"),
        printCall(1000, 2500, 10, "Att:Ann Lee"),
        printCall(5250, 800, 16, "3 item(s)"),
        printCall(5250, 1300, 16, "12.5 kgs"),
        printCall(5250, 1800, 16, "Carton"),
        printCall(5250, 2300, 16, "Next Day"),
        printCall(5250, 2800, 16, "14/12/2026"),
        printCall(5250, 3300, 16, "COD 25.00"),
        printCall(800, 3450, 10, "Consignment No.C1001"),
        printCall(800, 3200, 10, "Invoice Number INV77"),
    };
    // Drawing order is part of the check: shapes first, then the return address and credit,
    // receiver block, package details, consignment number and invoice number.
    QCOMPARE(page, expected);
}

// Each row is checked by fourConditions against a sheet of four copies of one record, so one row
// covers all four label positions.
void TestLayoutA4::fourConditions_data()
{
    // One full sheet of four copies of a record; the lines that must stand on it, and texts
    // that must not appear anywhere on it.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The credit in the form describe() gives it, so a row can list it at each position's own
    // coordinates.
    const QString credit = QStringLiteral("\"Label software by %1 %2\" MS Sans Serif 8 colour 0")
                               .arg(makerWebAddress(), makerTelephone());
    QTest::newRow("positions, credit lines and counts")
        << Change()
        << QStringList{"FilledBox 8500 500 15500 4500 colour 65280 width 1",
                       "FilledBox 500 6500 7500 10500 colour 65280 width 1",
                       "FilledBox 8500 6500 15500 10500 colour 65280 width 1",
                       "Print 800 4800 " + credit,
                       "Print 8800 4700 " + credit,
                       "Print 800 10700 " + credit,
                       "Print 8800 10700 " + credit,
                       "Print 13250 800 \"3 item(s)\" MS Sans Serif 16 colour 0",
                       "Print 13250 6800 \"3 item(s)\" MS Sans Serif 16 colour 0",
                       "Print 13250 9300 \"COD 25.00\" MS Sans Serif 16 colour 0"}
        << QStringList{};
    // The expected lines keep the layout's own spacing at each position: no space after "Att:" at
    // position 1 and a space at positions 2 to 4.
    QTest::newRow("Att of four characters: no space after Att: at the first position only")
        << with(&DispatchRecord::Att, "Anne")
        << QStringList{"Print 1000 2500 \"Att:Anne\" MS Sans Serif 10 colour 0",
                       "Print 9000 2500 \"Att: Anne\" MS Sans Serif 10 colour 0",
                       "Print 1000 8500 \"Att: Anne\" MS Sans Serif 10 colour 0",
                       "Print 9000 8500 \"Att: Anne\" MS Sans Serif 10 colour 0"}
        << QStringList{};
    QTest::newRow("Att of three characters is left out")
        << with(&DispatchRecord::Att, "Ann") << QStringList{} << QStringList{"\"Att:"};
    // Positions 1 to 3 still print " item(s)" with nothing before it; the absent entry makes sure
    // position 4 prints nothing at 13250,6800.
    QTest::newRow("empty Items is left out at the last position only")
        << with(&DispatchRecord::Items, "")
        << QStringList{"Print 5250 800 \" item(s)\" MS Sans Serif 16 colour 0",
                       "Print 13250 800 \" item(s)\" MS Sans Serif 16 colour 0",
                       "Print 5250 6800 \" item(s)\" MS Sans Serif 16 colour 0"}
        << QStringList{"Print 13250 6800"};
    QTest::newRow("empty Kgs, COD, ConsigNo and InvNo leave their whole lines out")
        << Change([](DispatchRecord& r) { r.Kgs = r.COD = r.ConsigNo = r.InvNo = QString(); })
        << QStringList{"Print 5250 1800 \"Carton\" MS Sans Serif 16 colour 0"}
        << QStringList{"kgs", "COD", "Consignment No.", "Invoice Number"};
    // Both the first and the last position use white, and no call anywhere uses the record's
    // green.
    QTest::newRow("empty Colour gives a white band")
        << with(&DispatchRecord::Colour, "")
        << QStringList{"FilledBox 500 500 7500 4500 colour 16777215 width 1",
                       "Box 500 500 7500 4500 colour 0 width 1",
                       "FilledBox 8500 6500 15500 10500 colour 16777215 width 1"}
        << QStringList{"colour 65280"};
    // The blanks around the number are accepted and the band takes colour 255.
    QTest::newRow("Colour with blanks around the number")
        << with(&DispatchRecord::Colour, " 255 ")
        << QStringList{"FilledBox 500 500 7500 4500 colour 255 width 1"} << QStringList{};
}

void TestLayoutA4::fourConditions()
{
    QFETCH(Change, change);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    QTemporaryDir dir;
    const DispatchRecord r = consignment(change);
    // Four records exactly fill one sheet, so exactly one document with one page is expected.
    const QString job = writeJob(dir, recordLines({r, r, r, r}));
    RecordingSurface s;
    PrintA4Four(s, job, Sender);
    QCOMPARE(s.printed().size(), 1);
    QCOMPARE(s.printed().first().pages.size(), 1);
    const QStringList page = describe(s.printed().first().pages.first());
    // qPrintable(line) names the missing or unwanted line in the failure message.
    for (const QString& line : present)
        QVERIFY2(page.contains(line), qPrintable(line));
    // Each absent text is checked against every line, so a text that turns up in any call fails
    // the row.
    for (const QString& text : absent) {
        for (const QString& line : page)
            QVERIFY2(!line.contains(text), qPrintable(line));
    }
}

// Each expected sheet lists the band corners from frames() in drawing order: position 1 is
// 500,500, 2 is 8500,500, 3 is 500,6500 and 4 is 8500,6500.
void TestLayoutA4::fourSheets_data()
{
    QTest::addColumn<QByteArray>("job");            // contents of the job file
    QTest::addColumn<bool>("missing");              // no job file at all
    QTest::addColumn<int>("start");                 // the label the first sheet starts at
    QTest::addColumn<QList<QStringList>>("sheets"); // label corners on each printed sheet

    const QByteArray one = recordLines({consignment()});
    const QByteArray bad = recordLines({consignment(with(&DispatchRecord::Colour, "red"))});
    const QStringList full{"500,500", "8500,500", "500,6500", "8500,6500"};
    using Sheets = QList<QStringList>;

    // A missing job and an empty job both print nothing and open no document.
    QTest::newRow("missing job file") << QByteArray() << true << 1 << Sheets{};
    QTest::newRow("empty job file") << QByteArray() << false << 1 << Sheets{};
    QTest::newRow("one record") << one << false << 1 << Sheets{{"500,500"}};
    QTest::newRow("five records: a full sheet and one with position 1 only")
        << one.repeated(5) << false << 1 << Sheets{full, {"500,500"}};
    QTest::newRow("eight records: two sheets and no blank third")
        << one.repeated(8) << false << 1 << Sheets{full, full};
    // The third record's Colour is not a number, so the job stops there: the two labels before it
    // print and the fourth record is never reached.
    QTest::newRow("bad Colour stops before its label")
        << one.repeated(2) + bad + one << false << 1 << Sheets{{"500,500", "8500,500"}};
    QTest::newRow("bad Colour on the second sheet")
        << one.repeated(5) + bad + one << false << 1 << Sheets{full, {"500,500"}};
    // The third record is cut short, so only the two whole records before it print.
    QTest::newRow("file ending inside a record") << one.repeated(2) + "\"1\",\"Short\",\"Line\"\r\n"
                                                 << false << 1 << Sheets{{"500,500", "8500,500"}};
    // A part-used first sheet: the earlier positions stay empty there, and only there.
    QTest::newRow("start at 3, seven records: positions 1 and 2 empty on the first sheet only")
        << one.repeated(7) << false << 3 << Sheets{{"500,6500", "8500,6500"}, full, {"500,500"}};
    QTest::newRow("start at 4, one record") << one << false << 4 << Sheets{{"8500,6500"}};
    QTest::newRow("start at 2, three records fill the sheet")
        << one.repeated(3) << false << 2 << Sheets{{"8500,500", "500,6500", "8500,6500"}};
    QTest::newRow("start at 3, empty job file") << QByteArray() << false << 3 << Sheets{};
}

void TestLayoutA4::fourSheets()
{
    QFETCH(QByteArray, job);
    QFETCH(bool, missing);
    QFETCH(int, start);
    QFETCH(QList<QStringList>, sheets);

    QTemporaryDir dir;
    // For a missing job the path names a file that was never written in the empty temporary
    // directory.
    const QString path =
        missing ? dir.filePath(QStringLiteral("printlabels.txt")) : writeJob(dir, job);
    RecordingSurface s;
    PrintA4FourFrom(s, path, Sender, start);

    // The job must close its document whether it printed sheets or not.
    QVERIFY(!s.DocumentOpen());
    // All sheets of a job are pages of one document, so there is one document whenever anything
    // printed and none otherwise.
    QCOMPARE(s.documents().size(), sheets.isEmpty() ? 0 : 1);
    QList<QStringList> printed;
    for (const RecordedDocument& d : s.printed()) {
        for (const RecordedPage& page : d.pages)
            printed << frames(page);
    }
    QCOMPARE(printed, sheets);
}

void TestLayoutA4::singleDrawsTheSheet()
{
    QStringList page;
    // The single sheet goes out on Letter paper at high quality, where the four sheet uses A4 at
    // draft quality.
    printOneSheet(PrintA4Single, PrintSurface::PaperLetter, PrintSurface::QualityHigh, &page);
    if (QTest::currentTestFailed())
        return;

    // No label colour anywhere, though the record has one.
    const QStringList expected{
        "Box 500 500 7500 10000 colour 0 width 4",
        "Box 750 750 7250 3750 colour 0 width 4",
        "Line 5000 750 5000 3750 colour 0 width 4",
        "Line 5000 1250 7250 1250 colour 0 width 4",
        "Line 5000 1750 7250 1750 colour 0 width 4",
        "Line 5000 2250 7250 2250 colour 0 width 4",
        "Line 750 2750 7250 2750 colour 0 width 4",
        "Line 750 3250 7250 3250 colour 0 width 4",
        "Box 750 4000 7250 7750 colour 0 width 4",
        printCall(2000, 10100, 10, QStringLiteral("Label software by %1").arg(makerWebAddress())),
        printCall(1000, 850, 10, "Sender:"),
        printCall(1000, 1100, 10, "Tavrolet Test Ltd"),
        printCall(1000, 1350, 10, "1 High St"),
        printCall(1000, 1600, 10, "Morpeth"),
        printCall(1000, 1850, 10, "Northumberland"),
        printCall(1000, 2100, 10, "NE61 1AA"),
        printCall(5250, 800, 12, "3 item(s)"),
        printCall(5250, 1300, 12, "12.5 kgs"),
        printCall(5250, 1800, 12, "Carton"),
        printCall(5250, 2300, 12, "Next Day"),
        printCall(5250, 2800, 12, "14/12/2026"),
        printCall(5200, 3300, 16, "COD 25.00"),
        printCall(1000, 3300, 10, "Invoice Number INV77"),
        printCall(1000, 2800, 10, "Consignment No.C1001"),
        printCall(1000, 4250, 10, "Receiver:"),
        printCall(1000, 4600, 16, "Brindle & Co"),
        printCall(1000, 5000, 16, "4 Mill Lane"),
        printCall(1000, 5400, 16, "Unit 7"),
        printCall(1000, 5800, 16, "Hexham"),
        printCall(1000, 6200, 16, "Northumberland"),
        printCall(1000, 6600, 16, "NE46 1AB"),
        printCall(1000, 7300, 16, "Att: Ann Lee"),
    };
    QCOMPARE(page, expected);
}

// The expected page is the full record's page with the lines containing any gone text removed, so
// each row also proves that nothing else on the sheet changed.
void TestLayoutA4::singleConditions_data()
{
    // Compared with the sheet of the full record: what goes, and what changes.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("gone"); // texts whose lines are missing

    QTest::newRow("empty Pack, Serv, Date, Kgs, COD, InvNo and ConsigNo")
        << Change([](DispatchRecord& r) {
               r.Pack = r.Serv = r.Date = r.Kgs = r.COD = r.InvNo = r.ConsigNo = QString();
           })
        << QStringList{"Carton", "Next Day",       "14/12/2026",     "kgs",
                       "COD",    "Invoice Number", "Consignment No."};
    QTest::newRow("Att of three characters")
        << with(&DispatchRecord::Att, "Ann") << QStringList{"Att:"};
    QTest::newRow("empty Colour is not used") << with(&DispatchRecord::Colour, "") << QStringList{};
    QTest::newRow("damaged Colour is not used")
        << with(&DispatchRecord::Colour, "red") << QStringList{};
}

void TestLayoutA4::singleConditions()
{
    QFETCH(Change, change);
    QFETCH(QStringList, gone);

    // The lambda returns an empty list unless exactly one document with one page was printed, so
    // an empty result marks a failed job.
    const auto page = [](const DispatchRecord& r) {
        QTemporaryDir dir;
        RecordingSurface s;
        PrintA4Single(s, writeJob(dir, recordLines({r})), Sender);
        return s.printed().size() == 1 && s.printed().first().pages.size() == 1
                   ? describe(s.printed().first().pages.first())
                   : QStringList();
    };
    const QStringList full = page(consignment());
    // Without this check a failed full-record job would give an empty expected list and could
    // match another failed job.
    QVERIFY(!full.isEmpty());
    QStringList expected;
    for (const QString& line : full) {
        if (std::none_of(gone.begin(), gone.end(),
                         [&](const QString& t) { return line.contains(t); }))
            expected << line;
    }
    // The Colour rows remove nothing, so their pages must equal the full record's page line for
    // line.
    QCOMPARE(page(consignment(change)), expected);
}

void TestLayoutA4::singleSheets_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<int>("sheets");

    const QByteArray one = recordLines({consignment()});
    QTest::newRow("missing job file") << QByteArray() << true << 0;
    QTest::newRow("empty job file") << QByteArray() << false << 0;
    // One record gives one page; no trailing blank page is added.
    QTest::newRow("one record: one sheet, no blank second") << one << false << 1;
    QTest::newRow("three records") << one.repeated(3) << false << 3;
    QTest::newRow("file ending inside a record")
        << one.repeated(2) + "\"1\",\"Short\"" << false << 2;
    // Damaged data, skipped: no label for it, and the labels after it are whole.
    const QString overlong(3 * recordline::MaxRecordBytes, u'x');
    QTest::newRow("record longer than the limit")
        << one + recordLines({consignment(with(&DispatchRecord::DeliverTo, overlong))}) + one
        << false << 2;
}

void TestLayoutA4::singleSheets()
{
    QFETCH(QByteArray, job);
    QFETCH(bool, missing);
    QFETCH(int, sheets);

    QTemporaryDir dir;
    const QString path =
        missing ? dir.filePath(QStringLiteral("printlabels.txt")) : writeJob(dir, job);
    RecordingSurface s;
    PrintA4Single(s, path, Sender);

    QVERIFY(!s.DocumentOpen());
    QCOMPARE(s.documents().size(), sheets == 0 ? 0 : 1);
    const QList<RecordedPage> pages =
        s.printed().isEmpty() ? QList<RecordedPage>() : s.printed().first().pages;
    QCOMPARE(pages.size(), sheets);
    for (const RecordedPage& page : pages) {
        // 32 calls is a whole sheet of the full record (9 shapes and 23 texts), so each page is a
        // complete sheet.
        QCOMPARE(page.size(), 32);
        QCOMPARE(page.first().toString(),
                 QStringLiteral("Box 500 500 7500 10000 colour 0 width 4"));
    }
}

// failAtText counts texts across the whole job, so adding a number of texts to a whole label's
// count makes the surface fail inside the next label.
void TestLayoutA4::failuresEndTheJobQuietly_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("failAtText");
    QTest::addColumn<bool>("failAtEndDoc");
    QTest::addColumn<QList<int>>("drawn"); // calls on each page printed

    // A label of the full record: 11 shapes and 18 texts on the four sheet, 9 shapes and 23
    // texts on the single sheet.
    const Layout four = PrintA4Four;
    const Layout single = PrintA4Single;
    // Failing at text 18 + 5 = 23 stops the second label at its fifth text: the page has 29 calls
    // for the first label, its 11 shapes and its first 4 texts, 29 + 11 + 4 = 44; the third record
    // never prints.
    QTest::newRow("four: surface fails inside the second label")
        << four << 3 << 18 + 5 << false << QList<int>{29 + 11 + 4};
    // The first sheet is complete at 32 calls; the second has its 9 shapes and 4 texts before text
    // 23 + 5 = 28 fails.
    QTest::newRow("single: surface fails inside the second sheet")
        << single << 3 << 23 + 5 << false << QList<int>{32, 9 + 4};
    // When ending the document fails the pages are not compared, so drawn stays empty.
    QTest::newRow("four: printing the document fails") << four << 5 << 0 << true << QList<int>{};
    QTest::newRow("single: printing the document fails")
        << single << 1 << 0 << true << QList<int>{};
}

void TestLayoutA4::failuresEndTheJobQuietly()
{
    QFETCH(Layout, layout);
    QFETCH(int, records);
    QFETCH(int, failAtText);
    QFETCH(bool, failAtEndDoc);
    QFETCH(QList<int>, drawn);

    QTemporaryDir dir;
    const QString job = writeJob(dir, recordLines({consignment()}).repeated(records));
    FailingSurface s;
    s.failAtText = failAtText;
    s.failAtEndDoc = failAtEndDoc;
    // Any job file the layout left open after the failure would show as a changed count.
    const int filesBefore = openFiles();
    layout(s, job, Sender);
    QCOMPARE(openFiles(), filesBefore);
    QVERIFY(!s.DocumentOpen());

    // Even a failed job leaves exactly one document, and only a failure inside the drawing still
    // ends it as Printed with the pages drawn so far.
    QCOMPARE(s.documents().size(), 1);
    QList<int> printed;
    if (!failAtEndDoc) {
        QCOMPARE(s.documents().first().end, RecordedDocument::End::Printed);
        for (const RecordedPage& page : s.documents().first().pages)
            printed << int(page.size());
    }
    QCOMPARE(printed, drawn);
}

void TestLayoutA4::fourOnPdf()
{
    QTemporaryDir dir;
    // The second record has an empty Colour, so its band must come out white, in contrast with the
    // first's green.
    const QString job =
        writeJob(dir, recordLines({consignment(), consignment(with(&DispatchRecord::Colour, ""))}));
    PdfSurface pdf(dir.filePath(QStringLiteral("four.pdf")));
    PrintA4Four(pdf, job, Sender);

    // Text extraction shows that the label texts reached the PDF as text, not only as shapes.
    const QString text = pdftools::text(pdf.filePath());
    QVERIFY2(text.contains(QStringLiteral("Brindle & Co")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Tavrolet Test Ltd,1 High St,Morpeth")));

    const QImage page = pdftools::renderPage(pdf.filePath(), 1, RenderDpi);
    QVERIFY(!page.isNull());
    // Green in the first label's band, white in the second's, white inside the frames.
    const QList<std::tuple<double, double, int>> probes{
        {625, 2500, Green}, {7375, 2500, Green}, {8625, 2500, White}, {4700, 3000, White}};
    for (const auto& [x, y, colour] : probes) {
        const QRgb pixel = pixelAt(page, x, y);
        if (!pdftools::near(pixel, colour, Tolerance)) {
            // The rendered page is saved to the temporary directory so a failing colour can be
            // inspected.
            page.save(QDir::temp().filePath(QStringLiteral("tavrolet-a4-four.png")));
            QFAIL(qPrintable(QStringLiteral("at (%1, %2): %3, wanted colour %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(QColor(pixel).name())
                                 .arg(colour)));
        }
    }
}

void TestLayoutA4::singleOnPdf()
{
    QTemporaryDir dir;
    const QString job = writeJob(dir, recordLines({consignment()}));
    PdfSurface pdf(dir.filePath(QStringLiteral("single.pdf")));
    PrintA4Single(pdf, job, Sender);

    const QString info =
        QString::fromUtf8(pdftools::run(QStringLiteral("pdfinfo"), {pdf.filePath()}));
    // Letter is 8.5 by 11 inches, 612 by 792 points at 72 to the inch; landscape puts the 792
    // first.
    QVERIFY2(info.contains(QStringLiteral("792 x 612 pts")), qPrintable(info)); // Letter, landscape
    const QString text = pdftools::text(pdf.filePath());
    QVERIFY2(text.contains(QStringLiteral("Receiver:")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Brindle & Co")));

    const QImage page = pdftools::renderPage(pdf.filePath(), 1, RenderDpi);
    QVERIFY(!page.isNull());
    // The record's green shows nowhere: the frame is black on white.
    const QRgb frame = pixelAt(page, 500, 5000);
    const QRgb inside = pixelAt(page, 625, 5000);
    QVERIFY2(pdftools::near(frame, 0, Tolerance), qPrintable(QColor(frame).name()));
    QVERIFY2(pdftools::near(inside, White, Tolerance), qPrintable(QColor(inside).name()));
}

QTEST_MAIN(TestLayoutA4)
#include "test_layout_a4.moc"
