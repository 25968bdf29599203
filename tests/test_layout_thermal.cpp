/*
 * Tests the two thermal label layouts, 4 by 5 and 4 by 6 inches, which print one label per page on
 * label stock and number the packages of a consignment as "n of Items item(s)". Expected pages are
 * built from drawing tables of Element pairs, where each element is kept or dropped by whether its
 * optional field is on for the test row. Job tests reduce each page to its package line plus a
 * note on how the page ended, so counting, stopping on bad data and cuts from a failing surface
 * can be compared as short strings. Further tests cover the package counter's upper limit and the
 * PDFs the layouts produce on real page sizes.
 */
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/common/colour_number.h"
#include "core/common/font_substitutes.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/dispatch/record_line.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/print_thermal_4x5.h"
#include "core/printing/print_thermal_4x6.h"
#include "core/printing/recording_surface.h"
#include "core/printing/thermal_job.h"
#include "core/settings/company_details.h"
#include "file_tools.h"
#include "support/pdf_tools.h"
#include "support/recording_tools.h"

using Layout = std::optional<LabelJobStop> (*)(PrintSurface&, const QString&,
                                               const CompanyDetails&);

// One element of a drawing table, and the optional field it depends on ("" for always).
struct Element {
    // Empty for an element always drawn, otherwise one of the names used in the on list of
    // consignment() and conditions().
    QString when;
    QString call;
};

// A label of a job: its Items and Colour; the other fields are those of consignment().
struct Label {
    QString items;
    QString colour;
};

Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(QList<Label>)

namespace
{

constexpr int Red = 255;
constexpr int Green = 65280;

const CompanyDetails Sender{QStringLiteral("Acme Parcels Ltd"), QStringLiteral("Unit 4"),
                            QStringLiteral("Mill Lane"), QStringLiteral("Leeds"),
                            QStringLiteral("LS2 7HY")};

// Every optional field filled in unless switched off; Att is given.
DispatchRecord consignment(const QString& items, const QString& colour,
                           const QStringList& on = {"kgs", "cod", "inv", "consig"},
                           const QString& att = QStringLiteral("Goods In"))
{
    // An optional field is filled only when its name is in on; otherwise it is an empty string,
    // which the layout leaves out.
    auto opt = [&](const char* name, const char* value) {
        return on.contains(QLatin1String(name)) ? QString::fromLatin1(value) : QString();
    };
    return DispatchRecord::fromFields(
        {"1", "Hexham Hardware Ltd", "12 Station Road", "Industrial Estate", "Leeds",
         "West Yorkshire", "LS1 4AB", att, items, opt("kgs", "12.5"), "Box", opt("consig", "C1234"),
         "Next Day", "14/12/2026", colour, opt("cod", "10.00"), opt("inv", "INV77")});
}

void writeJob(const QString& path, const QList<DispatchRecord>& records)
{
    writeFile(path, recordLines(records));
}

QString shape(const char* op, int x1, int y1, int x2, int y2, int colour)
{
    return QStringLiteral("%1 %2 %3 %4 %5 colour %6 width 4")
        .arg(QLatin1String(op))
        .arg(x1)
        .arg(y1)
        .arg(x2)
        .arg(y2)
        .arg(colour);
}

// Label stock as the label printer reports it, portrait as it comes off the roll.
SurfaceDevice labelStock(double inchesLong)
{
    SurfaceDevice d;
    // Width 4 inches and the given length, so the layouts must turn the page to landscape
    // themselves.
    d.paper = QPageSize(QSizeF(4, inchesLong), QPageSize::Inch);
    return d;
}

// The red band, the white inside with its rule, and the ruled column of package details:
// drawn alike on both stocks, with their own edges and column.
QList<Element> frame(int right, int bottom, int innerRight, int innerBottom, int column)
{
    // Rows common to both stocks: red band, its outline, white inside, its outline, the rule
    // across at 3750 and the column rule down from 750 to 3750.
    QList<Element> t = {
        {"", shape("FilledBox", 500, 500, right, bottom, Red)},
        {"", shape("Box", 500, 500, right, bottom, 0)},
        {"", shape("FilledBox", 750, 750, innerRight, innerBottom, 16777215)},
        {"", shape("Box", 750, 750, innerRight, innerBottom, 0)},
        {"", shape("Line", 750, 3750, innerRight, 3750, 0)},
        {"", shape("Line", column, 750, column, 3750, 0)},
    };
    // Rules across the package-detail column, from the column line to the inside's right edge.
    for (int y : {1175, 1575, 2025, 2475, 2925, 3275})
        t.append({"", shape("Line", column, y, innerRight, y, 0)});
    return t;
}

// The 4 x 5 inch label of consignment(), with the 8-pt package line "1 of 1 item(s)".
QList<Element> table4x5()
{
    // The 4 by 5 stock: band to 7000,4600, white inside to 6750,4350, column at 5000.
    QList<Element> t = frame(7000, 4600, 6750, 4350, 5000);
    t += QList<Element>{
        {"", printCall(875, 3800, 8, "If undelivered please return to:")},
        {"", printCall(875, 4000, 10, "Acme Parcels Ltd,Unit 4,Mill Lane,Leeds,LS2 7HY.")},
        {"", printCall(1500, 4700, 10, "Label software by " + makerWebAddress())},
        {"", printCall(1650, 5000, 10, makerTelephone())},
        {"", printCall(1000, 1000, 10, "Hexham Hardware Ltd")},
        {"", printCall(1000, 1250, 10, "12 Station Road")},
        {"", printCall(1000, 1500, 10, "Industrial Estate")},
        {"", printCall(1000, 1750, 10, "Leeds")},
        {"", printCall(1000, 2000, 10, "West Yorkshire")},
        {"", printCall(1000, 2250, 10, "LS1 4AB")},
        {"att", printCall(1000, 2500, 10, "Att: Bert")},
        {"", printCall(5250, 900, 8, "1 of 1 item(s)")},
        {"kgs", printCall(5250, 1225, 12, "12.5 kgs")},
        {"", printCall(5250, 1650, 12, "Box")},
        {"", printCall(5250, 2075, 12, "Next Day")},
        {"", printCall(5250, 2575, 12, "14/12/2026")},
        {"cod", printCall(5250, 2975, 12, "COD 10.00")},
        {"inv", printCall(5250, 3400, 12, "Inv. INV77")},
        {"consig", printCall(800, 3450, 10, "Consignment No.C1234")},
    };
    return t;
}

QList<Element> table4x6()
{
    // The 4 by 6 stock: band to 8000,5500, white inside to 7750,5250, column at 6000.
    QList<Element> t = frame(8000, 5500, 7750, 5250, 6000);
    t += QList<Element>{
        {"", printCall(850, 3800, 8, "If undelivered please return to:")},
        {"", printCall(850, 4000, 10, "Acme Parcels Ltd")},
        {"", printCall(850, 4250, 10, "Unit 4")},
        {"", printCall(850, 4500, 10, "Mill Lane,Leeds,LS2 7HY.")},
        {"", shape("Line", 750, 4800, 7750, 4800, 0)},
        {"", printCall(1800, 4950, 8,
                       "Label software by " + makerWebAddress() + ' ' + makerTelephone())},
        {"", printCall(1000, 1000, 16, "Hexham Hardware Ltd")},
        {"", printCall(1000, 1350, 16, "12 Station Road")},
        {"", printCall(1000, 1700, 16, "Industrial Estate")},
        {"", printCall(1000, 2050, 16, "Leeds")},
        {"", printCall(1000, 2400, 16, "West Yorkshire")},
        {"", printCall(1000, 2750, 16, "LS1 4AB")},
        {"att", printCall(1000, 3200, 10, "Att: Bert")},
        {"", printCall(6200, 900, 8, "1 of 1 item(s)")},
        {"kgs", printCall(6250, 1225, 12, "12.5 kgs")},
        {"", printCall(6250, 1650, 12, "Box")},
        {"", printCall(6250, 2075, 12, "Next Day")},
        {"", printCall(6250, 2575, 12, "14/12/2026")},
        {"cod", printCall(6250, 2975, 12, "COD 10.00")},
        {"inv", printCall(6250, 3400, 12, "Inv. INV77")},
        {"consig", printCall(1000, 3500, 10, "Consignment No.C1234")},
    };
    return t;
}

// Where each layout prints its package line.
QPointF packageLineAt(Layout layout)
{
    // Any layout other than the 4 by 5 one is taken to be the 4 by 6 one.
    return layout == &PrintThermal4x5 ? QPointF(5250, 900) : QPointF(6200, 900);
}

// A page as "<package line>", plus " | stopped" when the page ends with it and " | cut" when
// it ends anywhere else but the consignment number, the last element of a full label.
QString summary(const RecordedPage& page, Layout layout)
{
    // The package line is found by position alone; a page with no print there keeps "(no package
    // line)".
    const QPointF at = packageLineAt(layout);
    QString out = QStringLiteral("(no package line)");
    for (const RecordedCall& c : page) {
        if (c.op == QLatin1String("Print") && QPointF(c.coords[0], c.coords[1]) == at)
            out = c.text;
    }
    // A page ending on its package line was stopped there; a page ending on anything but the
    // consignment number was cut by a failure. For example a page whose last call is the return
    // address gives "(no package line) | cut". Callers pass only pages with at least one call.
    const RecordedCall& last = page.last();
    if (last.op == QLatin1String("Print") && QPointF(last.coords[0], last.coords[1]) == at)
        out += QStringLiteral(" | stopped");
    else if (!last.text.startsWith(QLatin1String("Consignment No.")))
        out += QStringLiteral(" | cut");
    return out;
}

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

class TestLayoutThermal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void label4x5_data() { conditions(); }
    void label4x5() { checkLabel(&PrintThermal4x5, table4x5(), 5); }
    void label4x6_data() { conditions(); }
    void label4x6() { checkLabel(&PrintThermal4x6, table4x6(), 6); }
    void jobs_data();
    void jobs();
    void surfaceFailureStillPrints_data();
    void surfaceFailureStillPrints();
    void counterStopsRatherThanWrap();
    void pdf_data();
    void pdf();

private:
    void conditions();
    void checkLabel(Layout layout, const QList<Element>& table, double inchesLong);
};

void TestLayoutThermal::initTestCase()
{
    registerFontSubstitutes();
}

// Each optional element on in some rows and off in others, never all in step.
void TestLayoutThermal::conditions()
{
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QString>("att");

    QTest::newRow("all on") << QStringList{"att", "kgs", "cod", "inv", "consig"}
                            << QStringLiteral("Bert");
    QTest::newRow("all off, Att of three") << QStringList{} << QStringLiteral("Bob");
    QTest::newRow("weight and invoice") << QStringList{"kgs", "inv"} << QString();
    QTest::newRow("attention, cash, consignment")
        << QStringList{"att", "cod", "consig"} << QStringLiteral("Bert");
}

void TestLayoutThermal::checkLabel(Layout layout, const QList<Element>& table, double inchesLong)
{
    QFETCH(QStringList, on);
    QFETCH(QString, att);

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    // Items "1" gives the package line "1 of 1 item(s)" in both tables.
    writeJob(job, {consignment(QStringLiteral("1"), QString::number(Red), on, att)});

    RecordingSurface surface(labelStock(inchesLong));
    // Left over from earlier printing: the label must not inherit any of it.
    surface.setForeColor(Green);
    surface.setFontName(QStringLiteral("Times New Roman"));
    surface.setFontBold(true);
    surface.setFontSize(30);
    layout(surface, job, Sender);

    QStringList expected;
    for (const Element& e : table) {
        // An element is expected when it is unconditional or its field is on in this row.
        if (e.when.isEmpty() || on.contains(e.when))
            expected << e.call;
    }
    const QList<RecordedDocument> printed = surface.printed();
    QCOMPARE(printed.size(), 1);
    const RecordedDocument& doc = printed.first();
    QCOMPARE(doc.pages.size(), 1);
    QCOMPARE(describe(doc.pages.first()), expected);
    QCOMPARE(doc.orientation, PrintSurface::Landscape);
    QCOMPARE(doc.printQuality, PrintSurface::QualityHigh);
    // The layout turns the stock to landscape but must not replace its size with a standard paper.
    QCOMPARE(doc.paperSize, PrintSurface::PaperUser); // the stock, untouched
}

void TestLayoutThermal::jobs_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QList<Label>>("labels"); // empty: an empty job file
    QTest::addColumn<bool>("jobFile");
    QTest::addColumn<QStringList>("pages");

    const struct {
        const char* name;
        Layout layout;
    } layouts[] = {{"4x5", &PrintThermal4x5}, {"4x6", &PrintThermal4x6}};
    const QString red = QString::number(Red);
    const QString green = QString::number(Green);
    for (const auto& l : layouts) {
        // addRow takes a printf-style format, naming the row by stock and case; returning the
        // QTestData reference lets the row's other columns be chained on.
        auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", l.name, what) << l.layout;
        };
        // The count runs 1 to 3 for the first consignment and restarts at 1 once it has reached
        // its Items, for the next consignment of 2.
        row("3 + 2 packages")
            << QList<Label>{{"3", red}, {"3", red}, {"3", red}, {"2", green}, {"2", green}} << true
            << QStringList{"1 of 3 item(s)", "2 of 3 item(s)", "3 of 3 item(s)", "1 of 2 item(s)",
                           "2 of 2 item(s)"};
        // Per the expected pages: 2.0 equals the count 2, so the count restarts for the 2.5 pair;
        // no whole count equals 2.5, so the next label goes on at 3 though its Items is 1.
        row("numeric match restarts, a fraction never does")
            << QList<Label>{{"2.0", red}, {"2.0", red}, {"2.5", red}, {"2.5", red}, {"1", red}}
            << true
            << QStringList{"1 of 2.0 item(s)", "2 of 2.0 item(s)", "1 of 2.5 item(s)",
                           "2 of 2.5 item(s)", "3 of 1 item(s)"};
        // The second label's Colour is empty, so the job stops before drawing any of it.
        row("empty Colour stops before its label")
            << QList<Label>{{"2", red}, {"2", ""}} << true << QStringList{"1 of 2 item(s)"};
        row("Colour not a number")
            << QList<Label>{{"1", red}, {"1", "red"}} << true << QStringList{"1 of 1 item(s)"};
        // 16777216 is one more than the largest 24-bit value.
        row("Colour beyond 24 bits")
            << QList<Label>{{"1", red}, {"1", "16777216"}} << true << QStringList{"1 of 1 item(s)"};
        // "two" is printed on the package line before the job stops, so that page ends there and
        // the third record never prints.
        row("Items not a number stops after its package line")
            << QList<Label>{{"1", red}, {"two", red}, {"1", red}} << true
            << QStringList{"1 of 1 item(s)", "1 of two item(s) | stopped"};
        row("empty Items is not a number")
            << QList<Label>{{"", red}} << true << QStringList{"1 of  item(s) | stopped"};
        row("empty job file") << QList<Label>{} << true << QStringList{};
        row("missing job file") << QList<Label>{} << false << QStringList{};
    }
}

void TestLayoutThermal::jobs()
{
    QFETCH(Layout, layout);
    QFETCH(QList<Label>, labels);
    QFETCH(bool, jobFile);
    QFETCH(QStringList, pages);

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    if (jobFile) {
        QList<DispatchRecord> records;
        for (const Label& l : labels)
            records << consignment(l.items, l.colour);
        writeJob(job, records);
    }

    RecordingSurface surface;
    // Counting descriptors around the call shows that the job closed its file on every path,
    // including the stops.
    const int filesBefore = openFiles();
    layout(surface, job, Sender);
    QCOMPARE(openFiles(), filesBefore);
    QVERIFY(!surface.DocumentOpen());

    QStringList drawn;
    for (const RecordedDocument& d : surface.printed()) {
        for (const RecordedPage& p : d.pages)
            drawn << summary(p, layout);
    }
    QCOMPARE(drawn, pages);
    // All labels of a job are pages of one document, and a job with nothing to print makes none.
    QCOMPARE(surface.printed().size(), pages.isEmpty() ? 0 : 1);
}

void TestLayoutThermal::surfaceFailureStillPrints_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("failAtText");
    QTest::addColumn<bool>("failAtEndDoc");
    QTest::addColumn<QStringList>("pages");

    // The third text of the second label; a full label has 19 texts on 4 x 5 inch, 20 on
    // 4 x 6 inch.
    const QStringList cut{"1 of 2 item(s)", "(no package line) | cut"};
    QTest::newRow("4x5: in the second label") << &PrintThermal4x5 << 19 + 3 << false << cut;
    QTest::newRow("4x6: in the second label") << &PrintThermal4x6 << 20 + 3 << false << cut;
    // Both labels are drawn before ending the document fails, so both pages remain in the recorded
    // document.
    QTest::newRow("4x5: handing the document over")
        << &PrintThermal4x5 << 0 << true << QStringList{"1 of 2 item(s)", "2 of 2 item(s)"};
    QTest::newRow("4x6: handing the document over")
        << &PrintThermal4x6 << 0 << true << QStringList{"1 of 2 item(s)", "2 of 2 item(s)"};
}

void TestLayoutThermal::surfaceFailureStillPrints()
{
    QFETCH(Layout, layout);
    QFETCH(int, failAtText);
    QFETCH(bool, failAtEndDoc);
    QFETCH(QStringList, pages);

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    const DispatchRecord label = consignment(QStringLiteral("2"), QString::number(Red));
    writeJob(job, {label, label});

    FailingSurface surface;
    surface.failAtText = failAtText;
    surface.failAtEndDoc = failAtEndDoc;
    layout(surface, job, Sender); // must not throw
    QVERIFY(!surface.DocumentOpen());
    const QList<RecordedDocument> printed = surface.printed();
    QCOMPARE(printed.size(), 1);
    QStringList drawn;
    for (const RecordedPage& p : printed.first().pages)
        drawn << summary(p, layout);
    QCOMPARE(drawn, pages);
}

void TestLayoutThermal::counterStopsRatherThanWrap()
{
    thermal::PackageCounter counter;
    // The loop makes 32766 raises, bringing the counter to 32766.
    for (int i = 1; i < 32767; ++i)
        counter.raise();
    // The next raise reaches 32767, the largest qint16; one more throws JobFailure and leaves the
    // value at 32767.
    QCOMPARE(counter.raise(), qint16(32767));
    QVERIFY_THROWS_EXCEPTION(JobFailure, counter.raise());
    QCOMPARE(counter.value(), qint16(32767));
}

void TestLayoutThermal::pdf_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<double>("inchesLong");
    QTest::addColumn<QString>("pageSize");

    // Page sizes are in points at 72 to the inch with the long side first: 5 by 4 inches gives 360
    // x 288 and 6 by 4 gives 432 x 288.
    QTest::newRow("4x5") << &PrintThermal4x5 << 5.0 << QStringLiteral("360 x 288");
    QTest::newRow("4x6") << &PrintThermal4x6 << 6.0 << QStringLiteral("432 x 288");
}

void TestLayoutThermal::pdf()
{
    QFETCH(Layout, layout);
    QFETCH(double, inchesLong);
    QFETCH(QString, pageSize);

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    writeJob(job, {consignment(QStringLiteral("1"), QString::number(Red)),
                   consignment(QStringLiteral("1"), QString::number(Green))});
    PdfSurface surface(dir.filePath(QStringLiteral("labels.pdf")), labelStock(inchesLong));
    layout(surface, job, Sender);

    const QString pdf = surface.filePath();
    const QString info = QString::fromUtf8(pdftools::run(QStringLiteral("pdfinfo"), {pdf}));
    // Two records make two pages, one label each.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + pageSize)),
             qPrintable(info));
    const QString words = pdftools::text(pdf);
    QVERIFY2(words.contains(QStringLiteral("Hexham Hardware Ltd")), qPrintable(words));

    // The left side of the band, at 72 dots per inch, on each page in its own colour.
    const QList<int> colours{Red, Green};
    for (int page = 1; page <= 2; ++page) {
        const QImage image = pdftools::renderPage(pdf, page, 72);
        QVERIFY(!image.isNull());
        // At 72 dots per inch one pixel is 1440 / 72 = 20 twips, so 625,2000 becomes pixel 31,100,
        // inside the band between the edges 500 and 750.
        const QColor band = image.pixelColor(625 / 20, 2000 / 20);
        // colourNumber turns the sampled colour back into a colour number, so it can be compared
        // with the Colour each record gave.
        QCOMPARE(colourNumber(band), colours[page - 1]);
    }
}

QTEST_MAIN(TestLayoutThermal)
#include "test_layout_thermal.moc"
