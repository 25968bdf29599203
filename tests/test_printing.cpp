/*
 * Exercises the printing layer through one Qt Test class. Most drawing checks run a script twice.
 * On a RecordingSurface the recorded calls are compared as text. On a PdfSurface the output is
 * rendered and probed by pixel, word box and page size through the pdftools helpers. Script and
 * probe coordinates are twips from the printable area, so each check adds the surface's physical
 * offset before converting to points. Further tests cover document and page lifetime, setup that
 * waits for the next document, invalid values, printer choice through a fake facility, per-printer
 * offsets in an INI file, the calibration page and one run through a real CUPS queue.
 */
#include <functional>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/common/colour_number.h"
#include "core/common/font_substitutes.h"
#include "core/common/job_failure.h"
#include "core/printing/calibration_page.h"
#include "core/printing/label_text.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/printer_offsets.h"
#include "core/printing/recording_surface.h"
#include "core/printing/shifted_surface.h"
#include "file_tools.h"
#include "screens/printing/printer_surface.h"
#include "screens/printing/qt_printer_facility.h"
#include "support/fake_printer_facility.h"
#include "support/file_size_limit.h"
#include "support/pdf_tools.h"
#include "support/recording_tools.h"

using Script = std::function<void(PrintSurface&)>;

// A point to sample on the rendered PDF page and the colour expected there, in the same integer
// encoding the surface takes for colours.
struct Probe {
    double x; // twips from the printable area
    double y;
    int colour;
};

// Registers the types carried by data columns so that QTest::addColumn and QFETCH can store and
// fetch them.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(QList<Probe>)
Q_DECLARE_METATYPE(QList<QList<int>>)

namespace
{

// Colours as the surface takes them, one byte per channel with red lowest: Red is 0xFF, Green
// 0xFF00, Blue 0xFF0000 and White all three, 0xFFFFFF. Black is 0.
constexpr int Red = 255;
constexpr int Green = 65280;
constexpr int Blue = 16711680;
constexpr int White = 16777215;
using cupspdf::Queue;
using pdftools::inkBox;
using pdftools::near;
using pdftools::renderPage;
using pdftools::run;
using pdftools::Word;

// Unprintable edges in points, all different so that a swapped one shows.
SurfaceDevice testDevice()
{
    // QMarginsF takes left, top, right, bottom, so in portrait the left edge is 18 points and the
    // bottom 72; at 20 twips per point that is 360, 720, 1080 and 1440 twips.
    SurfaceDevice d;
    d.margins = QMarginsF(18, 36, 54, 72);
    return d;
}

// The pixel under a point given in twips from the printable area.
QRgb pixelAt(const QImage& page, const PrintSurface& s, double x, double y)
{
    // PhysicalOffsetX is in device pixels and ScaleX turns it into twips, e.g. 150 pixels at 600
    // dpi is 360 twips. Adding x and dividing by 20 gives points, used directly as a pixel index,
    // so the rendered page is taken as one pixel per point. A probe at x = 2880 with a 360-twip
    // offset lands on pixel (360 + 2880) / 20 = 162.
    const int px = int((s.ScaleX(s.PhysicalOffsetX()) + x) / 20);
    const int py = int((s.ScaleY(s.PhysicalOffsetY()) + y) / 20);
    return page.pixel(px, py);
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void offsetsKeptPerPrinterName();
    void offsetMovesEverythingOnThatPrinterOnly();
    void offsetNamesComeBackAsWritten_data();
    void offsetNamesComeBackAsWritten();
    void damagedOffsetsFileReadsWhatIsThere_data();
    void damagedOffsetsFileReadsWhatIsThere();
    void calibrationPageAtKnownPositions_data();
    void calibrationPageAtKnownPositions();
    void drawing_data();
    void drawing();
    void textLandsAtCurrentXY_data();
    void textLandsAtCurrentXY();
    void positionsAfterDrawing();
    void fittedTextsFollowTheirOwnBoxAndFont();
    void documents_data();
    void documents();
    void pageSetup_data();
    void pageSetup();
    void setUpDuringDocumentWaitsForTheNext();
    void invalidValuesFail();
    void pdfThatCannotBeWrittenFails();
    void facilityStartsOnDefault_data();
    void facilityStartsOnDefault();
    void facilityChoosesFirstOfName();
    void facilityKeepsASurfaceWithAnOpenDocument();
    void facilityListingFails();
    void printerThatIsGoneFails();
    void endToEndThroughCups();
};

// Runs once before the first test, so every surface created later sees the font substitutes the
// program registers at start-up.
void TestPrinting::initTestCase()
{
    // As the program does at start-up.
    registerFontSubstitutes();
}

// Each row holds a script run on both surfaces, the describe() text expected from the recording,
// and probes for the PDF. A call without a colour records ForeColor, 0 on a fresh surface.
// FilledBox records the draw width current at the time, 1 by default.
void TestPrinting::drawing_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<QList<Probe>>("probes");

    QTest::newRow("line in the colour given")
        << Script([](PrintSurface& s) {
               // A 30-twip line along y = 1440 from x = 1440 to 4320. The probe at its midpoint
               // must be red, while one 260 twips below and one 240 twips left of its start must
               // be white.
               s.setDrawWidth(30);
               s.Line(1440, 1440, 4320, 1440, Red);
           })
        << QStringList{"Line 1440 1440 4320 1440 colour 255 width 30"}
        << QList<Probe>{{2880, 1440, Red}, {2880, 1700, White}, {1200, 1440, White}};
    QTest::newRow("line without a colour takes ForeColor")
        << Script([](PrintSurface& s) {
               s.setForeColor(Blue);
               s.setDrawWidth(30);
               s.Line(1440, 1440, 1440, 4320);
           })
        << QStringList{"Line 1440 1440 1440 4320 colour 16711680 width 30"}
        << QList<Probe>{{1440, 2880, Blue}, {1700, 2880, White}};
    // The border probes sit at the midpoint of each edge and must be black, the colour 0 recorded
    // for Box. The centre keeps the green fill, so Box paints no interior.
    QTest::newRow("outline box leaves its inside")
        << Script([](PrintSurface& s) {
               s.FilledBox(1440, 1440, 4320, 4320, Green);
               s.setDrawWidth(30);
               s.Box(1440, 1440, 4320, 4320);
           })
        << QStringList{"FilledBox 1440 1440 4320 4320 colour 65280 width 1",
                       "Box 1440 1440 4320 4320 colour 0 width 30"}
        << QList<Probe>{{1440, 2880, 0}, {4320, 2880, 0},     {2880, 1440, 0},
                        {2880, 4320, 0}, {2880, 2880, Green}, {1200, 2880, White}};
    // Here FilledBox records width 30 from the earlier setDrawWidth. Probes 25 twips outside the
    // edges and at two outer corners must be green, so none of the black outline drawn first shows
    // there.
    QTest::newRow("filled box covers an outline with the same corners")
        << Script([](PrintSurface& s) {
               s.setDrawWidth(30);
               s.Box(1440, 1440, 4320, 4320, 0);
               s.FilledBox(1440, 1440, 4320, 4320, Green);
           })
        << QStringList{"Box 1440 1440 4320 4320 colour 0 width 30",
                       "FilledBox 1440 1440 4320 4320 colour 65280 width 30"}
        // The outer half of the border and its corners.
        << QList<Probe>{{1415, 2880, Green}, {4345, 2880, Green}, {2880, 4345, Green},
                        {1415, 1415, Green}, {4345, 4345, Green}, {2880, 2880, Green}};
    // Corners given bottom-right first still draw the same outline: both vertical edges are red
    // and the centre stays white.
    QTest::newRow("box corners in either order")
        << Script([](PrintSurface& s) {
               s.setDrawWidth(30);
               s.Box(4320, 4320, 1440, 1440, Red);
           })
        << QStringList{"Box 4320 4320 1440 1440 colour 255 width 30"}
        << QList<Probe>{{1440, 2880, Red}, {4320, 2880, Red}, {2880, 2880, White}};
    // Print records the current X and Y, the font name and size, and ForeColor. With a 72-point
    // font (1440 twips), the probe 20 twips into the line sits above the capitals and must stay
    // green. The one 800 twips down and 200 across lands in the first I's stem and must be red.
    QTest::newRow("text on a transparent background, in ForeColor")
        << Script([](PrintSurface& s) {
               s.FilledBox(1000, 1000, 9000, 4000, Green);
               s.setForeColor(Red);
               s.setFontSize(72);
               s.setCurrentX(1440);
               s.setCurrentY(1440);
               s.Print(QStringLiteral("IIII"));
           })
        << QStringList{"FilledBox 1000 1000 9000 4000 colour 65280 width 1",
                       "Print 1440 1440 \"IIII\" MS Sans Serif 72 colour 255"}
        // Above the capitals, inside the line, the green shows; the stem of the first I is
        // red.
        << QList<Probe>{{1600, 1460, Green}, {1440 + 200, 1440 + 800, Red}};
}

// The recording's first page is compared as text, then the PDF's first page is rendered and
// sampled at each probe. EndDoc follows each script so the recording holds a finished document and
// the PDF is written before it is read.
void TestPrinting::drawing()
{
    QFETCH(Script, script);
    QFETCH(QStringList, recorded);
    QFETCH(QList<Probe>, probes);

    RecordingSurface recording(testDevice());
    script(recording);
    recording.EndDoc();
    // Exactly one finished document is expected from every script here. pages.value(0) yields an
    // empty page rather than failing if the document has none.
    QCOMPARE(recording.printed().size(), 1);
    QCOMPARE(describe(recording.printed().first().pages.value(0)), recorded);

    QTemporaryDir dir;
    PdfSurface pdf(dir.filePath(QStringLiteral("drawing.pdf")), testDevice());
    script(pdf);
    pdf.EndDoc();
    const QImage page = renderPage(pdf.filePath(), 1);
    QVERIFY(!page.isNull());
    for (const Probe& p : probes) {
        const QRgb pixel = pixelAt(page, pdf, p.x, p.y);
        if (!near(pixel, p.colour)) {
            // On a mismatch the rendered page is saved in the system's temporary folder so it can
            // be inspected after the run.
            page.save(QDir::temp().filePath(QStringLiteral("tavrolet-drawing.png")));
            QFAIL(qPrintable(QStringLiteral("at (%1, %2): %3, wanted colour %4")
                                 .arg(p.x)
                                 .arg(p.y)
                                 .arg(QColor(pixel).name())
                                 .arg(p.colour)));
        }
    }
}

// Orientation 1 is portrait and 2 landscape, as in pageSetup_data. fontSize is in points, at is
// CurrentX and CurrentY in twips, and face is the font pdffonts must list for the requested name
// after substitution.
void TestPrinting::textLandsAtCurrentXY_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QString>("face");

    QTest::newRow("default face, portrait")
        << 1 << QStringLiteral("MS Sans Serif") << 10.0 << false << QPointF(1000, 1250)
        << QStringLiteral("LiberationSans");
    QTest::newRow("serif, landscape") << 2 << QStringLiteral("Times New Roman") << 16.0 << false
                                      << QPointF(6250, 2075) << QStringLiteral("LiberationSerif");
    QTest::newRow("large bold, landscape")
        << 2 << QStringLiteral("Arial") << 24.0 << true << QPointF(850, 4000)
        << QStringLiteral("LiberationSans-Bold");
}

void TestPrinting::textLandsAtCurrentXY()
{
    QFETCH(int, orientation);
    QFETCH(QString, fontName);
    QFETCH(double, fontSize);
    QFETCH(bool, bold);
    QFETCH(QPointF, at);
    QFETCH(QString, face);

    // A single word is printed so the page yields exactly one word, whose box can be set against
    // the line box built from TextWidth and TextHeight.
    const QString text = QStringLiteral("Hexham");
    QTemporaryDir dir;
    PdfSurface pdf(dir.filePath(QStringLiteral("text.pdf")), testDevice());
    pdf.setOrientation(orientation);
    pdf.setFontName(fontName);
    pdf.setFontSize(fontSize);
    pdf.setFontBold(bold);
    pdf.setCurrentX(at.x());
    pdf.setCurrentY(at.y());
    pdf.Print(text);
    // Width, height and the printable origin are read while the document is still open, with the
    // same font settings the Print call used.
    const double width = pdf.TextWidth(text);
    const double height = pdf.TextHeight(text);
    const QPointF origin(pdf.ScaleX(pdf.PhysicalOffsetX()), pdf.ScaleY(pdf.PhysicalOffsetY()));
    pdf.EndDoc();

    bool ok = false;
    // Matching the face plus a trailing space keeps LiberationSans from being satisfied by
    // LiberationSans-Bold.
    const QByteArray fonts = run(QStringLiteral("pdffonts"), {pdf.filePath()}, &ok);
    QVERIFY(ok);
    QVERIFY2(fonts.contains(face.toLatin1() + ' '), fonts.constData());

    // The line's box, in points from the paper's corner.
    const QRectF line((origin + at) / 20, QSizeF(width, height) / 20);
    const QList<Word> words = pdftools::words(pdf.filePath());
    QCOMPARE(words.size(), 1);
    QCOMPARE(words.first().text, text);
    const QRectF box = words.first().box;
    // For the first row the origin is (360, 720) twips, so the line starts at (1360, 1970) twips,
    // or (68, 98.5) points. The word's left, top and width must each be within half a point of the
    // line's.
    QVERIFY2(qAbs(box.left() - line.left()) < 0.5, qPrintable(QString::number(box.left())));
    QVERIFY2(qAbs(box.top() - line.top()) < 0.5, qPrintable(QString::number(box.top())));
    QVERIFY2(qAbs(box.width() - line.width()) < 0.5, qPrintable(QString::number(box.width())));

    // The ink lies inside the line, starting near its corner.
    const QRect ink = inkBox(renderPage(pdf.filePath(), 1));
    QVERIFY(!ink.isEmpty());
    // The ink may spill one point past the line box on each side. Its left and top must also start
    // within 0.2 and 0.3 of the font size in points from the box corner, e.g. 2 and 3 points at 10
    // points.
    QVERIFY2(line.adjusted(-1, -1, 1, 1).contains(QRectF(ink)),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
    QVERIFY(ink.left() - line.left() < 0.2 * fontSize);
    QVERIFY(ink.top() - line.top() < 0.3 * fontSize);
}

// A text fitted to its box is drawn the same whatever was fitted before it on the surface: the
// same text in a box of another width, from another size or in another font is fitted afresh.
void TestPrinting::fittedTextsFollowTheirOwnBoxAndFont()
{
    // One case: the text, its left edge x and right limit in surface units, the font size to start
    // from, boldness and font name.
    struct Fit {
        const char* what;
        QString text;
        double x;
        double right;
        double points;
        bool bold;
        QString fontName;
    };
    const QString sans = QStringLiteral("MS Sans Serif");
    const QString name = QStringLiteral("Wharfedale Wholesale Woollens");
    const Fit fits[] = {
        {"drawn smaller", name, 1000, 3500, 10, false, sans},
        {"the same again", name, 1000, 3500, 10, false, sans},
        {"a wider box", name, 1000, 6000, 10, false, sans},
        {"the same room further right", name, 3000, 5500, 10, false, sans},
        {"a narrower box: cut", name, 1000, 1500, 10, false, sans},
        {"from a larger size", name, 1000, 3500, 16, false, sans},
        {"a short text", QStringLiteral("Hexham"), 1000, 3500, 10, false, sans},
        {"a short text, larger", QStringLiteral("Hexham"), 1000, 3500, 16, false, sans},
        {"bold", name, 1000, 3500, 10, true, sans},
        {"another font", name, 1000, 3500, 10, false, QStringLiteral("Times New Roman")},
        {"another text", name + QStringLiteral(" Ltd"), 1000, 3500, 10, false, sans},
    };
    // shared keeps each earlier fit's font state and results. Each case also runs on a fresh
    // surface, and the text and size finally drawn must match, so nothing carried over from an
    // earlier case may change the outcome.
    RecordingSurface shared;
    for (const Fit& f : fits) {
        const auto draw = [&f](RecordingSurface& surface) {
            surface.setFontName(f.fontName);
            surface.setFontBold(f.bold);
            printAt(surface, f.x, 500, f.points, f.text, f.right);
            // No EndDoc is called, so every case on shared lands on one open page, and the last
            // call there is the one printAt just recorded.
            const RecordedCall drawn = surface.documents().last().pages.last().last();
            return std::make_pair(drawn.text, drawn.fontSize);
        };
        RecordingSurface alone;
        const auto got = draw(shared);
        const auto want = draw(alone);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: \"%2\" at %3 points, alone \"%4\" at %5")
                                             .arg(QLatin1String(f.what), got.first)
                                             .arg(got.second)
                                             .arg(want.first)
                                             .arg(want.second)));
    }
    // The cases do what they say: one drawn smaller, one cut.
    const RecordedPage& drawn = shared.documents().last().pages.last();
    // Indices 0 and 4 are the first and fifth cases only while each printAt adds exactly one call
    // to the shared page. The first must have shrunk below its 10 points and the fifth must have
    // lost characters.
    QVERIFY(drawn[0].fontSize < 10);
    QVERIFY(drawn[4].text.size() < name.size());
}

void TestPrinting::positionsAfterDrawing()
{
    RecordingSurface s;
    s.setFontSize(10);
    const double line10 = s.TextHeight(QStringLiteral("x"));
    s.setFontSize(20);
    const double line20 = s.TextHeight(QStringLiteral("x"));
    // At 10 points the type alone is 200 twips, so the line height must lie between 200 and 260
    // twips. Doubling the size doubles it to within 2 twips, and a text with one line break counts
    // as two lines.
    QVERIFY(line10 > 10 * 20 && line10 < 10 * 20 * 1.3);
    QVERIFY(qAbs(line20 - 2 * line10) < 2);
    QCOMPARE(s.TextHeight(QStringLiteral("a\nb")), 2 * line20);

    s.setCurrentX(500);
    s.setCurrentY(700);
    // Print leaves CurrentX at 0 and moves CurrentY down one line, here from 700 to 700 + line20.
    // An empty text still advances one more line.
    s.Print(QStringLiteral("Leeds"));
    QCOMPARE(s.CurrentX(), 0.0);
    QCOMPARE(s.CurrentY(), 700 + line20);
    s.Print(QString());
    QCOMPARE(s.CurrentY(), 700 + 2 * line20);

    // Box and Line leave the current point at their second corner or end. NewPage and EndDoc put
    // it back to the origin, while the font size carries on into the next document.
    s.Box(100, 200, 300, 400);
    QCOMPARE(QPointF(s.CurrentX(), s.CurrentY()), QPointF(300, 400));
    s.NewPage();
    QCOMPARE(QPointF(s.CurrentX(), s.CurrentY()), QPointF(0, 0));
    s.Line(10, 20, 30, 40);
    QCOMPARE(QPointF(s.CurrentX(), s.CurrentY()), QPointF(30, 40));
    s.EndDoc();
    QCOMPARE(QPointF(s.CurrentX(), s.CurrentY()), QPointF(0, 0));

    // The state lasts from one document to the next.
    QCOMPARE(s.FontSize(), 20.0);
}

void TestPrinting::documents_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QList<QList<int>>>("printed"); // calls on each page of each document

    // mark adds exactly one Line call, so each count below is the number of marks drawn on that
    // page.
    const auto mark = [](PrintSurface& s) { s.Line(100, 100, 200, 200); };
    using Pages = QList<QList<int>>;
    QTest::newRow("NewPage before EndDoc adds no page") << Script([=](PrintSurface& s) {
        mark(s);
        s.NewPage();
        s.EndDoc();
    }) << Pages{{1}};
    QTest::newRow("two pages") << Script([=](PrintSurface& s) {
        mark(s);
        s.NewPage();
        mark(s);
        mark(s);
        s.NewPage();
        s.EndDoc();
    }) << Pages{{1, 2}};
    QTest::newRow("NewPage twice leaves a blank page") << Script([=](PrintSurface& s) {
        mark(s);
        s.NewPage();
        s.NewPage();
        s.EndDoc();
    }) << Pages{{1, 0}};
    QTest::newRow("NewPage alone prints a blank page") << Script([](PrintSurface& s) {
        s.NewPage();
        s.EndDoc();
    }) << Pages{{0}};
    QTest::newRow("EndDoc with nothing drawn prints nothing")
        << Script([](PrintSurface& s) { s.EndDoc(); }) << Pages{};
    // KillDoc discards the open document with its two pages, so the EndDoc after it has nothing to
    // print.
    QTest::newRow("KillDoc prints nothing") << Script([=](PrintSurface& s) {
        mark(s);
        s.NewPage();
        mark(s);
        s.KillDoc();
        s.EndDoc();
    }) << Pages{};
    QTest::newRow("drawing after KillDoc starts afresh") << Script([=](PrintSurface& s) {
        mark(s);
        s.KillDoc();
        mark(s);
        mark(s);
        s.EndDoc();
    }) << Pages{{2}};
    // hDC alone opens a document, and EndDoc then prints one blank page.
    QTest::newRow("hDC starts a document") << Script([](PrintSurface& s) {
        s.hDC();
        s.EndDoc();
    }) << Pages{{0}};
}

// Counts the calls on each page of each printed document and compares them with the row. The same
// script then runs on a PdfSurface over a file already holding "old". Where nothing is printed the
// file must be left as it was; otherwise its page count must equal that of the last document.
void TestPrinting::documents()
{
    QFETCH(Script, script);
    QFETCH(QList<QList<int>>, printed);

    RecordingSurface recording;
    script(recording);
    QList<QList<int>> calls;
    for (const RecordedDocument& d : recording.printed()) {
        calls.append(QList<int>());
        for (const RecordedPage& p : d.pages)
            calls.last().append(int(p.size()));
    }
    QCOMPARE(calls, printed);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.pdf"));
    writeFile(file, "old");
    PdfSurface pdf(file);
    script(pdf);
    // Every script here ends with EndDoc or KillDoc, so no document may be open afterwards.
    QVERIFY(!pdf.DocumentOpen());
    if (printed.isEmpty()) {
        QCOMPARE(readFile(file), QByteArray("old"));
    } else {
        QCOMPARE(pdftools::pages(file), int(printed.last().size()));
    }
}

// Rows pass raw paper and orientation codes. page is Width and Height in twips, printable the area
// inside the edges, offset the physical offset in pixels at 600 dpi, and pdfSize the page size a
// pdf tool reports in whole points. For A4 portrait the 18- and 36-point left and top edges are
// 0.25 and 0.5 inch, 150 and 300 pixels at 600 dpi.
void TestPrinting::pageSetup_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRectF>("page");      // twips: 0, 0, Width, Height
    QTest::addColumn<QRectF>("printable"); // twips from the paper's corner
    QTest::addColumn<QPoint>("offset");    // device pixels at 600 dpi
    QTest::addColumn<QString>("pdfSize");

    // Edges of 18, 36, 54 and 72 points: 360, 720, 1080 and 1440 twips.
    QTest::newRow("A4 portrait") << 9 << 1 << QRectF(0, 0, 11905.5, 16837.8)
                                 << QRectF(QPointF(360, 720),
                                           QPointF(11905.5 - 1080, 16837.8 - 1440))
                                 << QPoint(150, 300) << QStringLiteral("595 x 842");
    // Turned to landscape, the portrait top edge becomes the left, the right the top, the bottom
    // the right and the left the bottom: 36, 54, 72 and 18 points. The printable area then starts
    // at (720, 1080) twips and the offset is (300, 450) pixels.
    QTest::newRow("Letter landscape: edges turn with the paper")
        << 1 << 2 << QRectF(0, 0, 15840, 12240)
        << QRectF(QPointF(720, 1080), QPointF(15840 - 1440, 12240 - 360)) << QPoint(300, 450)
        << QStringLiteral("792 x 612");
}

// Checks the sizes a PdfSurface reports after setup, each within one twip. It then checks that a
// black box over the whole printable area lands exactly there on the rendered page.
void TestPrinting::pageSetup()
{
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(QRectF, page);
    QFETCH(QRectF, printable);
    QFETCH(QPoint, offset);
    QFETCH(QString, pdfSize);

    QTemporaryDir dir;
    PdfSurface s(dir.filePath(QStringLiteral("setup.pdf")), testDevice());
    s.setPaperSize(paper);
    s.setOrientation(orientation);
    QCOMPARE(s.PaperSize(), paper);
    QCOMPARE(s.Orientation(), orientation);
    QVERIFY(qAbs(s.Width() - page.width()) < 1);
    QVERIFY(qAbs(s.Height() - page.height()) < 1);
    QVERIFY(qAbs(s.ScaleWidth() - printable.width()) < 1);
    QVERIFY(qAbs(s.ScaleHeight() - printable.height()) < 1);
    // The physical offset must match in whole pixels; turned back into twips through ScaleX and
    // ScaleY it must equal the printable corner.
    QCOMPARE(QPoint(s.PhysicalOffsetX(), s.PhysicalOffsetY()), offset);
    QCOMPARE(QPointF(s.ScaleX(s.PhysicalOffsetX()), s.ScaleY(s.PhysicalOffsetY())),
             printable.topLeft());

    // A box filling the printable area covers it on paper, to the point.
    s.FilledBox(0, 0, s.ScaleWidth(), s.ScaleHeight(), 0);
    s.EndDoc();
    QCOMPARE(pdftools::pageSize(s.filePath()), pdfSize);
    const QRect ink = inkBox(renderPage(s.filePath(), 1));
    // The expected ink in points, e.g. for A4 portrait from (18, 36) to (595.275 − 54, 841.89 −
    // 72). QRect's right and bottom are the last pixel inside, hence the + 1 before comparing them
    // with the far edges.
    const QRectF expected(printable.topLeft() / 20, printable.size() / 20);
    // Within the anti-aliased edge pixel; the file's page is whole points.
    QVERIFY2(qAbs(ink.left() - expected.left()) <= 1.5 && qAbs(ink.top() - expected.top()) <= 1.5 &&
                 qAbs(ink.right() + 1 - expected.right()) <= 1.5 &&
                 qAbs(ink.bottom() + 1 - expected.bottom()) <= 1.5,
             qPrintable(QStringLiteral("ink %1,%2 to %3,%4")
                            .arg(ink.left())
                            .arg(ink.top())
                            .arg(ink.right())
                            .arg(ink.bottom())));
}

// Runs the same steps on a PDF and a recording surface through the base class. Orientation and
// paper set after Print has opened a document take effect only when the next document starts.
void TestPrinting::setUpDuringDocumentWaitsForTheNext()
{
    QTemporaryDir dir;
    PdfSurface s(dir.filePath(QStringLiteral("next.pdf")));
    RecordingSurface r;
    for (PrintSurface* surface : {static_cast<PrintSurface*>(&s), static_cast<PrintSurface*>(&r)}) {
        surface->Print(QStringLiteral("a"));
        // Width is read with the document open, and the setters below must not change it until
        // EndDoc. After that, Letter landscape gives 11 inches, 15840 twips.
        const double portraitWidth = surface->Width();
        surface->setOrientation(PrintSurface::Landscape);
        surface->setPaperSize(PrintSurface::PaperLetter);
        surface->NewPage();
        surface->Print(QStringLiteral("b"));
        QCOMPARE(surface->Width(), portraitWidth);
        surface->EndDoc();
        QCOMPARE(surface->Width(), 15840.0);
    }
    // Both pages of the first PDF document stay A4 portrait, 595 × 842 points. The next document,
    // opened by Print, is Letter landscape, 792 × 612.
    QCOMPARE(pdftools::pageSize(s.filePath()), QStringLiteral("595 x 842"));
    QCOMPARE(pdftools::pages(s.filePath()), 2);
    s.Print(QStringLiteral("c"));
    s.EndDoc();
    QCOMPARE(pdftools::pageSize(s.filePath()), QStringLiteral("792 x 612"));

    QCOMPARE(r.printed().first().orientation, PrintSurface::Portrait);
    QCOMPARE(r.printed().first().paperSize, PrintSurface::PaperA4);
    r.Print(QStringLiteral("c"));
    r.EndDoc();
    QCOMPARE(r.printed().last().orientation, PrintSurface::Landscape);
    QCOMPARE(r.printed().last().paperSize, PrintSurface::PaperLetter);

    // Label stock with no code of its own.
    SurfaceDevice labels;
    // A 4 × 6 inch page matches no named paper, so the surface reports PaperUser.
    labels.paper = QPageSize(QSizeF(4, 6), QPageSize::Inch);
    QCOMPARE(RecordingSurface(labels).PaperSize(), PrintSurface::PaperUser);
}

// Each setter rejects its value by throwing JobFailure. Afterwards the defaults (A4, portrait,
// draw width 1 and one copy) are still in place.
void TestPrinting::invalidValuesFail()
{
    RecordingSurface s;
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.setPaperSize(2));
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.setOrientation(3));
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.setPrintQuality(-5));
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.setCopies(0));
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.setScaleMode(3));
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.setDrawWidth(0));
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.setFontSize(0));
    // Nothing of it stuck.
    QCOMPARE(s.PaperSize(), PrintSurface::PaperA4);
    QCOMPARE(s.Orientation(), PrintSurface::Portrait);
    QCOMPARE(s.DrawWidth(), 1);
    QCOMPARE(s.Copies(), 1);
}

void TestPrinting::pdfThatCannotBeWrittenFails()
{
    // The target folder does not exist, so the first drawing call throws and leaves no document
    // open. A later drawing call throws again, and EndDoc with nothing open must not throw.
    QTemporaryDir dir;
    PdfSurface s(dir.filePath(QStringLiteral("missing/folder/doc.pdf")));
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.Print(QStringLiteral("x")));
    QVERIFY(!s.DocumentOpen());
    QVERIFY_THROWS_EXCEPTION(JobFailure, s.Line(0, 0, 100, 100));
    s.EndDoc();

    // A disk that fills up while the document is written out: no truncated file passes.
    const QString path = dir.filePath(QStringLiteral("full.pdf"));
    PdfSurface full(path);
    // Small enough to be written out whole at the end, where a short write goes unreported.
    full.FilledBox(1000, 1000, 2000, 2000, Red);
    {
        // The limit lives only inside the braces, so it applies to EndDoc alone. A failed write
        // there must throw and leave no file behind rather than a short one.
        FileSizeLimit limit(256);
        QVERIFY_THROWS_EXCEPTION(JobFailure, full.EndDoc());
    }
    QVERIFY(!QFile::exists(path));
}

// systemDefault is the index the fake treats as the system's default, -1 for none. current is the
// index the facility must start on, -1 when there is no printer.
void TestPrinting::facilityStartsOnDefault_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("systemDefault");
    QTest::addColumn<int>("current");

    QTest::newRow("the system's default") << QStringList{"A", "B", "C"} << 1 << 1;
    QTest::newRow("no default: the first") << QStringList{"A", "B"} << -1 << 0;
    QTest::newRow("no printer") << QStringList{} << -1 << -1;
}

void TestPrinting::facilityStartsOnDefault()
{
    QFETCH(QStringList, names);
    QFETCH(int, systemDefault);
    QFETCH(int, current);

    // names.value(current) gives an empty name for -1, the DeviceName a facility without printers
    // must report.
    FakePrinterFacility f(names, systemDefault);
    QCOMPARE(f.currentIndex(), current);
    QCOMPARE(f.DeviceName(), names.value(current));
    QCOMPARE(f.Printers().size(), names.size());
    // With no printer, asking for a surface or choosing by index throws, while choosing by name
    // only returns false. Otherwise one document on the starting surface must make one surface for
    // that printer and send one document.
    if (current < 0) {
        QCOMPARE(f.DriverName(), QString());
        QVERIFY_THROWS_EXCEPTION(JobFailure, f.surface());
        QVERIFY_THROWS_EXCEPTION(JobFailure, f.setCurrent(0));
        QVERIFY(!f.setCurrent(QStringLiteral("A")));
    } else {
        f.surface().Print(QStringLiteral("x"));
        f.surface().EndDoc();
        QCOMPARE(f.made.size(), 1);
        QCOMPARE(f.made.first().printerIndex, current);
        QCOMPARE(f.printed().size(), 1);
    }
}

// Names are matched case-sensitively and the first of equal names wins. A refused choice keeps the
// current printer and its surface. An accepted one makes a new surface whose settings start from
// the defaults, as DrawWidth back at 1 shows.
void TestPrinting::facilityChoosesFirstOfName()
{
    FakePrinterFacility f({"Label", "Office", "Label"}, 1);
    PrintSurface& office = f.surface();
    QCOMPARE(&f.surface(), &office);
    office.setDrawWidth(4);

    QVERIFY(!f.setCurrent(QStringLiteral("label")));
    QCOMPARE(f.currentIndex(), 1);
    QCOMPARE(&f.surface(), &office);

    QVERIFY(f.setCurrent(QStringLiteral("Label")));
    QCOMPARE(f.currentIndex(), 0);
    QCOMPARE(f.surface().DrawWidth(), 1);
    QCOMPARE(f.made.last().printerIndex, 0);

    // Choosing by index reaches the second Label too. An index past the end throws and keeps index
    // 2.
    f.setCurrent(2);
    QCOMPARE(f.DeviceName(), QStringLiteral("Label"));
    f.surface();
    QCOMPARE(f.made.last().printerIndex, 2);
    QVERIFY_THROWS_EXCEPTION(JobFailure, f.setCurrent(3));
    QCOMPARE(f.currentIndex(), 2);

    // A printer that goes away stays current, out of the list.
    f.deviceNames = {"Office"};
    QCOMPARE(f.Printers().size(), 1);
    QCOMPARE(f.currentIndex(), -1);
    QCOMPARE(f.DeviceName(), QStringLiteral("Label"));
}

// A job may still draw on the surface while another printer is chosen (the alarm prints from
// inside a job's progress): the choice is refused and the surface lives on.
void TestPrinting::facilityKeepsASurfaceWithAnOpenDocument()
{
    // Once Print has opened a document, choosing by index or by name throws. The device name and
    // surface stay, and no second surface is made until the document ends.
    FakePrinterFacility f({"Label", "Office"});
    PrintSurface& label = f.surface();
    label.Print(QStringLiteral("first page"));
    QVERIFY_THROWS_EXCEPTION(JobFailure, f.setCurrent(1));
    QVERIFY_THROWS_EXCEPTION(JobFailure, f.setCurrent(QStringLiteral("Office")));
    QCOMPARE(f.DeviceName(), QStringLiteral("Label"));
    QCOMPARE(&f.surface(), &label);
    QCOMPARE(f.made.size(), 1);
    label.Print(QStringLiteral("still drawing"));
    label.EndDoc();
    QCOMPARE(f.printed().size(), 1);

    // Once the document has gone to the queue, the choice is free again.
    QVERIFY(f.setCurrent(QStringLiteral("Office")));
    QCOMPARE(f.DeviceName(), QStringLiteral("Office"));
}

// While listing fails, both the list and the surface throw. Once it works again the first printer
// is still current.
void TestPrinting::facilityListingFails()
{
    FakePrinterFacility f({"A"});
    f.listingFails = true;
    QVERIFY_THROWS_EXCEPTION(JobFailure, f.Printers());
    QVERIFY_THROWS_EXCEPTION(JobFailure, f.surface());
    f.listingFails = false;
    QCOMPARE(f.DeviceName(), QStringLiteral("A"));
}

// The queue name matches no printer: drawing throws JobFailure, no document stays open, and EndDoc
// then does not throw.
void TestPrinting::printerThatIsGoneFails()
{
    PrinterSurface gone(QPrinterInfo::printerInfo(QStringLiteral("Tavrolet_No_Such_Queue")));
    QVERIFY_THROWS_EXCEPTION(JobFailure, gone.Print(QStringLiteral("x")));
    QVERIFY(!gone.DocumentOpen());
    gone.EndDoc();
}

// Prints through the Qt facility to the CUPS queue named by Queue, then reads the PDFs the queue
// writes. The file list taken before printing lets waitForNew and removeNew tell this run's files
// apart. The scope guard removes them however the test ends.
void TestPrinting::endToEndThroughCups()
{
    REQUIRE_CUPS_QUEUE();

    QtPrinterFacility printers;
    const QList<PrinterFacility::Printer> listed = printers.Printers();
    QVERIFY(std::any_of(listed.begin(), listed.end(),
                        [](const PrinterFacility::Printer& p) { return p.DeviceName == Queue; }));
    QVERIFY(printers.setCurrent(Queue));
    QCOMPARE(printers.DeviceName(), Queue);
    PrintSurface& s = printers.surface();
    const QStringList before = cupspdf::files();
    const auto removeNewFiles = qScopeGuard([&before] { cupspdf::removeNew(before); });

    // Abandoned: must never reach the queue.
    s.setCurrentX(1000);
    s.setCurrentY(1000);
    s.Print(QStringLiteral("abandoned"));
    s.FilledBox(0, 0, 5000, 5000, 0);
    s.KillDoc();

    // Two A4 pages, a mark on each.
    s.setPaperSize(PrintSurface::PaperA4);
    s.setOrientation(PrintSurface::Portrait);
    s.FilledBox(1440, 1440, 2880, 2880, Red);
    s.NewPage();
    s.FilledBox(4320, 5760, 5760, 7200, Blue);
    // The NewPage right before EndDoc adds no page, as documents() checks, so the file must have
    // two pages.
    s.NewPage();
    s.EndDoc();
    const QStringList portrait = cupspdf::waitForNew(before, 1);
    QVERIFY2(portrait.size() == 1, qPrintable(QStringLiteral("new files: %1 in %2")
                                                  .arg(portrait.join(QLatin1Char(' ')))
                                                  .arg(cupspdf::folders().join(QLatin1Char(' ')))));
    QCOMPARE(pdftools::pages(portrait.first()), 2);
    QCOMPARE(pdftools::pageSize(portrait.first()), QStringLiteral("595 x 842"));
    const QImage page1 = renderPage(portrait.first(), 1);
    const QImage page2 = renderPage(portrait.first(), 2);
    // Each probe is the centre of a box: 2160 is midway between 1440 and 2880, and (5040, 6480) is
    // the middle of the second box. Each box must show only on its own page.
    QVERIFY(near(pixelAt(page1, s, 2160, 2160), Red));
    QVERIFY(near(pixelAt(page1, s, 5040, 6480), White));
    QVERIFY(near(pixelAt(page2, s, 5040, 6480), Blue));
    QVERIFY(near(pixelAt(page2, s, 2160, 2160), White));

    // Landscape: the queue turns the page onto portrait paper, a quarter to the left.
    s.setOrientation(PrintSurface::Landscape);
    s.FilledBox(1440, 1440, 2880, 2880, Red);
    s.EndDoc();
    const QStringList both = cupspdf::waitForNew(before, 2);
    QCOMPARE(both.size(), 2);
    // waitForNew gives both files of this run in no set order; the landscape file is whichever is
    // not the portrait one.
    const QString landscape = both.at(both.indexOf(portrait.first()) == 0 ? 1 : 0);
    QCOMPARE(pdftools::pages(landscape), 1);
    QCOMPARE(pdftools::pageSize(landscape), QStringLiteral("595 x 842"));
    const QImage turned = renderPage(landscape, 1);
    // x and y are the box centre in twips from the landscape paper's corner. Turned onto portrait
    // paper, landscape y becomes the column and x becomes 842 − x points down. So the red must be
    // at (y, 842 − x), and the spot that was not turned must be white.
    const double x = s.ScaleX(s.PhysicalOffsetX()) + 2160;
    const double y = s.ScaleY(s.PhysicalOffsetY()) + 2160;
    QVERIFY(near(turned.pixel(int(y / 20), int(842 - x / 20)), Red));
    QVERIFY(near(turned.pixel(int(x / 20), int(y / 20)), White));

    // The queue keeps its order, so the abandoned document would have come first.
    QCOMPARE(cupspdf::files().size(), before.size() + 2);
}

// Offsets are stored per printer name in an INI file and read back by a new object. A name full of
// characters that mean something in INI syntax must come back exactly.
void TestPrinting::offsetsKeptPerPrinterName()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Printers.ini"));
    // Group and key separators, INI syntax, quotes, escapes and letters outside Latin-1.
    const QString awkward =
        QStringLiteral("Büro \"Etiketten\" / 2.OG [links]; a=b\\c %20 #1 ,x\t\u0416");
    const QString plain = QStringLiteral("Laser");
    {
        // The writing object is scoped so it is gone before again reads the file.
        PrinterOffsets offsets(ini);
        QVERIFY(!offsets.of(awkward));
        QVERIFY(offsets.store(plain, {1.0, 1.0}));
        QVERIFY(offsets.store(awkward, {2.0, -1.5}));
        QVERIFY(offsets.store(plain, {12.34, -0.06})); // replaces; kept in range, to a tenth
    }
    const PrinterOffsets again(ini);
    QCOMPARE(again.of(awkward), std::optional(PrinterOffset{2.0, -1.5}));
    // 12.34 is held to 10.0, and -0.06 rounded to a tenth gives -0.1.
    QCOMPARE(again.of(plain), std::optional(PrinterOffset{10.0, -0.1}));
    // Names are matched whole and exactly.
    QVERIFY(!again.of(QStringLiteral("laser")));
    QVERIFY(!again.of(QStringLiteral("Büro \"Etiketten\"")));
    QVERIFY(!again.of(QString()));
}

// earlierReadBack marks names that a QSettings-written file also returns intact; rows with false
// check only the file the program writes.
void TestPrinting::offsetNamesComeBackAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("earlierReadBack"); // the settings writer of earlier versions kept it
    QTest::newRow("comma") << QStringLiteral("HP, Inc LaserJet") << true;
    QTest::newRow("commas and quotes") << QStringLiteral("\"a\", b,,c, \"") << true;
    QTest::newRow("spaces around") << QStringLiteral("  Laser  ") << true;
    QTest::newRow("at sign first") << QStringLiteral("@Office") << true;
    QTest::newRow("two at signs") << QStringLiteral("@@x") << true;
    QTest::newRow("controls before hex digits") << QStringLiteral("a\x01"
                                                                  "1F\x7F"
                                                                  "b\x1b"
                                                                  "e\r\n\t\\x41")
                                                << true;
    QTest::newRow("byte order mark after a control")
        << QStringLiteral("\u0001\uFEFF Laser") + QChar(0) + QStringLiteral("\uFEFF") << false;
    QTest::newRow("comment and key signs") << QStringLiteral("; not a comment # = [x]") << true;
    QTest::newRow("beyond the BMP")
        << QString::fromUtf8("Drucker \xF0\x9F\x96\xA8 \xE2\x82\xAC") << true;
}

// The same name back from the file the program writes, and from one the settings writer of
// earlier versions wrote.
void TestPrinting::offsetNamesComeBackAsWritten()
{
    // Each store uses its own PrinterOffsets, so the second one reads the file the first wrote and
    // must keep Other ahead of the new name.
    QFETCH(QString, name);
    QFETCH(bool, earlierReadBack);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Printers.ini"));
    QVERIFY(PrinterOffsets(ini).store(QStringLiteral("Other"), {1.0, 1.0}));
    QVERIFY(PrinterOffsets(ini).store(name, {2.0, -1.5}));
    PrinterOffsets again(ini);
    QVERIFY(!again.damaged());
    QCOMPARE(again.entries(),
             (QList<PrinterOffsets::Entry>{{"Other", {1.0, 1.0}}, {name, {2.0, -1.5}}}));
    if (!earlierReadBack)
        return;

    // The older format is a QSettings array named Printers with Name, Horizontal and Vertical per
    // index. The offsets are written as text and must parse to the same numbers.
    const QString old = dir.filePath(QStringLiteral("Old.ini"));
    {
        QSettings settings(old, QSettings::IniFormat);
        settings.beginWriteArray(QStringLiteral("Printers"), 1);
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("Name"), name);
        settings.setValue(QStringLiteral("Horizontal"), QStringLiteral("2.0"));
        settings.setValue(QStringLiteral("Vertical"), QStringLiteral("-1.5"));
        settings.endArray();
    }
    const PrinterOffsets earlier(old);
    QVERIFY(!earlier.damaged());
    QCOMPARE(earlier.entries(), (QList<PrinterOffsets::Entry>{{name, {2.0, -1.5}}}));
}

// two is a QSettings-style array of A and B without its size line; rows append or prepend damage
// to it. names is what must be read, and damaged is whether the reader must flag the file.
void TestPrinting::damagedOffsetsFileReadsWhatIsThere_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("damaged");
    const QByteArray two = "[Printers]\n1\\Horizontal=1.0\n1\\Name=A\n1\\Vertical=0.0\n"
                           "2\\Horizontal=2.0\n2\\Name=B\n2\\Vertical=0.0\n";
    // The size line matches the two entries, so this file is read as written and not flagged.
    QTest::newRow("as written") << two + "size=2\n" << QStringList{"A", "B"} << false;
    QTest::newRow("no file") << QByteArray() << QStringList{} << false;
    // A size far beyond the entries is flagged, yet only the two entries present are read.
    QTest::newRow("size of the largest int") << two + "size=2147483647\n"
                                             << QStringList{"A", "B"} << true;
    QTest::newRow("size ten million") << two + "size=10000000\n" << QStringList{"A", "B"} << true;
    QTest::newRow("size not a number") << two + "3\\Name=C\nsize=abc\n"
                                       << QStringList{"A", "B", "C"} << true;
    QTest::newRow("size missing") << two << QStringList{"A", "B"} << true;
    QTest::newRow("size below the entries") << two + "size=1\n" << QStringList{"A", "B"} << true;
    QTest::newRow("unquoted comma in a name, CR LF")
        << QByteArray("[Printers]\r\n1\\Name=HP, Inc Laser \r\nsize=1\r\n")
        << QStringList{"HP, Inc Laser"} << false;
    // Indices need not be consecutive: entries come back in numeric order, 3 before 7, and a size
    // equal to the count found is not damage.
    QTest::newRow("numbers with gaps") << QByteArray("[Printers]\n7\\Name=G\n3\\Name=C\nsize=2\n")
                                       << QStringList{"C", "G"} << false;
    // Index 3 has an offset but no Name, so it yields no printer and the file is flagged.
    QTest::newRow("entry without a name") << two + "3\\Horizontal=1.0\nsize=3\n"
                                          << QStringList{"A", "B"} << true;
    QTest::newRow("offset not a number")
        << QByteArray("[Printers]\n1\\Name=A\n1\\Horizontal=left\nsize=1\n") << QStringList{"A"}
        << true;
    QTest::newRow("number too large for any count")
        << two + "99999999999999999999\\Name=X\nsize=2\n"
        << QStringList{"A", "B"} << true;
    // QSettings arrays count from 1, so an entry at index 0 is not read and the file is flagged.
    QTest::newRow("number zero") << two + "0\\Name=X\nsize=2\n" << QStringList{"A", "B"} << true;
    QTest::newRow("a line that is no setting") << "garbage\n" + two + "size=2\n"
                                               << QStringList{"A", "B"} << true;
    QTest::newRow("cut inside a section name")
        << two + "size=2\n[Prin" << QStringList{"A", "B"} << true;
    QTest::newRow("binary") << QByteArray("\x00\xFF\x01\n", 4) << QStringList{} << true;
}

// Entries that stand in the file are read, however large a count it gives; nothing is sized
// from it. The next save keeps every printer that could be read, and mends the file.
void TestPrinting::damagedOffsetsFileReadsWhatIsThere()
{
    // Reads the file, then stores one more printer through a fresh object. The rewritten file must
    // not be flagged and must hold every name read plus New, with B keeping its offset.
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Printers.ini"));
    // An empty row stands for no file at all, so nothing is written.
    if (!file.isEmpty()) {
        writeFile(ini, file);
    }
    const PrinterOffsets offsets(ini);
    QStringList read;
    for (const PrinterOffsets::Entry& e : offsets.entries())
        read << e.printer;
    QCOMPARE(read, names);
    QCOMPARE(offsets.damaged(), damaged);

    QVERIFY(PrinterOffsets(ini).store(QStringLiteral("New"), {0.5, 0.5}));
    const PrinterOffsets mended(ini);
    QVERIFY(!mended.damaged());
    read.clear();
    for (const PrinterOffsets::Entry& e : mended.entries())
        read << e.printer;
    QCOMPARE(read, names + QStringList{"New"});
    if (names.contains("B"))
        QCOMPARE(mended.of("B"), std::optional(PrinterOffset{2.0, 0.0}));
}

// +2.0 mm across and -1.5 mm down on the printer with that entry; the other prints as drawn.
void TestPrinting::offsetMovesEverythingOnThatPrinterOnly()
{
    // Both printers draw the same two-page script through the fake facility. Office, with no
    // entry, must record exactly what a plain RecordingSurface does. Laser's calls must keep their
    // ops and texts with every coordinate moved.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Printers.ini"));
    QVERIFY(PrinterOffsets(ini).store(QStringLiteral("Laser"), {2.0, -1.5}));
    FakePrinterFacility printers({QStringLiteral("Office"), QStringLiteral("Laser")});
    printers.setOffsetsFile(ini);

    const auto draw = [](PrintSurface& s) {
        s.Line(100, 200, 300, 400);
        s.Box(500, 600, 700, 800, 255);
        s.setCurrentX(1000);
        s.setCurrentY(1100);
        s.Print(QStringLiteral("First"));
        s.Print(QStringLiteral("Next line, at the left edge"));
        s.NewPage();
        s.FilledBox(0, 0, 1440, 1440);
        s.setCurrentY(s.CurrentY() + 100);
        s.Print(QStringLiteral("Below the box"));
        s.EndDoc();
    };
    QVERIFY(printers.setCurrent(QStringLiteral("Office")));
    draw(printers.surface());
    QVERIFY(printers.setCurrent(QStringLiteral("Laser")));
    draw(printers.surface());
    const QList<RecordedDocument> printed = printers.printed();
    QCOMPARE(printed.size(), 2);

    RecordingSurface plain;
    draw(plain);
    const RecordedDocument asDrawn = plain.printed().first();
    QCOMPARE(printed[0].pages, asDrawn.pages);

    // Millimetres to twips: 2 mm is 2 × 1440 / 25.4 ≈ 113.4 twips across and -1.5 mm ≈ -85.0
    // twips, i.e. up.
    const double dx = 2.0 * 1440 / 25.4;
    const double dy = -1.5 * 1440 / 25.4;
    QCOMPARE(printed[1].pages.size(), asDrawn.pages.size());
    for (int p = 0; p < asDrawn.pages.size(); ++p) {
        RecordedPage moved = asDrawn.pages[p];
        // Coordinates alternate x, y, so even indices take dx and odd ones dy; this moves line
        // ends, box corners and Print positions alike.
        for (RecordedCall& c : moved) {
            for (int i = 0; i < c.coords.size(); ++i)
                c.coords[i] += i % 2 == 0 ? dx : dy;
        }
        QCOMPARE(printed[1].pages[p].size(), moved.size());
        for (int i = 0; i < moved.size(); ++i) {
            const RecordedCall& got = printed[1].pages[p][i];
            QCOMPARE(got.op, moved[i].op);
            QCOMPARE(got.text, moved[i].text);
            for (int k = 0; k < got.coords.size(); ++k)
                QVERIFY2(qAbs(got.coords[k] - moved[i].coords[k]) < 1e-6,
                         qPrintable(got.toString() + " / " + moved[i].toString()));
        }
    }
}

// stock is the code passed to printCalibrationPage and margin the same unprintable edge on every
// side. paper is the code the printed document must carry, and width and height are the landscape
// paper size in millimetres.
void TestPrinting::calibrationPageAtKnownPositions_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<double>("margin"); // unprintable edge all round, points
    QTest::addColumn<int>("paper");
    QTest::addColumn<double>("width"); // of the paper in landscape, millimetres
    QTest::addColumn<double>("height");
    QTest::newRow("A4 four") << 0 << 0.0 << int(PrintSurface::PaperA4) << 297.0 << 210.0;
    QTest::newRow("A4 four, 18 pt edges")
        << 0 << 18.0 << int(PrintSurface::PaperA4) << 297.0 << 210.0;
    QTest::newRow("single label: Letter")
        << 2 << 0.0 << int(PrintSurface::PaperLetter) << 279.4 << 215.9;
    // The stock the printer holds: a fresh surface's A4.
    QTest::newRow("thermal") << 1 << 9.0 << int(PrintSurface::PaperA4) << 297.0 << 210.0;
}

// The marks stand at their distances from the paper's edges, whatever the printable area.
void TestPrinting::calibrationPageAtKnownPositions()
{
    // The page is recorded on a surface with the row's edges, and each expected mark is given in
    // millimetres from the paper's corner. has() turns those into surface coordinates by
    // subtracting the edge. It then looks for a call with the same op, text and number of
    // coordinates, each within half a twip.
    QFETCH(int, stock);
    QFETCH(double, margin);
    QFETCH(int, paper);
    QFETCH(double, width);
    QFETCH(double, height);
    SurfaceDevice device;
    device.margins = QMarginsF(margin, margin, margin, margin);
    RecordingSurface s(device);
    printCalibrationPage(s, stock, {QStringLiteral("Calibration page for Laser")});

    QCOMPARE(s.printed().size(), 1);
    const RecordedDocument doc = s.printed().first();
    QCOMPARE(doc.paperSize, paper);
    QCOMPARE(doc.orientation, int(PrintSurface::Landscape));
    QCOMPARE(doc.pages.size(), 1);
    // With 18-point edges the origin is 360 twips in, so a mark 10 mm (about 566.9 twips) from the
    // paper's edge is recorded at about 206.9.
    const double edge = margin * 20; // twips from the paper's edge to the origin
    const auto mm = [](double v) { return v * 1440 / 25.4; };
    const auto has = [&](const QString& op, QList<double> paperCoords, const QString& text = {}) {
        for (int i = 0; i < paperCoords.size(); ++i)
            paperCoords[i] -= edge;
        for (const RecordedCall& c : doc.pages.first()) {
            if (c.op != op || c.text != text || c.coords.size() != paperCoords.size())
                continue;
            bool same = true;
            for (int i = 0; i < c.coords.size(); ++i)
                same = same && qAbs(c.coords[i] - paperCoords[i]) < 0.5;
            if (same)
                return true;
        }
        return false;
    };
    const double w = mm(width), h = mm(height);
    // Corner marks 10 mm in, arms 10 mm long, pointing into the page.
    QVERIFY(has("Line", {mm(10), mm(10), mm(20), mm(10)}));
    QVERIFY(has("Line", {mm(10), mm(10), mm(10), mm(20)}));
    QVERIFY(has("Line", {w - mm(10), mm(10), w - mm(20), mm(10)}));
    QVERIFY(has("Line", {mm(10), h - mm(10), mm(10), h - mm(20)}));
    QVERIFY(has("Line", {w - mm(10), h - mm(10), w - mm(10), h - mm(20)}));
    // Centre cross.
    QVERIFY(has("Line", {w / 2 - mm(5), h / 2, w / 2 + mm(5), h / 2}));
    // Rulers 25 mm in: the 50 mm tick, long and numbered, on each; a 5 mm tick shorter.
    QVERIFY(has("Line", {mm(50), mm(25), mm(50), mm(29)}));
    QVERIFY(has("Print", {mm(50.5), mm(27.5)}, "50"));
    QVERIFY(has("Line", {mm(25), mm(50), mm(29), mm(50)}));
    QVERIFY(has("Line", {mm(45), mm(25), mm(45), mm(27.5)}));
    QVERIFY(has("Print", {mm(35), mm(35)}, "Calibration page for Laser"));
    // Nothing off the paper.
    for (const RecordedCall& c : doc.pages.first()) {
        for (int i = 0; i < c.coords.size(); ++i)
            QVERIFY2(c.coords[i] + edge >= 0 && c.coords[i] + edge <= (i % 2 ? h : w),
                     qPrintable(c.toString()));
    }
}

// Expands to the main function that runs every slot of TestPrinting. The moc include supplies the
// Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
