// The consignment number as a Code 128 barcode on every label stock: what a scanner reads off
// the printed page, where the bars stand against the label's texts, and numbers that cannot
// be barcoded.
#include <QFile>
#include <QRectF>
#include <QTemporaryDir>
#include <QTest>

#include "bench/varied_job.h"
#include "core/common/font_substitutes.h"
#include "core/dispatch/record_line.h"
#include "core/printing/label_stock.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/recording_surface.h"
#include "core/settings/company_details.h"
#include "file_tools.h"
#include "screens/printing/print_opt.h"
#include "support/pdf_tools.h"

namespace
{

// A return address long enough to reach where a barcode may stand.
const CompanyDetails Sender{"Crème Brûlée Confectionery Wholesale Ltd",
                            "Unit 14, The Old Brewery Business Park, Station Road", "Morpeth",
                            "Northumberland", "NE61 1AA"};

// One label a consignment, from the benchmark's varied addresses, numbered as given.
QByteArray jobWith(const QStringList& numbers)
{
    variedjob::Random r(20261213);
    QByteArray bytes;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        DispatchRecord c = variedjob::consignment(r, int(i) + 1, 1);
        c.ConsigNo = numbers[i];
        bytes += recordline::encode(c.fields());
    }
    return bytes;
}

SurfaceDevice stockDevice(int stock)
{
    SurfaceDevice device;
    if (stock == 1 || stock == 3)
        device.paper = QPageSize(QSizeF(4, stock == 1 ? 5 : 6), QPageSize::Inch);
    return device;
}

QRectF barsOf(const RecordedCall& call)
{
    QRectF box;
    for (qsizetype i = 0; i + 3 < call.coords.size(); i += 4)
        box |= QRectF(QPointF(call.coords[i], call.coords[i + 1]),
                      QPointF(call.coords[i + 2], call.coords[i + 3]));
    return box;
}

struct Printed {
    QList<QRectF> bars;  // one a barcode, page by page
    QList<QRectF> texts; // every text but the barcodes' own lines
    int pages = 0;
};

// Prints the job with barcodes on the recording surface; each text's box is measured in the
// font it was drawn in.
Printed record(int stock, const QString& job)
{
    RecordingSurface recorder(stockDevice(stock));
    printLabelStock(stock, recorder, job, Sender, 1, true);
    Printed out;
    for (const RecordedDocument& d : recorder.documents()) {
        out.pages += int(d.pages.size());
        for (const RecordedPage& page : d.pages) {
            QList<QRectF> bars;
            for (qsizetype i = 0; i < page.size(); ++i) {
                const RecordedCall& c = page[i];
                if (c.op == QLatin1String("Rectangles")) {
                    bars << barsOf(c);
                    ++i; // the number under the bars
                } else if (c.op == QLatin1String("Print")) {
                    recorder.setFontName(c.fontName);
                    recorder.setFontSize(c.fontSize);
                    recorder.setFontBold(c.fontBold);
                    out.texts << QRectF(c.coords[0], c.coords[1], recorder.TextWidth(c.text),
                                        recorder.TextHeight(c.text));
                }
            }
            out.bars << bars;
        }
    }
    return out;
}

} // namespace

class TestBarcode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerFontSubstitutes(); }
    void scannedOffEveryStock_data();
    void scannedOffEveryStock();
    void numbersThatCannotBeBarcoded_data();
    void numbersThatCannotBeBarcoded();
};

void TestBarcode::scannedOffEveryStock_data()
{
    QTest::addColumn<int>("stock");
    QTest::newRow("A4 four") << 0;
    QTest::newRow("thermal 4x5") << 1;
    QTest::newRow("A4 single") << 2;
    QTest::newRow("thermal 4x6") << 3;
}

// Each label's barcode reads back as its consignment number, and covers none of its texts.
void TestBarcode::scannedOffEveryStock()
{
    QFETCH(int, stock);
    const QStringList numbers{"C10001", "TAV-2026-000123", "123456789012", "ab 12/x", "Crème 7"};
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    writeFile(job, jobWith(numbers));

    const Printed printed = record(stock, job);
    QCOMPARE(printed.bars.size(), numbers.size());
    for (const QRectF& bars : printed.bars) {
        for (const QRectF& text : printed.texts)
            QVERIFY2(!bars.intersects(text),
                     qPrintable(QStringLiteral("bars %1,%2 %3x%4 cover a text at %5,%6")
                                    .arg(bars.x())
                                    .arg(bars.y())
                                    .arg(bars.width())
                                    .arg(bars.height())
                                    .arg(text.x())
                                    .arg(text.y())));
    }

    PdfSurface pdf(dir.filePath(QStringLiteral("labels.pdf")), stockDevice(stock));
    printLabelStock(stock, pdf, job, Sender, 1, true);
    QStringList scanned;
    const int pages = pdftools::pages(pdf.filePath());
    QCOMPARE(pages, printed.pages);
    for (int page = 1; page <= pages; ++page)
        scanned << pdftools::barcodes(pdf.filePath(), page);
    scanned.sort();
    // zbar reads Code 128's shift to the upper half of Latin-1 (FNC4) as nothing, so it gives
    // such a letter 128 below the one encoded: "è" comes back as "h".
    QStringList expected;
    for (const QString& number : numbers) {
        QString read = number;
        for (QChar& c : read) {
            if (c.unicode() >= 0x80)
                c = QChar(c.unicode() - 0x80);
        }
        expected << read;
    }
    expected.sort();
    QCOMPARE(scanned, expected);
}

void TestBarcode::numbersThatCannotBeBarcoded_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("barcoded");
    QTest::addColumn<QString>("said"); // once the job is out
    const QString digits40 = QStringLiteral("1234567890").repeated(4);
    const QString letters40 = QStringLiteral("ABCDEFGHIJKLMNOPQRST").repeated(2);
    const QString without = QStringLiteral("1 labels were printed without a barcode: %1.");
    QTest::newRow("empty") << 0 << QString() << false
                           << without.arg("\"\" (no consignment number)");
    QTest::newRow("spaces only") << 2 << QStringLiteral("   ") << false
                                 << without.arg("\"   \" (no consignment number)");
    QTest::newRow("spaces") << 0 << QStringLiteral("  7 7  ") << true << QString();
    QTest::newRow("euro sign") << 0 << QStringLiteral("€ 25") << false
                               << without.arg(QStringLiteral("€ 25 (a barcode cannot hold \"€\")"));
    QTest::newRow("Windows-1252 outside Latin-1")
        << 1 << QStringLiteral("Žižek 1") << false
        << without.arg(QStringLiteral("Žižek 1 (a barcode cannot hold \"Ž\", \"ž\")"));
    QTest::newRow("Latin-1 letters") << 1 << QStringLiteral("Ångström-9") << true << QString();
    QTest::newRow("40 digits, 4x6") << 3 << digits40 << true << QString();
    QTest::newRow("40 letters, A4 four") << 0 << letters40 << true << QString();
    // Too long for bars a scanner can tell apart in the narrow box of this stock.
    QTest::newRow("40 letters, 4x6")
        << 3 << letters40 << false << without.arg(letters40 + " (too long for the label)");
}

// The label prints without the barcode, and the job goes on to the next label; what lacks its
// barcode is said once the job is out.
void TestBarcode::numbersThatCannotBeBarcoded()
{
    QFETCH(int, stock);
    QFETCH(QString, number);
    QFETCH(bool, barcoded);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("printlabels.txt"));
    writeFile(job, jobWith({number, QStringLiteral("NEXT1")}));

    RecordingSurface recorder(stockDevice(stock));
    printLabelStock(stock, recorder, job, Sender, 1, true);
    const QList<RecordedDocument> printed = recorder.printed();
    QCOMPARE(printed.size(), 1);
    QStringList barcodes;
    QStringList consignments;
    for (const RecordedPage& page : printed.first().pages) {
        for (qsizetype i = 0; i < page.size(); ++i) {
            if (page[i].op == QLatin1String("Rectangles"))
                barcodes << page[i + 1].text;
            else if (page[i].text.startsWith(QLatin1String("Consignment No.")))
                consignments << page[i].text;
        }
    }
    QCOMPARE(barcodes, barcoded ? (QStringList{number, "NEXT1"}) : QStringList{"NEXT1"});
    // The printed number is there all the same.
    QCOMPARE(consignments.size(), number.isEmpty() ? 1 : 2);
    QCOMPARE(labelsWithoutBarcode(stock, job, 2), said);
    // Labels that did not go out are not said.
    QCOMPARE(labelsWithoutBarcode(stock, job, 0), QString());
}

QTEST_MAIN(TestBarcode)
#include "test_barcode.moc"
