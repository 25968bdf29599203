/*
 * Qt Test suite for the warning-label feature. It covers the nine fixed warning texts, the target
 * area worked out for a printer, and paginated rich-text printing onto a recording surface and
 * onto a PDF surface. It also drives the WarningLab screen inside a test desk whose printers,
 * messages, files, clock and dialogs are scripted. Helpers in the anonymous namespace build page
 * devices, read paragraphs back from a document and filter recorded printer calls. LabDesk starts
 * a desk on a chosen device and drops its start-up messages. Tests that meet a modal dialog
 * register whenDialogShows before clicking the button that opens it, because the handler must act
 * while the dialog is showing.
 */
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

#include "core/common/twips.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/recording_surface.h"
#include "core/warnings/rich_text_printing.h"
#include "core/warnings/warning_texts.h"
#include "screens/common/screens.h"
#include "screens/printing/qt_printer_facility.h"
#include "screens/shell/mdi_form1.h"
#include "screens/shell/picture_button.h"
#include "screens/warnings/warning_lab.h"
#include "support/dialog_hook.h"
#include "support/keyboard_access.h"
#include "support/pdf_tools.h"
#include "support/screen_tools.h"
#include "support/scripted_messages.h"
#include "support/small_disk.h"
#include "support/test_desk.h"

using pdftools::inkBox;
using pdftools::Word;
using screentools::child;
using screentools::click;

namespace
{

// Unprintable edges in points, all different so that a swapped offset shows.
SurfaceDevice offsetDevice(const QPageSize& paper = QPageSize(QPageSize::A4))
{
    SurfaceDevice d;
    d.paper = paper;
    // QMarginsF runs left, top, right, bottom, so the edges are 360, 720, 1080 and 1440 twips at
    // 20 twips to the point; longTextBreaksIntoPagesOfOneRectangle multiplies by 20 in the same
    // way.
    d.margins = QMarginsF(18, 36, 54, 72);
    return d;
}

// ExactMatch keeps the size as given, so 4 x 6 inches is not snapped to a nearby named paper size.
QPageSize inches(double width, double height)
{
    return QPageSize(QSizeF(width, height), QPageSize::Inch, QString(), QPageSize::ExactMatch);
}

// Yields one string per paragraph, empty ones included, so a blank first and last line compare as
// "" entries.
QStringList blocks(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Compares the whole alignment value, so a block with any other flag set fails; an empty document
// still has one block, so the check is never vacuous.
bool allCentred(const QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().alignment() != Qt::AlignHCenter)
            return false;
    }
    return true;
}

// Numbered lines in Arial of the size given.
void fillLines(QTextDocument& editor, int points, int count, const QString& pattern)
{
    // The default font applies to the plain text set below, since that text carries no character
    // format of its own.
    editor.setDefaultFont(QFont(QStringLiteral("Arial"), points));
    QStringList lines;
    // pattern.arg(i) fills %1 with 1 to count; joining with '\n' gives one paragraph per line and
    // no trailing empty one.
    for (int i = 1; i <= count; ++i)
        lines << pattern.arg(i);
    editor.setPlainText(lines.join(QLatin1Char('\n')));
}

// Keeps the page's recording order, so first() is the earliest call of that kind.
QList<RecordedCall> callsOf(const RecordedPage& page, const QString& op)
{
    QList<RecordedCall> out;
    for (const RecordedCall& c : page) {
        if (c.op == op)
            out << c;
    }
    return out;
}

// The rectangle printed into on a page, in twips from the printable area.
QRectF printedRect(const RecordedCall& part)
{
    // The first two coordinates are one corner and the last two the opposite corner.
    return QRectF(QPointF(part.coords.at(0), part.coords.at(1)),
                  QPointF(part.coords.at(2), part.coords.at(3)));
}

struct LabDesk : TestDesk {
    // Defaults to the A4 device with unequal unprintable edges.
    explicit LabDesk(const SurfaceDevice& device = offsetDevice())
    {
        // The device is set before start() so the desk's printers already report it when start-up
        // lays out its screens.
        printers.device = device;
        start();
        messages.clear(); // what start-up showed
    }
    WarningLab* open()
    {
        screens().open(QStringLiteral("WarningLab"));
        return screens().ifOpen<WarningLab>();
    }
    // The editor is found by its object name, "RichTextBox1".
    QTextEdit* editor(WarningLab* lab) { return child<QTextEdit>(lab, "RichTextBox1"); }
};

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name without the suffix.
class TestWarnings : public QObject
{
    Q_OBJECT
private slots:
    void warningTextsHaveThreeLines_data();
    void warningTextsHaveThreeLines();
    void targetArea_data();
    void targetArea();
    void emptyEditorPrintsOnePage();
    void longTextBreaksIntoPagesOfOneRectangle();
    void characterTooTallForThePageEndsTheDocument();
    void tableRowTallerThanAPageBreaksBetweenItsLines();
    void pagesOfAPdfHoldTheirLines();
    void freshScreen();
    void noPrinterInstalled();
    void tallerPageGivesTallerWindow();
    void alignmentOnSelectedParagraphs();
    void optionsReplaceTheWholeText_data();
    void optionsReplaceTheWholeText();
    void fontDialog();
    void clearThenPrintCopies();
    void copiesThatAreNoWholeNumber_data();
    void copiesThatAreNoWholeNumber();
    void oneCopySaysWhereItWent();
    void optionsSaveTheLabelAsPdf();
    void labelPdfOnAFullDiskIsSaid();
    void threeCopiesThroughCups();
    void workedByKeyboard();
};

// Each row gives an index into warningTexts(), the caption expected there and its three lines; a
// one-word warning sits on the middle line between two empty ones, and "Live Plants" leaves only
// the last line empty.
void TestWarnings::warningTextsHaveThreeLines_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lines");
    const QString none;
    QTest::newRow("0") << 0 << "Do Not Bend" << QStringList{"Do", "Not", "Bend"};
    QTest::newRow("1") << 1 << "Do Not Crush" << QStringList{"Do", "Not", "Crush"};
    QTest::newRow("2") << 2 << "Glass" << QStringList{none, "Glass", none};
    QTest::newRow("3") << 3 << "Fragile" << QStringList{none, "Fragile", none};
    QTest::newRow("4") << 4 << "Handle with Care" << QStringList{"Handle", "with", "Care"};
    QTest::newRow("5") << 5 << "This Way Up" << QStringList{"This", "Way", "Up"};
    QTest::newRow("6") << 6 << "Do Not Drop" << QStringList{"Do", "Not", "Drop"};
    QTest::newRow("7") << 7 << "Heavy" << QStringList{none, "Heavy", none};
    QTest::newRow("8") << 8 << "Live Plants" << QStringList{"Live", "Plants", none};
}

void TestWarnings::warningTextsHaveThreeLines()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);
    const WarningText& w = warningTexts().at(index);
    QCOMPARE(w.caption, caption);
    // Equal counts of "\r\n", '\r' and '\n', each 2, prove that every break is a CRLF pair, so
    // splitting on "\r\n" yields exactly three lines.
    QCOMPARE(w.text.count(QStringLiteral("\r\n")), 2);
    QCOMPARE(w.text.count(QLatin1Char('\r')), 2);
    QCOMPARE(w.text.count(QLatin1Char('\n')), 2);
    QCOMPARE(w.text.split(QStringLiteral("\r\n")), lines);
}

// W is the paper width less both margins and does not depend on the unprintable offsets. A4 is
// 11906 x 16838 twips, giving 11546 x 16478 with 180 off each side; Letter is 12240 x 15840,
// giving 11880 x 15480; 4 x 6 inches is 5760 x 8640, less 1440 each way, giving 4320 x 7200.
void TestWarnings::targetArea_data()
{
    QTest::addColumn<SurfaceDevice>("device");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::newRow("A4, no offsets") << SurfaceDevice{} << 180 << 11546 << 16478;
    QTest::newRow("A4, offsets cancel") << offsetDevice() << 180 << 11546 << 16478;
    QTest::newRow("Letter") << offsetDevice(QPageSize(QPageSize::Letter)) << 180 << 11880 << 15480;
    QTest::newRow("4 x 6 in, half inch") << offsetDevice(inches(4, 6)) << 720 << 4320 << 7200;
}

void TestWarnings::targetArea()
{
    QFETCH(SurfaceDevice, device);
    QFETCH(int, margin);
    QFETCH(int, W);
    QFETCH(int, H);
    RecordingSurface printer(device);
    QTextDocument editor;
    // The same margin is passed for all four sides.
    const RichTextArea area = SetRichTextTarget(editor, printer, margin, margin, margin, margin);
    QCOMPARE(area.W, W);
    QCOMPARE(area.H, H);
    // The editor breaks its lines as wide as the paper's, in screen pixels.
    QCOMPARE(editor.textWidth(), double(W) / twips::PerPixel + 2 * editor.documentMargin());
    // A job was opened and abandoned: nothing reaches the printer.
    QCOMPARE(printer.documents().size(), 1);
    QCOMPARE(printer.documents().first().end, RecordedDocument::End::Abandoned);
    // Once abandoned, no document is left open on the printer.
    QVERIFY(!printer.DocumentOpen());
}

void TestWarnings::emptyEditorPrintsOnePage()
{
    RecordingSurface printer(offsetDevice());
    ScriptedMessages messages;
    QTextDocument editor;
    // The margins run left, top, right, bottom: half an inch on three sides and 50 twips at the
    // bottom.
    PrintRichText(editor, printer, messages, 720, 720, 720, 50);
    const QList<RecordedDocument> printed = printer.printed();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().pages.size(), 1);
    QCOMPARE(callsOf(printed.first().pages.first(), "Print").size(), 1);
    // An empty editor still yields one page, whose only Print call is a single space.
    QCOMPARE(callsOf(printed.first().pages.first(), "Print").first().text, " ");
    QVERIFY(messages.shown().isEmpty());
}

void TestWarnings::longTextBreaksIntoPagesOfOneRectangle()
{
    const SurfaceDevice device = offsetDevice();
    RecordingSurface printer(device);
    // Copies are recorded on the document, not as repeated pages.
    printer.setCopies(2);
    ScriptedMessages messages;
    QTextDocument editor;
    fillLines(editor, 24, 120, QStringLiteral("Line %1 of a long warning"));
    PrintRichText(editor, printer, messages, 720, 720, 720, 50);

    const QList<RecordedDocument> printed = printer.printed();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().copies, 2);
    const QList<RecordedPage>& pages = printed.first().pages;
    // Each 24-point line is at least 480 twips tall and the A4 rectangle is 16838 - 720 - 50 =
    // 16068 twips high, so at most about 33 lines fit and 120 lines need at least 4 pages.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    // Half an inch from the paper's left and top edges, 720 from its right and 50 from its
    // bottom, less the offsets of the printable area.
    const double ox = device.margins.left() * 20;
    const double oy = device.margins.top() * 20;
    // With offsets of 360 and 720 twips, the top-left corner works out to (360, 0) in the
    // printable area's coordinates.
    const QRectF rc(QPointF(720 - ox, 720 - oy),
                    QPointF(printer.Width() - 720 - ox, printer.Height() - 50 - oy));
    QString text;
    for (const RecordedPage& page : pages) {
        // Each page opens with a Print call of a single space before its document part.
        QCOMPARE(page.first().op, "Print");
        QCOMPARE(page.first().text, " ");
        const QList<RecordedCall> parts = callsOf(page, "DocumentPart");
        QCOMPARE(parts.size(), 1);
        const QRectF drawn = printedRect(parts.first());
        QCOMPARE(drawn.topLeft(), rc.topLeft());
        QCOMPARE(drawn.width(), rc.width());
        QVERIFY(drawn.height() <= rc.height());
        // Full pages leave less than a line unused.
        if (&page != &pages.last())
            QVERIFY(rc.height() - drawn.height() < 24 * 20 * 1.5);
        // Each part's text carries its own line breaks, so joining the pages must rebuild the
        // plain text exactly.
        text += parts.first().text;
    }
    // Every line once, in order, none lost at a page break.
    QCOMPARE(text, editor.toPlainText());
    QVERIFY(messages.shown().isEmpty());
}

void TestWarnings::characterTooTallForThePageEndsTheDocument()
{
    // Three-inch paper is 4320 twips high, leaving 4320 - 720 - 50 = 3550 twips (177.5 points) to
    // print into.
    RecordingSurface printer(offsetDevice(inches(4, 3)));
    ScriptedMessages messages;
    QTextDocument editor;
    editor.setPlainText(QStringLiteral("small\nX"));
    QTextCursor big(&editor);
    // "small\n" is six characters, so positions 6 to 7 select just the "X".
    big.setPosition(6);
    big.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat huge;
    huge.setFontPointSize(400); // taller than the 3 inch paper
    big.mergeCharFormat(huge);
    PrintRichText(editor, printer, messages, 720, 720, 720, 50);

    const QList<RecordedDocument> printed = printer.printed();
    QCOMPARE(printed.size(), 1);
    QVERIFY(!printer.DocumentOpen());
    const QList<RecordedPage>& pages = printed.first().pages;
    // The second page is started but gets no part; printing stops there, the document is closed
    // and one exclamation message explains why.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(callsOf(pages.at(0), "DocumentPart").size(), 1);
    QCOMPARE(callsOf(pages.at(0), "DocumentPart").first().text, "small\n");
    QVERIFY(callsOf(pages.at(1), "DocumentPart").isEmpty());
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().icon, MessageService::Icon::Exclamation);
    QVERIFY(messages.shown().first().text.contains("too tall"));
}

void TestWarnings::tableRowTallerThanAPageBreaksBetweenItsLines()
{
    const SurfaceDevice device = offsetDevice();
    RecordingSurface printer(device);
    ScriptedMessages messages;
    QTextDocument editor;
    editor.setDefaultFont(QFont(QStringLiteral("Arial"), 24));
    QTextCursor cursor(&editor);
    cursor.insertText(QStringLiteral("Before"));
    // Two columns; the left cell's paragraphs run over more than two pages, the right cell's,
    // in smaller type, over more than one, so that their lines do not line up.
    QTextTable* table = cursor.insertTable(1, 2);
    QStringList expected{QStringLiteral("Before")};
    QStringList left;
    // Each cell is filled through its own cursor; insertBlock comes before every line after the
    // first, so each line is one paragraph with no leading empty one.
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    for (int i = 1; i <= 80; ++i) {
        left << QStringLiteral("Left %1").arg(i);
        if (i > 1)
            cell.insertBlock();
        cell.insertText(left.last());
    }
    expected += left;
    cell = table->cellAt(0, 1).firstCursorPosition();
    QTextCharFormat small;
    // 17-point type in the right cell keeps its line breaks out of step with the left cell's
    // 24-point lines.
    small.setFontPointSize(17);
    for (int i = 1; i <= 50; ++i) {
        expected << QStringLiteral("Right %1").arg(i);
        if (i > 1)
            cell.insertBlock();
        cell.insertText(expected.last(), small);
    }
    // Moves past the table so that "After" follows it rather than landing in a cell.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("After"));
    expected << QStringLiteral("After");
    PrintRichText(editor, printer, messages, 720, 720, 720, 50);

    const QList<RecordedDocument> printed = printer.printed();
    QCOMPARE(printed.size(), 1);
    const QList<RecordedPage>& pages = printed.first().pages;
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    // The rectangle printed into is the paper less 720 twips at the top and 50 at the bottom.
    const double rcHeight = printer.Height() - 720 - 50;
    QStringList shown;
    for (const RecordedPage& page : pages) {
        const QList<RecordedCall> parts = callsOf(page, "DocumentPart");
        QCOMPARE(parts.size(), 1);
        const QRectF drawn = printedRect(parts.first());
        QVERIFY(drawn.height() > 0);
        // The 0.01 allows for rounding in the floating-point coordinates.
        QVERIFY(drawn.height() <= rcHeight + 0.01);
        // SkipEmptyParts drops the empty pieces left by trailing or doubled line breaks.
        shown += parts.first().text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Every line shows once; the left cell's lines go on in order from page to page.
    QStringList leftShown = shown.filter(QStringLiteral("Left "));
    QCOMPARE(leftShown, left);
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
    QVERIFY(messages.shown().isEmpty());
}

void TestWarnings::pagesOfAPdfHoldTheirLines()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("warning.pdf"));
    PdfSurface printer(pdf, offsetDevice());
    ScriptedMessages messages;
    QTextDocument editor;
    // Thirty lines such as "Fragile7", one word each, so the words read back map one-to-one onto
    // lines.
    fillLines(editor, 36, 30, QStringLiteral("Fragile%1"));
    PrintRichText(editor, printer, messages, 720, 720, 720, 50);

    const int pages = pdftools::pages(pdf);
    QVERIFY(pages >= 2);
    // In order, every line once, the first line of each page half an inch from the paper's
    // top and left edges, in type of 36 points.
    int next = 1;
    for (int page = 1; page <= pages; ++page) {
        const QList<Word> words = pdftools::words(pdf, page);
        QVERIFY(!words.isEmpty());
        // 36 points is 720 twips, the half-inch left margin.
        QVERIFY(qAbs(words.first().box.left() - 36) < 1.5);
        for (const Word& w : words) {
            QCOMPARE(w.text, QStringLiteral("Fragile%1").arg(next++));
            // A4 is 842 points high and the bottom margin of 50 twips is 2.5 points, so no word
            // reaches into it.
            QVERIFY(w.box.bottom() <= 842 - 2.5);
        }
        // The glyph box sits somewhat below the line's top, hence the wider tolerance than for the
        // left edge.
        QVERIFY(qAbs(words.first().box.top() - 36) < 12);
        QVERIFY(qAbs(words.first().box.height() - 36) < 10);
    }
    // next starts at 1, so 31 means exactly 30 words, one per line.
    QCOMPARE(next, 31);
}

void TestWarnings::freshScreen()
{
    LabDesk desk;
    desk.screens().openMaximized(QStringLiteral("Flex"));
    // The sixth picture button on the maximized "Flex" screen is what opens WarningLab.
    QTest::mouseClick(child<PictureButton>(desk.app->mainWindow(), "Image1(6)"), Qt::LeftButton);
    auto* lab = desk.screens().ifOpen<WarningLab>();
    QVERIFY(lab);
    QMdiSubWindow* frame = Screens::frameOf(lab);
    QVERIFY(frame);
    // The lab opens as a normal window even though the screen it came from was maximized.
    QVERIFY(!frame->isMaximized());
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), "Warning Labels.");

    const struct {
        const char* name;
        int left, top;
        const char* caption;
    } buttons[] = {{"Command1", 10, 100, "Print"},    {"Command7", 10, 600, "Clear"},
                   {"Command2", 800, 600, "Left"},    {"Command3", 1600, 600, "Centre"},
                   {"Command4", 2400, 600, "Right"},  {"Command5", 3200, 600, "Font"},
                   {"Command6", 4000, 600, "Options"}};
    for (const auto& b : buttons) {
        auto* button = child<QPushButton>(lab, b.name);
        QCOMPARE(button->text(), b.caption);
        // As wide as its caption needs, 700 twips at the least.
        const QRect place = twips::rect(b.left, b.top, 700, 380);
        QCOMPARE(button->pos(), place.topLeft());
        QCOMPARE(button->height(), place.height());
        QVERIFY(button->width() >= place.width());
        QVERIFY(button->isVisible());
    }
    auto* combo = child<QComboBox>(lab, "Combo1");
    QVERIFY(combo->isEditable());
    // The copies list holds "1" to "50" and starts at "1".
    QCOMPARE(combo->count(), 50);
    QCOMPARE(combo->itemText(0), "1");
    QCOMPARE(combo->itemText(49), "50");
    QCOMPARE(combo->currentText(), "1");
    // A zero-sized rectangle is used only to convert a twip position to pixels.
    QCOMPARE(combo->geometry().topLeft(), twips::rect(810, 100, 0, 0).topLeft());
    auto* label = child<QLabel>(lab, "Label1");
    QCOMPARE(label->text(), "Default Printer:  Tavrolet_PDF");
    QCOMPARE(label->pos(), twips::rect(1710, 175, 0, 0).topLeft());

    QTextEdit* editor = desk.editor(lab);
    // A fresh editor holds warning 0, "Do Not Bend", as three centred paragraphs.
    QCOMPARE(blocks(*editor->document()), (QStringList{"Do", "Not", "Bend"}));
    QVERIFY(allCentred(*editor->document()));
    QTextCursor first(editor->document());
    // A cursor's charFormat is that of the character just before it, so it moves one step to read
    // the first character.
    first.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(first.charFormat().font().family(), "Arial");
    QCOMPARE(first.charFormat().font().pointSizeF(), 10.0);
    QCOMPARE(editor->lineWrapMode(), QTextEdit::FixedPixelWidth);
    // The wrap width is the A4 target width at 15 twips per pixel plus twice the document margin,
    // rounded once over the whole sum: 11546 / 15 is about 769.7.
    QCOMPARE(editor->lineWrapColumnOrWidth(),
             qRound(11546 / 15.0 + 2 * editor->document()->documentMargin()));

    // Laid out for the printer in portrait; the job it opened was abandoned.
    QCOMPARE(lab->windowTwips(), QSize(11546 + 200, 16478 + 800));
    PrintSurface& printer = desk.printers.surface();
    QCOMPARE(printer.Orientation(), PrintSurface::Portrait);
    // The job opened for layout was abandoned, so nothing is recorded as printed.
    QVERIFY(desk.printers.printed().isEmpty());
    // The editor below the buttons, inside the window.
    QCOMPARE(editor->geometry().topLeft(), twips::rect(100, 1500, 0, 0).topLeft());
    QVERIFY(lab->rect().contains(editor->geometry()));
}

void TestWarnings::noPrinterInstalled()
{
    TestDesk desk;
    // Device names are cleared before start(), so the desk comes up with no printer at all.
    desk.printers.deviceNames.clear();
    desk.start();
    desk.messages.clear();
    desk.screens().open(QStringLiteral("WarningLab"));
    auto* lab = desk.screens().ifOpen<WarningLab>();
    QVERIFY(lab);
    QCOMPARE(child<QLabel>(lab, "Label1")->text(), "Default Printer:  none installed");
    // With no printer the window keeps the A4 target size.
    QCOMPARE(lab->windowTwips(), QSize(11546 + 200, 16478 + 800));
    QVERIFY(desk.messages.shown().isEmpty());
    click(lab, QStringLiteral("Command1"));
    // Print then gives exactly this one message.
    QCOMPARE(desk.messages.texts(),
             QStringList{"Please check your printer, it may not be connected"});
}

void TestWarnings::tallerPageGivesTallerWindow()
{
    int heights[2] = {};
    const double pages[2] = {3, 4};
    for (int i = 0; i < 2; ++i) {
        LabDesk desk(offsetDevice(inches(4, pages[i])));
        WarningLab* lab = desk.open();
        // Paper height in twips less the two 180-twip margins: 3 inches gives 4320 - 360 = 3960, 4
        // inches gives 5400.
        const int H = int(pages[i] * 1440) - 360;
        QCOMPARE(lab->windowTwips(), QSize(4 * 1440 - 360 + 200, H + 800));
        QMdiSubWindow* frame = Screens::frameOf(lab);
        // 4 * 1440 - 160 equals 4 * 1440 - 360 + 200 = 5600, so the frame's width in twips matches
        // the window's.
        QCOMPARE(frame->size(), twips::size(4 * 1440 - 160, H + 800));
        heights[i] = frame->height();
    }
    QVERIFY(heights[1] > heights[0]);
}

void TestWarnings::alignmentOnSelectedParagraphs()
{
    LabDesk desk;
    WarningLab* lab = desk.open();
    QTextEdit* editor = desk.editor(lab);
    const auto alignments = [editor] {
        QList<int> out;
        for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next())
            out << int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
        return out;
    };
    // "Not" and "Bend" selected.
    QTextCursor c(editor->document());
    // In "Do\nNot\nBend" the paragraph breaks are at 2 and 6, so 4 to 9 touches the second and
    // third paragraphs.
    c.setPosition(4);
    c.setPosition(9, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    click(lab, "Command2");
    QCOMPARE(alignments(), (QList<int>{Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft}));
    click(lab, "Command4");
    QCOMPARE(alignments(), (QList<int>{Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight}));
    // The caret's paragraph alone.
    c.setPosition(1);
    editor->setTextCursor(c);
    click(lab, "Command2");
    QCOMPARE(alignments(), (QList<int>{Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight}));
    click(lab, "Command3");
    QCOMPARE(alignments(), (QList<int>{Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight}));
}

void TestWarnings::optionsReplaceTheWholeText_data()
{
    // The same nine rows, so each warning is chosen once through the options dialog.
    warningTextsHaveThreeLines_data();
}

void TestWarnings::optionsReplaceTheWholeText()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);
    LabDesk desk;
    WarningLab* lab = desk.open();
    QTextEdit* editor = desk.editor(lab);
    editor->selectAll();
    // Each '\r' starts a new paragraph, so four lines replace the text before they are aligned
    // left and then right.
    screentools::keyClicks(editor, "first\rsecond\rthird\rfourth");
    click(lab, "Command2");
    editor->selectAll();
    click(lab, "Command4");

    QString shownCaption;
    QString printerLine;
    // Registered before the click because the options dialog is modal and the click returns only
    // once it closes.
    whenDialogShows([&](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), "OptWarn");
        QCOMPARE(dialog->windowTitle(), "Warning Options.");
        printerLine = child<QLabel>(dialog, "Label1")->text();
        auto* button = child<QPushButton>(dialog, QStringLiteral("Command1(%1)").arg(index));
        shownCaption = button->text();
        // Three rows of three, in index order.
        auto* first = child<QPushButton>(dialog, "Command1(0)");
        auto* last = child<QPushButton>(dialog, "Command1(8)");
        const QPoint at = button->geometry().center();
        // The span from the first button's centre to the last covers two rows, so twice the offset
        // over the span gives row 0, 1 or 2; index 5 gives row 1 and column 2, and 1 * 3 + 2 = 5.
        const int row = (at.y() - first->geometry().center().y()) * 2 /
                        (last->geometry().center().y() - first->geometry().center().y());
        const int column = (at.x() - first->geometry().center().x()) * 2 /
                           (last->geometry().center().x() - first->geometry().center().x());
        QCOMPARE(row * 3 + column, index);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    click(lab, "Command6");
    QCOMPARE(shownCaption, caption);
    QCOMPARE(printerLine, "Default Printer:  Tavrolet_PDF");
    QVERIFY(!desk.screens().isOpen("OptWarn"));
    // The four typed paragraphs give way to exactly the warning's three lines, centred again.
    QCOMPARE(blocks(*editor->document()), lines);
    QVERIFY(allCentred(*editor->document()));
}

void TestWarnings::fontDialog()
{
    LabDesk desk;
    WarningLab* lab = desk.open();
    QTextEdit* editor = desk.editor(lab);
    const auto fontAt = [editor](int position) {
        QTextCursor c(editor->document());
        // One past the position, because the cursor reports the character before it.
        c.setPosition(position + 1);
        return c.charFormat().font();
    };
    // "Not" selected: the face goes to the whole text, the size to the selection.
    QTextCursor c(editor->document());
    c.setPosition(3);
    c.setPosition(6, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    // Registers the dialog handler, then presses Font; the handler sets the font and accepts or
    // cancels.
    const auto choose = [&](const QFont& font, bool ok) {
        whenDialogShows([font, ok](QDialog* dialog) {
            auto* fonts = qobject_cast<QFontDialog*>(dialog);
            QVERIFY(fonts);
            QCOMPARE(dialog->objectName(), "CommonDialog1");
            fonts->setCurrentFont(font);
            ok ? dialog->accept() : dialog->reject();
        });
        click(lab, "Command5");
    };
    choose(QFont(QStringLiteral("Liberation Serif"), 20), true);
    QCOMPARE(fontAt(0).family(), "Liberation Serif");
    // Positions 0, 4 and 8 read 'D', 'o' in "Not" and 'e' in "Bend", so only position 4 lies in
    // the selection.
    QCOMPARE(fontAt(0).pointSizeF(), 10.0);
    QCOMPARE(fontAt(4).family(), "Liberation Serif");
    QCOMPARE(fontAt(4).pointSizeF(), 20.0);
    QCOMPARE(fontAt(8).family(), "Liberation Serif");
    QCOMPARE(fontAt(8).pointSizeF(), 10.0);
    // Cancel changes nothing.
    choose(QFont(QStringLiteral("Liberation Mono"), 30), false);
    QCOMPARE(fontAt(0).family(), "Liberation Serif");
    QCOMPARE(fontAt(4).pointSizeF(), 20.0);
}

void TestWarnings::clearThenPrintCopies()
{
    LabDesk desk;
    WarningLab* lab = desk.open();
    QTextEdit* editor = desk.editor(lab);
    // Aligning left first shows that Clear brings centring back as well as emptying the text.
    click(lab, "Command2");
    click(lab, "Command7");
    QVERIFY(editor->document()->isEmpty());
    QVERIFY(allCentred(*editor->document()));
    screentools::type(lab, "Combo1", "3");
    click(lab, "Command1");
    const QList<RecordedDocument> printed = desk.printers.printed();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().copies, 3);
    QCOMPARE(printed.first().pages.size(), 1);
    // The surface keeps the copies it was given after the job.
    QCOMPARE(desk.printers.surface().Copies(), 3);
    // Said once the document is in the queue.
    QCOMPARE(desk.messages.texts(),
             QStringList{"3 copies of the warning label were sent to the printer Tavrolet_PDF."});
    QCOMPARE(desk.messages.shown().first().icon, MessageService::Icon::Information);
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Tavrolet"));
}

// None of these inputs is a whole number of copies in range: empty, zero, negative, fractional,
// written out or 40000.
void TestWarnings::copiesThatAreNoWholeNumber_data()
{
    QTest::addColumn<QString>("copies");
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-2";
    QTest::newRow("fraction") << "2.5";
    QTest::newRow("words") << "three";
    QTest::newRow("too many") << "40000";
}

void TestWarnings::copiesThatAreNoWholeNumber()
{
    QFETCH(QString, copies);
    LabDesk desk;
    WarningLab* lab = desk.open();
    screentools::type(lab, "Combo1", copies);
    click(lab, "Command1");
    QVERIFY(desk.printers.printed().isEmpty());
    QCOMPARE(desk.messages.shown().size(), 1);
    QVERIFY(desk.messages.shown().first().text.contains("whole number"));
    // A rejected entry leaves the printer at one copy.
    QCOMPARE(desk.printers.surface().Copies(), 1);
}

void TestWarnings::oneCopySaysWhereItWent()
{
    LabDesk desk;
    WarningLab* lab = desk.open();
    click(lab, "Command1");
    QCOMPARE(desk.printers.printed().size(), 1);
    QCOMPARE(desk.messages.texts(),
             QStringList{"The warning label was sent to the printer Tavrolet_PDF."});
}

// "Save as PDF..." on the options, as on the other print choices: the label as the editor holds
// it goes into the file chosen, on the printer's paper, and nothing is printed. A cancelled
// file choice leaves the options open.
void TestWarnings::optionsSaveTheLabelAsPdf()
{
    LabDesk desk;
    WarningLab* lab = desk.open();
    QTextEdit* editor = desk.editor(lab);
    editor->selectAll();
    screentools::keyClicks(editor, "Keep\rDry");
    // desk.file gives a path inside the desk's own directory.
    const QString pdf = desk.file("warning.pdf");

    bool openAfterCancel = false;
    whenDialogShows("OptWarn", [&](QDialog* d) {
        // QPointer becomes null if the dialog is deleted, so the check after the first click
        // cannot read a dangling pointer.
        QPointer<QDialog> options(d);
        QCOMPARE(child<QPushButton>(d, "SaveAsPdf")->text(), QStringLiteral("Save as PDF..."));
        // No file is queued yet, so this first Save meets a cancelled file choice.
        click(d, "SaveAsPdf");
        openAfterCancel = options && options->isVisible();
        // Queues the path that the next file dialog will return.
        desk.files.chooseNext(pdf);
        click(d, "SaveAsPdf");
    });
    click(lab, "Command6");
    QVERIFY(openAfterCancel);
    QVERIFY(!desk.screens().isOpen("OptWarn"));
    // One suggestion per Save click; the name ends with the desk clock's date in ISO form.
    QCOMPARE(desk.files.suggested.size(), 2);
    QVERIFY2(desk.files.suggested.first().endsWith(
                 "Warning label " + desk.clock.now().date().toString(Qt::ISODate) + ".pdf"),
             qPrintable(desk.files.suggested.first()));

    QVERIFY(desk.printers.printed().isEmpty());
    QVERIFY(desk.messages.shown().isEmpty());
    QCOMPARE(pdftools::pages(pdf), 1);
    const QList<Word> words = pdftools::words(pdf, 1);
    QStringList said;
    for (const Word& w : words)
        said << w.text;
    QCOMPARE(said, (QStringList{"Keep", "Dry"}));
    // A4, as the printer holds, in points.
    const QImage page = pdftools::renderPage(pdf, 1);
    QVERIFY(!page.isNull());
    // An A4 page's height over its width is 842 / 595, about 1.415, whatever the render
    // resolution.
    QVERIFY2(qAbs(double(page.height()) / page.width() - 842.0 / 595.0) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    // The editor keeps its text.
    QCOMPARE(blocks(*editor->document()), (QStringList{"Keep", "Dry"}));
}

// A disk with no room: the user is told, no file is left and the editor keeps the label.
void TestWarnings::labelPdfOnAFullDiskIsSaid()
{
    LabDesk desk;
    // mkpath creates the "full" directory that the small disk is mounted on.
    QDir(desk.file("")).mkpath("full");
    SmallDisk disk(desk.file("full"));
    // The test is skipped, with the reason, where no small disk can be mounted.
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    disk.fill();
    WarningLab* lab = desk.open();
    QTextEdit* editor = desk.editor(lab);
    editor->selectAll();
    screentools::keyClicks(editor, "Keep Dry");
    const QString pdf = desk.file("full/warning.pdf");
    // Cleared so that only the write failure is counted.
    desk.messages.clear();
    whenDialogShows("OptWarn", [&](QDialog* d) {
        desk.files.chooseNext(pdf);
        click(d, "SaveAsPdf");
    });
    click(lab, "Command6");
    QCOMPARE(desk.messages.texts(),
             QStringList{"The PDF file could not be written:\n" + QDir::toNativeSeparators(pdf)});
    // No partial file may be left behind on the full disk.
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(blocks(*editor->document()), QStringList{"Keep Dry"});
}

void TestWarnings::threeCopiesThroughCups()
{
    // Runs only where a cups-pdf queue is available.
    REQUIRE_CUPS_QUEUE();
    QtPrinterFacility printers;
    QVERIFY(printers.setCurrent(cupspdf::Queue));
    TestDesk desk;
    // Set before start() so the desk uses the system's printers instead of recorded ones.
    desk.realPrinters = &printers;
    desk.start();
    desk.messages.clear();
    desk.screens().open(QStringLiteral("WarningLab"));
    auto* lab = desk.screens().ifOpen<WarningLab>();
    QVERIFY(lab);
    const QStringList before = cupspdf::files();
    // The guard removes the PDFs this test created even when a failed check returns early.
    const auto removeNewFiles = qScopeGuard([&before] { cupspdf::removeNew(before); });
    // Creating the screen opened and abandoned a job: nothing reached the queue.
    screentools::type(lab, "Combo1", "3");
    click(lab, "Command1");
    QCOMPARE(
        desk.messages.texts(),
        QStringList{QStringLiteral("3 copies of the warning label were sent to the printer %1.")
                        .arg(cupspdf::Queue)});
    // Waits for the one new file that the print job should produce.
    const QStringList fresh = cupspdf::waitForNew(before, 1);
    QCOMPARE(fresh.size(), 1);
    // Three copies arrive as three pages of one file.
    QCOMPARE(pdftools::pages(fresh.first()), 3);
    // cups-pdf turns the text into outline glyphs, so the pages are compared by their ink:
    // the same three centred lines below the top margin on every copy.
    const QImage first = pdftools::renderPage(fresh.first(), 1);
    const QRect ink = inkBox(first);
    QVERIFY(!ink.isEmpty());
    // Ink centred on the page to within 3 pixels means the lines are centred horizontally.
    QVERIFY2(
        qAbs(ink.center().x() - first.width() / 2) <= 3,
        qPrintable(QStringLiteral("ink at %1 of %2").arg(ink.center().x()).arg(first.width())));
    QVERIFY(ink.top() >= 36 - 2); // 720 twips from the top edge, in points
    // Three lines of Arial 10: two line spacings and a capital's height.
    QVERIFY2(ink.height() >= 2 * 11 + 6 && ink.height() <= 2 * 12 + 9,
             qPrintable(QString::number(ink.height())));
    // The copies must render pixel for pixel the same as the first page.
    for (int page = 2; page <= 3; ++page)
        QCOMPARE(pdftools::renderPage(fresh.first(), page), first);
    QCOMPARE(cupspdf::files().size(), before.size() + 1);
}

// Tab runs along the buttons as they stand, the copies beside "Print", then into the editor
// and out of it again; the warnings are chosen with keys alone.
void TestWarnings::workedByKeyboard()
{
    LabDesk desk;
    WarningLab* lab = desk.open();
    QTextEdit* editor = desk.editor(lab);
    QCOMPARE(keyboardaccess::tabChain(lab),
             QStringList({"Command1", "Combo1", "Command7", "Command2", "Command3", "Command4",
                          "Command5", "Command6", "RichTextBox1"}));
    // Back-tab from the editor goes first to the editor and then to Options, so Tab leaves the
    // editor instead of being typed.
    QCOMPARE(keyboardaccess::backTabChain(lab, editor).mid(0, 2),
             QStringList({"RichTextBox1", "Command6"}));
    // No tab character may have entered the text while focus moved.
    QVERIFY(!editor->toPlainText().contains(u'\t'));
    // Each entry pairs an object name with the accessible name it must announce.
    const QStringList names{"Combo1: Copies", "RichTextBox1: Warning label text"};
    QCOMPARE(keyboardaccess::announced(lab, names), names);

    QStringList chain;
    whenDialogShows([&](QDialog* dialog) {
        chain = keyboardaccess::tabChain(dialog);
        auto* fragile = child<QPushButton>(dialog, "Command1(3)");
        // Focus by Tab reason, as a keyboard user would reach it; Return then presses
        // "Command1(3)", which is "Fragile".
        fragile->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fragile, Qt::Key_Return);
    });
    auto* options = child<QPushButton>(lab, "Command6");
    options->setFocus(Qt::TabFocusReason);
    QTest::keyClick(options, Qt::Key_Return);
    QStringList buttons;
    for (int i = 0; i < 9; ++i)
        buttons << QStringLiteral("Command1(%1)").arg(i);
    // After the nine warnings, the file.
    buttons << QStringLiteral("SaveAsPdf");
    QCOMPARE(chain, buttons);
    // "Fragile" is one word, so it sits on the middle line between two empty paragraphs.
    QCOMPARE(blocks(*editor->document()), QStringList({"", "Fragile", ""}));
}

// QTEST_MAIN supplies main(), creating the application object and running every slot of
// TestWarnings.
QTEST_MAIN(TestWarnings)
#include "test_warnings.moc"
