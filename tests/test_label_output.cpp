// What the four label stocks print for a fixed job of varied addresses, pinned: every drawing
// call as recorded, and the text of the PDF file. Work on the speed of the label path must
// leave both as they are.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "bench/varied_job.h"
#include "core/common/font_substitutes.h"
#include "core/dispatch/dispatch_record.h"
#include "core/dispatch/record_line.h"
#include "core/printing/forwarding_surface.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/print_a4_four.h"
#include "core/printing/print_a4_single.h"
#include "core/printing/print_thermal_4x5.h"
#include "core/printing/print_thermal_4x6.h"
#include "core/printing/recording_surface.h"
#include "core/settings/company_details.h"
#include "file_tools.h"
#include "support/pdf_tools.h"
#include "support/recording_tools.h"

using Layout = std::optional<LabelJobStop> (*)(PrintSurface&, const QString&,
                                               const CompanyDetails&);
Q_DECLARE_METATYPE(Layout)
using Change = void (*)(DispatchRecord&);
Q_DECLARE_METATYPE(Change)

namespace
{

// Three A4 four sheets, the last one part-filled; the last consignment cut short.
constexpr int Labels = 11;

const CompanyDetails Sender{"Crème Brûlée Ltd", "1 High St", "Morpeth", "Northumberland",
                            "NE61 1AA"};

QString recording(const QList<RecordedDocument>& documents)
{
    QStringList out;
    for (const RecordedDocument& d : documents) {
        out << QStringLiteral("document paper %1 orientation %2 quality %3 end %4")
                   .arg(d.paperSize)
                   .arg(d.orientation)
                   .arg(d.printQuality)
                   .arg(int(d.end));
        for (qsizetype p = 0; p < d.pages.size(); ++p) {
            out << QStringLiteral("page %1").arg(p + 1);
            out << describe(d.pages[p]);
        }
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Compares with the fixture of that name. On a difference the output is left in the temporary
// folder, to be compared by eye, or copied over the fixture when the change is meant.
void compareWithFixture(const QString& actual, const QString& name)
{
    // A fixture that is missing reads as empty, so that the output is still left to look at.
    const QString expected =
        QString::fromUtf8(readFile(QStringLiteral(TAVROLET_FIXTURES "/labels/") + name));
    if (actual == expected)
        return;
    const QString kept = QDir::temp().filePath(QStringLiteral("tavrolet-") + name);
    QFile out(kept);
    if (out.open(QIODevice::WriteOnly))
        out.write(actual.toUtf8());
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList e = expected.split(QLatin1Char('\n'));
    qsizetype line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line])
        ++line;
    QFAIL(qPrintable(QStringLiteral("%1 differs from line %2:\n  got:  %3\n  want: %4\n(all of it "
                                    "in %5)")
                         .arg(name)
                         .arg(line + 1)
                         .arg(a.value(line), e.value(line), kept)));
}

// The nearest upright line of a frame, box or rule right of x that runs past height y, or the
// printable area's right edge.
double edgeRightOf(const RecordedPage& page, double x, double y, double pageRight)
{
    double edge = pageRight;
    const auto upright = [&](double at, double y1, double y2) {
        if (at > x && at < edge && std::min(y1, y2) <= y && y <= std::max(y1, y2))
            edge = at;
    };
    for (const RecordedCall& c : page) {
        const QList<double>& p = c.coords;
        if (c.op == QLatin1String("Line") && p[0] == p[2])
            upright(p[0], p[1], p[3]);
        if (c.op == QLatin1String("Box") || c.op == QLatin1String("FilledBox")) {
            upright(p[0], p[1], p[3]);
            upright(p[2], p[1], p[3]);
        }
    }
    return edge;
}

// A surface that takes no texts laid out ahead: every text is laid out as it is drawn.
class NoLookAhead : public ForwardingSurface
{
public:
    using ForwardingSurface::ForwardingSurface;
    TextsAhead* textsAhead() override { return nullptr; }
};

// A PDF file's bytes, its time of making left out.
QByteArray pdfBytes(const QString& path)
{
    QByteArray bytes = readFile(path);
    static const QRegularExpression made(QStringLiteral("/CreationDate \\(D:[0-9]+Z\\)"));
    return QString::fromLatin1(bytes).remove(made).toLatin1();
}

} // namespace

class TestLabelOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerFontSubstitutes(); }
    void stocks_data();
    void stocks();
    void textsLaidOutAheadDrawTheSame_data() { stocks_data(); }
    void textsLaidOutAheadDrawTheSame();
    void longTextsStayInsideTheirBoxes_data();
    void longTextsStayInsideTheirBoxes();
};

void TestLabelOutput::stocks_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<double>("inchesLong"); // the thermal stock's paper; 0 for A4

    QTest::newRow("a4-four") << &PrintA4Four << 0.0;
    QTest::newRow("a4-single") << &PrintA4Single << 0.0;
    QTest::newRow("thermal-4x5") << &PrintThermal4x5 << 5.0;
    QTest::newRow("thermal-4x6") << &PrintThermal4x6 << 6.0;
}

void TestLabelOutput::stocks()
{
    QFETCH(Layout, layout);
    QFETCH(double, inchesLong);

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    QVERIFY(variedjob::write(job, Labels));
    SurfaceDevice device;
    if (inchesLong > 0)
        device.paper = QPageSize(QSizeF(4, inchesLong), QPageSize::Inch);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    RecordingSurface recorder(device);
    layout(recorder, job, Sender);
    compareWithFixture(recording(recorder.documents()), name + QStringLiteral(".txt"));

    PdfSurface pdf(dir.filePath(QStringLiteral("labels.pdf")), device);
    layout(pdf, job, Sender);
    compareWithFixture(pdftools::text(pdf.filePath()), name + QStringLiteral(".pdf.txt"));
}

// The texts of the coming labels are laid out on another thread while a PDF is drawn; the
// file must be the same byte for byte as one whose texts are laid out as they are drawn.
// Enough labels that the look-ahead has work to hand over wherever a core is free for it.
void TestLabelOutput::textsLaidOutAheadDrawTheSame()
{
    QFETCH(Layout, layout);
    QFETCH(double, inchesLong);

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    QVERIFY(variedjob::write(job, 200));
    SurfaceDevice device;
    if (inchesLong > 0)
        device.paper = QPageSize(QSizeF(4, inchesLong), QPageSize::Inch);

    PdfSurface ahead(dir.filePath(QStringLiteral("ahead.pdf")), device);
    QVERIFY(!layout(ahead, job, Sender));
    PdfSurface drawn(dir.filePath(QStringLiteral("drawn.pdf")), device);
    NoLookAhead withoutLookAhead(drawn);
    QVERIFY(!layout(withoutLookAhead, job, Sender));

    const QByteArray expected = pdfBytes(drawn.filePath());
    QVERIFY(expected.size() > 50000);
    QVERIFY(pdfBytes(ahead.filePath()) == expected);
}

void TestLabelOutput::longTextsStayInsideTheirBoxes_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<double>("inchesLong");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("text"); // as the label prints it in full
    QTest::addColumn<bool>("cut");     // too long even at the smallest size

    const struct {
        const char* name;
        Layout layout;
        double inchesLong;
    } stocks[] = {{"a4-four", &PrintA4Four, 0},
                  {"a4-single", &PrintA4Single, 0},
                  {"thermal-4x5", &PrintThermal4x5, 5},
                  {"thermal-4x6", &PrintThermal4x6, 6}};
    const struct {
        const char* name;
        Change change;
        QString text;
        bool cut;
    } texts[] = {
        {"economy", [](DispatchRecord& r) { r.Serv = QStringLiteral("2-3 DAY ECONOMY"); },
         QStringLiteral("2-3 DAY ECONOMY"), false},
        {"next day", [](DispatchRecord& r) { r.Serv = QStringLiteral("NEXT DAY AM"); },
         QStringLiteral("NEXT DAY AM"), false},
        {"cod", [](DispatchRecord& r) { r.COD = QStringLiteral("99999999.99"); },
         QStringLiteral("COD 99999999.99"), false},
        {"name", [](DispatchRecord& r) { r.DeliverTo = QString(120, QLatin1Char('W')); },
         QString(120, QLatin1Char('W')), true},
    };
    for (const auto& stock : stocks) {
        for (const auto& t : texts) {
            QTest::addRow("%s %s", stock.name, t.name)
                << stock.layout << stock.inchesLong << t.change << t.text << t.cut;
        }
    }
}

// A text too long for its box is drawn smaller until it stands clear of the box's right edge,
// down to 6 points; past that it is cut.
void TestLabelOutput::longTextsStayInsideTheirBoxes()
{
    QFETCH(Layout, layout);
    QFETCH(double, inchesLong);
    QFETCH(Change, change);
    QFETCH(QString, text);
    QFETCH(bool, cut);

    DispatchRecord r =
        DispatchRecord::fromFields({"1", "Brindle & Co", "4 Mill Lane", "Unit 7", "Hexham",
                                    "Northumberland", "NE46 1AB", "Ann Lee", "3", "12.5", "Carton",
                                    "C1001", "Next Day", "14/12/2026", "65280", "25.00", "INV77"});
    change(r);
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    writeFile(job, recordline::encode(r.fields()));
    SurfaceDevice device;
    if (inchesLong > 0)
        device.paper = QPageSize(QSizeF(4, inchesLong), QPageSize::Inch);
    RecordingSurface recorder(device);
    layout(recorder, job, Sender);
    const QList<RecordedDocument> printed = recorder.printed();
    QVERIFY(!printed.isEmpty());
    const RecordedPage page = printed.first().pages.first();

    const RecordedCall* drawn = nullptr;
    for (const RecordedCall& c : page) {
        if (c.op == QLatin1String("Print") && !c.text.isEmpty() && text.startsWith(c.text) &&
            c.text.size() > 3)
            drawn = &c;
    }
    QVERIFY2(drawn, "the text is not printed");
    RecordingSurface measure(device);
    measure.setFontName(drawn->fontName);
    measure.setFontBold(drawn->fontBold);
    measure.setFontSize(drawn->fontSize);
    const double x = drawn->coords[0];
    const double middle = drawn->coords[1] + measure.TextHeight(drawn->text) / 2;
    const double edge = edgeRightOf(page, x, middle, recorder.ScaleWidth());
    QVERIFY2(x + measure.TextWidth(drawn->text) < edge,
             qPrintable(QStringLiteral("\"%1\" at %2 pt from %3 is %4 wide; the edge is at %5")
                            .arg(drawn->text)
                            .arg(drawn->fontSize)
                            .arg(x)
                            .arg(measure.TextWidth(drawn->text))
                            .arg(edge)));
    QVERIFY(drawn->fontSize >= 6);
    if (cut) {
        QCOMPARE(drawn->fontSize, 6.0);
        QVERIFY(drawn->text.size() < text.size());
    } else {
        QCOMPARE(drawn->text, text);
    }
}

QTEST_MAIN(TestLabelOutput)
#include "test_label_output.moc"
