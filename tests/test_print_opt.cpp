#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "core/common/job_failure.h"
#include "core/dispatch/record_line.h"
#include "core/printing/label_stock.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/printer_offsets.h"
#include "core/printing/progress_surface.h"
#include "core/printing/recording_surface.h"
#include "dialog_hook.h"
#include "file_size_limit.h"
#include "file_tools.h"
#include "keyboard_access.h"
#include "pdf_tools.h"
#include "screen_placement.h"
#include "screen_tools.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/quick.h"
#include "screens/printing/job_progress.h"
#include "screens/printing/print_opt.h"
#include "screens/printing/qt_printer_facility.h"
#include "screens/settings/form2.h"
#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

using namespace screentools;

namespace
{

QByteArray job(int labels)
{
    QByteArray out;
    for (int i = 0; i < labels; ++i) {
        out += recordline::encode({"1", "Acme Ltd", "1 Road", "", "Leeds", "", "LS1", "", "2", "",
                                   "Box", "C1", "Next Day", "14/12/2026", "255", "", ""});
    }
    return out;
}

// A job file of that many labels in the folder.
QString writeJob(const QTemporaryDir& dir, int labels)
{
    const QString path = dir.filePath("printlabels.txt");
    writeFile(path, job(labels));
    return path;
}

// Opens the printer choice and lets the hook drive it.
void runPrintOpt(TestDesk& desk, std::function<void(QDialog*)> drive)
{
    whenDialogShows(std::move(drive));
    desk.screens().execDialog("PrintOpt");
}

void chooseStock(TestDesk& desk, int stock)
{
    desk.screens().openMaximized("Flex");
    desk.screens()
        .ifOpen<Flex>()
        ->findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(stock))
        ->click();
}

// "Save as PDF..." with the file name the user would end up with; the path the file dialog
// would suggest goes to suggested.
void saveAsPdf(TestDesk& desk, const QString& typed, QString* suggested = nullptr)
{
    desk.files.chooseNext(typed);
    runPrintOpt(desk, [=](QDialog* d) {
        QPointer<QDialog> dialog(d);
        click(d, "SaveAsPdf");
        // A cancelled file dialog leaves the printer choice open.
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    if (suggested && !desk.files.suggested.isEmpty())
        *suggested = desk.files.suggested.last();
}

void choose(QDialog* printOpt, const QString& printer)
{
    pick(printOpt, "Combo1", printer);
}

// Where the first thing of the first page was drawn.
QList<double> firstDrawn(const RecordedDocument& document)
{
    return document.pages.first().first().coords;
}

constexpr double mm(double v)
{
    return v * 1440 / 25.4;
}

// Types a consignment on the entry screen and adds it to the dispatch list.
void addConsignment(TestDesk& desk, const QString& number, const QString& items)
{
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    type(quick, "del1", "To " + number);
    type(quick, "NoItems", items);
    type(quick, "grossWeight", "3");
    type(quick, "PackageType", "Box");
    type(quick, "ConNumber", number);
    type(quick, "COD", "5.00");
    type(quick, "Invoice", "INV-" + number);
    type(quick, "Combo2", "Red");
    click(quick, "FlexButton");
}

QStringList consignmentsIn(const QString& history)
{
    QStringList out;
    for (const DispatchRecord& r : recordsIn(history))
        out << r.ConsigNo;
    return out;
}

} // namespace

class TestPrintOpt : public QObject
{
    Q_OBJECT
private slots:
    void noPrinterInstalled();
    void adjustThatCannotBeSavedKeepsTheDialog();
    void damagedAdjustmentsFileIsToldOnce();
    void centredOnItsScreenOnceFilled();
    void typedNameSelectsNothing_data();
    void typedNameSelectsNothing();
    void firstOfTwoNamesakesIsChosen();
    void stockOnTheListChoosesTheLayout_data();
    void stockOnTheListChoosesTheLayout();
    void singleLabelOnThePaperThePrinterTakes_data();
    void singleLabelOnThePaperThePrinterTakes();
    void startLabelOnAPartUsedSheet_data();
    void startLabelOnAPartUsedSheet();
    void adjustMovesThatPrinterOnly();
    void testPageWithTheOffsetsShown();
    void calibrationPageThroughTheQueue();
    void cancelPrintsNothing();
    void previewShowsTheLayout();
    void saveAsPdfAtTheStockSize_data();
    void saveAsPdfAtTheStockSize();
    void saveAsPdfFailingLeavesNoFile();
    void saveAsPdfAsksBeforeReplacing_data();
    void saveAsPdfAsksBeforeReplacing();
    void printingWithoutThePrintClient();
    void cancelledLongJobAbandonsTheDocument();
    void cancelFromTheProgressDialog();
    void cancelOnThePrinterSendsNothing();
    void cancelThroughTheQueueSendsNothing();
    void badColourSaysWhereTheJobStopped_data();
    void badColourSaysWhereTheJobStopped();
    void historyHoldsWhatWentOut_data();
    void historyHoldsWhatWentOut();
    void stoppedJobRecordsWhatPrintedWhole_data();
    void stoppedJobRecordsWhatPrintedWhole();
    void labelsWithoutBarcodeAreSaid();
    void wholeRoadThroughTheQueue_data();
    void wholeRoadThroughTheQueue();
    void barcodeChoiceIsRemembered();
    void barcodeChoiceKeepsTheRestOfPdfIni_data();
    void barcodeChoiceKeepsTheRestOfPdfIni();
    void barcodesThroughTheQueue();
    void tabFollowsTheDialog_data();
    void tabFollowsTheDialog();
    void inputsAreNamed_data();
    void inputsAreNamed();
    void printOptByKeyboard();
    void adjustByKeyboard();
    void progressCancelledByEscape();
};

namespace
{

// Opens one of the printing dialogs as the program does, runs the check while it shows and
// then closes it without printing.
void inPrintingDialog(const QString& dialog, int stock, const std::function<void(QDialog*)>& check)
{
    auto active = [&](QDialog* d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        check(d);
    };
    if (dialog == QStringLiteral("JobProgress")) {
        QTemporaryDir dir;
        const QString jobPath = writeJob(dir, 500);
        RecordingSurface surface;
        DialogWatcher watcher(dialog, [&](QDialog* d) {
            active(d);
            d->findChild<QPushButton*>("CancelButton")->click();
        });
        runWithProgress(
            nullptr, "Printing labels...", labelJobPages(stock, jobPath), surface,
            [&](PrintSurface& s) { printLabelStock(stock, s, jobPath, {}); }, 0);
        QCOMPARE(watcher.shown(), 1);
        return;
    }
    TestDesk desk;
    desk.printers.deviceNames = {"Laser"};
    desk.start();
    desk.write("printlabels.txt", job(1));
    chooseStock(desk, stock);
    runPrintOpt(desk, [&](QDialog* d) {
        if (dialog == QStringLiteral("PrintOpt")) {
            active(d);
        } else {
            whenDialogShows(dialog, [&](QDialog* adjust) {
                active(adjust);
                adjust->reject();
            });
            click(d, "Adjust");
        }
        d->reject();
    });
    QVERIFY(desk.printers.printed().isEmpty());
}

} // namespace

namespace
{

// The consignment numbers a job printed as barcodes, label by label.
QStringList barcodesIn(const RecordedDocument& document)
{
    QStringList out;
    for (const RecordedPage& page : document.pages) {
        for (qsizetype i = 0; i + 1 < page.size(); ++i) {
            if (page[i].op == QLatin1String("Rectangles"))
                out << page[i + 1].text;
        }
    }
    return out;
}

} // namespace

// "Print barcode" starts off, is ticked by keyboard like any check box, and stays as the user
// left it the next time labels are printed.
void TestPrintOpt::barcodeChoiceIsRemembered()
{
    TestDesk desk;
    desk.start();
    desk.write("printlabels.txt", job(2));
    chooseStock(desk, 0);
    bool startedOn = true;
    runPrintOpt(desk, [&](QDialog* d) {
        auto* check = d->findChild<QCheckBox*>("BarcodeCheck");
        startedOn = check->isChecked();
        check->setFocus(Qt::TabFocusReason);
        QTest::keyClick(check, Qt::Key_Space);
        click(d, "Command1");
    });
    QVERIFY(!startedOn);
    QCOMPARE(desk.printers.printed().size(), 1);
    QCOMPARE(barcodesIn(desk.printers.printed().last()), (QStringList{"C1", "C1"}));

    bool reopenedOn = false;
    runPrintOpt(desk, [&](QDialog* d) {
        auto* check = d->findChild<QCheckBox*>("BarcodeCheck");
        reopenedOn = check->isChecked();
        // On the box itself: the check box is as wide as the dialog, its caption is not.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        click(d, "Command1");
    });
    QVERIFY(reopenedOn);
    QCOMPARE(desk.printers.printed().size(), 2);
    QCOMPARE(barcodesIn(desk.printers.printed().last()), QStringList());

    runPrintOpt(desk, [&](QDialog* d) {
        reopenedOn = d->findChild<QCheckBox*>("BarcodeCheck")->isChecked();
        d->reject();
    });
    QVERIFY(!reopenedOn);
}

void TestPrintOpt::barcodeChoiceKeepsTheRestOfPdfIni_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("kept"); // empty: the file is refused and stays
    QTest::newRow("comments and other sections")
        << QByteArray("; by hand\n[Pdf]\nLastFolder=/x\n\n[Labels]\n; first stock\nLastStock=0\n")
        << QByteArray("; by hand\n[Pdf]\nLastFolder=/x\n\n[Labels]\n; first stock\nLastStock=0\n"
                      "Barcode=true\n");
    QTest::newRow("binary junk") << QByteArray("[Labels]\nLastStock=0\n\x01\x02=\x80junk\n")
                                 << QByteArray();
    QTest::newRow("longer than any settings file")
        << QByteArray("[Labels]\nLastStock=0\n") + QByteArray(2 * 1024 * 1024, '#') + '\n'
        << QByteArray();
}

// Remembering the barcode choice changes that one key of pdf.ini; a damaged file is not
// overwritten with what could be read of it, and the user is told which file and what to do.
void TestPrintOpt::barcodeChoiceKeepsTheRestOfPdfIni()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, kept);
    TestDesk desk;
    desk.write("pdf.ini", file);
    desk.start();
    desk.write("printlabels.txt", job(1));
    chooseStock(desk, 0);
    desk.messages.clear();
    runPrintOpt(desk, [&](QDialog* d) {
        auto* check = d->findChild<QCheckBox*>("BarcodeCheck");
        check->setFocus(Qt::TabFocusReason);
        QTest::keyClick(check, Qt::Key_Space);
        click(d, "Command1");
    });
    QCOMPARE(desk.printers.printed().size(), 1);
    if (kept.isEmpty()) {
        QCOMPARE(desk.read("pdf.ini"), file);
        const QStringList said = desk.messages.texts();
        QVERIFY(!said.isEmpty());
        for (const QString& text : said)
            QVERIFY2(text.contains(QDir::toNativeSeparators(desk.file("pdf.ini")) +
                                   QStringLiteral(" was not changed")) &&
                         text.contains(QStringLiteral("Removing the file resets the settings")),
                     qPrintable(text));
    } else {
        QCOMPARE(desk.read("pdf.ini"), kept);
        QCOMPARE(desk.messages.texts(), QStringList());
    }
}

// Labels with barcodes through the real queue: the PDF it writes holds every page, and a
// scanner reads each label's consignment number off it.
void TestPrintOpt::barcodesThroughTheQueue()
{
    REQUIRE_CUPS_QUEUE();
    QtPrinterFacility realPrinters;
    TestDesk desk;
    desk.realPrinters = &realPrinters;
    desk.start();
    QByteArray labels;
    for (const char* no : {"TAV-0001", "TAV-0002", "TAV-0003"}) {
        labels += recordline::encode({"1", "Acme Ltd", "1 Road", "", "Leeds", "", "LS1", "", "1",
                                      "", "Box", QString::fromLatin1(no), "Next Day", "14/12/2026",
                                      "255", "", ""});
    }
    desk.write("printlabels.txt", labels);
    chooseStock(desk, 1);
    const QStringList before = cupspdf::files();
    runPrintOpt(desk, [&](QDialog* d) {
        choose(d, cupspdf::Queue);
        d->findChild<QCheckBox*>("BarcodeCheck")->click();
        click(d, "Command1");
    });
    const QStringList out = cupspdf::waitForNew(before, 1);
    QCOMPARE(out.size(), 1);
    const auto cleanUp = qScopeGuard([&out] { QFile::remove(out.first()); });
    QCOMPARE(pdftools::pages(out.first()), 3);
    QStringList scanned;
    for (int page = 1; page <= 3; ++page)
        scanned << pdftools::barcodes(out.first(), page);
    QCOMPARE(scanned, (QStringList{"TAV-0001", "TAV-0002", "TAV-0003"}));
}

// Tab takes the controls row by row as they stand, starting in the first one; the start label
// is offered, and so a stop, only for A4 sheets of four.
void TestPrintOpt::tabFollowsTheDialog_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("stock");
    QTest::addColumn<QStringList>("chain");
    const QStringList buttons{"Command1", "Preview", "SaveAsPdf", "Command2"};
    QTest::newRow("PrintOpt, A4 four")
        << "PrintOpt" << 0
        << QStringList{"Combo1", "StartLabel", "Adjust", "BarcodeCheck"} + buttons;
    QTest::newRow("PrintOpt, thermal")
        << "PrintOpt" << 1 << QStringList{"Combo1", "Adjust", "BarcodeCheck"} + buttons;
    QTest::newRow("PrinterAdjust")
        << "PrinterAdjust" << 0
        << QStringList{"Horizontal", "Vertical", "TestPage", "AdjustOK", "AdjustCancel"};
    QTest::newRow("JobProgress") << "JobProgress" << 1 << QStringList{"CancelButton"};
}

void TestPrintOpt::tabFollowsTheDialog()
{
    QFETCH(QString, dialog);
    QFETCH(int, stock);
    QFETCH(QStringList, chain);
    QString first;
    QStringList forward;
    QStringList backward;
    inPrintingDialog(dialog, stock, [&](QDialog* d) {
        first = keyboardaccess::focusedName();
        forward = keyboardaccess::tabChain(d);
        backward = keyboardaccess::backTabChain(d);
    });
    QCOMPARE(first, chain.first());
    QCOMPARE(forward, chain);
    QStringList back = chain.mid(1);
    std::reverse(back.begin(), back.end());
    QCOMPARE(backward, QStringList{chain.first()} + back);
}

// Each input is told to a screen reader by the caption above or beside it.
void TestPrintOpt::inputsAreNamed_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    const QString hint = "Move the print right and down (minus: left and up) by:";
    QTest::newRow("printer list") << "PrintOpt"
                                  << "Combo1"
                                  << "Select PRINTER from List" << QString();
    QTest::newRow("start label") << "PrintOpt"
                                 << "StartLabel"
                                 << "Start at label" << QString();
    QTest::newRow("horizontal offset") << "PrinterAdjust"
                                       << "Horizontal"
                                       << "Horizontal" << hint;
    QTest::newRow("vertical offset") << "PrinterAdjust"
                                     << "Vertical"
                                     << "Vertical" << hint;
    QTest::newRow("progress") << "JobProgress"
                              << "ProgressBar"
                              << "Printing labels..." << QString();
}

void TestPrintOpt::inputsAreNamed()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QString told;
    QString described;
    inPrintingDialog(dialog, 0, [&](QDialog* d) {
        QWidget* w = d->findChild<QWidget*>(control);
        QVERIFY(w);
        told = keyboardaccess::announcedName(w);
        described = keyboardaccess::accessibleDescription(w);
    });
    QCOMPARE(told, name);
    QCOMPARE(described, description);
}

// Escape closes the printer choice as "Cancel" does; Enter on a focused button presses that
// button, not another.
void TestPrintOpt::printOptByKeyboard()
{
    TestDesk desk;
    desk.printers.deviceNames = {"Laser"};
    desk.start();
    desk.write("printlabels.txt", job(1));
    desk.messages.clear();
    runPrintOpt(desk, [](QDialog* d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QVERIFY(!desk.screens().isOpen("PrintOpt"));
    QVERIFY(desk.printers.printed().isEmpty());

    runPrintOpt(desk, [](QDialog* d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        auto* print = d->findChild<QPushButton*>("Command1");
        print->setFocus(Qt::TabFocusReason);
        QTest::keyClick(print, Qt::Key_Return);
    });
    QCOMPARE(desk.printers.printed().size(), 1);
    QVERIFY(desk.messages.shown().isEmpty());
}

// The offsets typed and kept with Enter; Escape leaves what was kept.
void TestPrintOpt::adjustByKeyboard()
{
    TestDesk desk;
    desk.printers.deviceNames = {"Laser"};
    desk.start();
    desk.write("printlabels.txt", job(1));
    for (const bool keep : {true, false}) {
        runPrintOpt(desk, [&](QDialog* d) {
            whenDialogShows("PrinterAdjust", [&](QDialog* adjust) {
                QVERIFY(QTest::qWaitForWindowActive(adjust));
                QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("Horizontal"));
                QWidget* box = QApplication::focusWidget();
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, keep ? "1.5" : "3.0");
                QTest::keyClick(box, keep ? Qt::Key_Return : Qt::Key_Escape);
            });
            click(d, "Adjust");
            d->reject();
        });
    }
    QCOMPARE(PrinterOffsets(desk.file("Printers.ini")).of("Laser"),
             std::optional(PrinterOffset{1.5, 0.0}));
}

// On a disk that cannot take the file, OK says so with the file's name and the dialog stays
// with the offsets typed; the old file stays whole, and OK again keeps them once there is room.
void TestPrintOpt::adjustThatCannotBeSavedKeepsTheDialog()
{
    TestDesk desk;
    desk.printers.deviceNames = {"Laser"};
    desk.start();
    desk.write("printlabels.txt", job(1));
    QVERIFY(PrinterOffsets(desk.file("Printers.ini")).store("Laser", {0.5, 0.5}));
    const QByteArray old = desk.read("Printers.ini");
    desk.messages.clear();
    bool stillOpen = false;
    QString shown;
    runPrintOpt(desk, [&](QDialog* d) {
        whenDialogShows("PrinterAdjust", [&](QDialog* adjust) {
            type(adjust, "Horizontal", "2.0");
            {
                const FileSizeLimit limit(16);
                click(adjust, "AdjustOK");
            }
            stillOpen = adjust->isVisible();
            shown = adjust->findChild<QDoubleSpinBox*>("Horizontal")->text();
            QCOMPARE(desk.read("Printers.ini"), old);
            click(adjust, "AdjustOK");
        });
        click(d, "Adjust");
        d->reject();
    });
    QVERIFY(stillOpen);
    QCOMPARE(shown, QStringLiteral("2.0 mm"));
    QCOMPARE(desk.messages.texts(),
             QStringList{"The printer adjustments could not be saved.\nCannot write " +
                         QDir::toNativeSeparators(desk.file("Printers.ini")) + ": File too large"});
    QCOMPARE(PrinterOffsets(desk.file("Printers.ini")).of("Laser"),
             std::optional(PrinterOffset{2.0, 0.5}));
}

// A damaged file (a count far beyond its entries, a name cut off) is read for what is there,
// and the user is told once, however often it is read.
void TestPrintOpt::damagedAdjustmentsFileIsToldOnce()
{
    TestDesk desk;
    desk.printers.deviceNames = {"Office", "Laser"};
    desk.write("Printers.ini", "[Printers]\n1\\Name=Laser\n1\\Horizontal=2.0\n"
                               "2\\Horizontal=1.0\nsize=2147483647\n");
    desk.start();
    desk.write("printlabels.txt", job(1));
    desk.messages.clear();
    QString adjustShown;
    for (const QString printer : {"Laser", "Office", "Laser"}) {
        runPrintOpt(desk, [&](QDialog* d) {
            choose(d, printer);
            click(d, "Command1");
        });
    }
    runPrintOpt(desk, [&](QDialog* d) {
        choose(d, "Laser");
        whenDialogShows("PrinterAdjust", [&](QDialog* adjust) {
            adjustShown = adjust->findChild<QDoubleSpinBox*>("Horizontal")->text();
            click(adjust, "AdjustCancel");
        });
        click(d, "Adjust");
        d->reject();
    });
    QTest::qWait(50);
    QCOMPARE(desk.messages.texts().size(), 1);
    QVERIFY2(desk.messages.texts().first().startsWith(
                 "The file of the printer adjustments is damaged:\n" +
                 QDir::toNativeSeparators(desk.file("Printers.ini"))),
             qPrintable(desk.messages.texts().first()));
    QCOMPARE(adjustShown, QStringLiteral("2.0 mm"));
    const auto printed = desk.printers.printed();
    QCOMPARE(printed.size(), 3);
    QCOMPARE(firstDrawn(printed[1]), (QList<double>{500, 500, 7500, 4500}));
    QVERIFY(qAbs(firstDrawn(printed[0])[0] - (500 + mm(2))) < 1e-6);
    QVERIFY(qAbs(firstDrawn(printed[2])[0] - (500 + mm(2))) < 1e-6);
}

// Escape on the progress of a long job cancels it as the button does: the document is
// abandoned.
void TestPrintOpt::progressCancelledByEscape()
{
    QTemporaryDir dir;
    const QString jobPath = writeJob(dir, 2000);
    RecordingSurface surface;
    DialogWatcher watcher("JobProgress", [](QDialog* d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    runWithProgress(
        nullptr, "Printing labels...", labelJobPages(1, jobPath), surface,
        [&](PrintSurface& s) { printLabelStock(1, s, jobPath, {}); }, 0);
    QCOMPARE(watcher.shown(), 1);
    QVERIFY(surface.printed().isEmpty());
    QCOMPARE(surface.documents().size(), 1);
    QCOMPARE(surface.documents().first().end, RecordedDocument::End::Abandoned);
    QVERIFY(!surface.DocumentOpen());
}

void TestPrintOpt::noPrinterInstalled()
{
    TestDesk desk;
    desk.printers.deviceNames.clear();
    desk.start();
    desk.write("printlabels.txt", job(1));
    desk.messages.clear();
    QString text;
    runPrintOpt(desk, [&](QDialog* d) {
        text = d->findChild<QComboBox*>("Combo1")->currentText();
        click(d, "Command1");
    });
    QCOMPARE(text, QStringLiteral("Combo1"));
    QCOMPARE(desk.messages.texts(),
             (QStringList{"Please check your printer, it may not be connected",
                          "No Printer Selected!"}));
    QCOMPARE(desk.messages.shown()[0].title, QStringLiteral("Tavrolet"));
    QCOMPARE(desk.messages.shown()[0].icon, MessageService::Icon::None);
    QCOMPARE(desk.messages.shown()[1].title, QStringLiteral("Set Printer"));
    QCOMPARE(desk.messages.shown()[1].icon, MessageService::Icon::Exclamation);
    QVERIFY(!desk.screens().isOpen("PrintOpt"));
    QVERIFY(desk.printers.printed().isEmpty());
}

// A long printer name widens the dialog as the list fills; it is centred at the size it shows
// with, on the screen of the main window (the last screen, where there are several).
void TestPrintOpt::centredOnItsScreenOnceFilled()
{
    TestDesk desk;
    const QString longName = QStringLiteral("Dispatch office laser beside the loading bay door "
                                            "(second floor, shared)");
    desk.printers.deviceNames = {"Laser", longName};
    desk.start();
    QScreen* screen = mainWindowOnLastScreen(desk);
    QVERIFY(screen);

    QRect frame;
    QScreen* shownOn = nullptr;
    runPrintOpt(desk, [&](QDialog* d) {
        auto* combo = d->findChild<QComboBox*>("Combo1");
        QVERIFY(combo->findText(longName) >= 0);
        frame = d->frameGeometry();
        shownOn = d->screen();
        d->reject();
    });
    QCOMPARE(shownOn, screen);
    const QString fault = centringFault(frame, screen);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestPrintOpt::typedNameSelectsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter"); // Enter pressed after typing
    QTest::newRow("no such printer") << "Thermal2" << false;
    // Typed text is never completed into, or matched against, an entry of another case.
    QTest::newRow("start of a name and Enter") << "Therm" << true;
    QTest::newRow("name in another case and Enter") << "thermal" << true;
}

void TestPrintOpt::typedNameSelectsNothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    TestDesk desk;
    desk.printers.deviceNames = {"Laser", "Thermal"};
    desk.start();
    desk.write("printlabels.txt", job(1));
    desk.messages.clear();
    QString hidden;
    QString shown;
    runPrintOpt(desk, [&](QDialog* d) {
        auto* combo = d->findChild<QComboBox*>("Combo1");
        QCOMPARE(combo->currentText(), QStringLiteral("Laser"));
        type(d, "Combo1", typed);
        if (enter)
            QTest::keyClick(combo, Qt::Key_Return);
        shown = combo->currentText();
        click(d, "Command1");
        hidden = d->findChild<QLabel*>("Label1")->text();
    });
    QCOMPARE(shown, typed);
    QCOMPARE(hidden, QStringLiteral("false"));
    QCOMPARE(desk.messages.texts(), QStringList{"No Printer Selected!"});
    QVERIFY(desk.printers.printed().isEmpty());
}

void TestPrintOpt::firstOfTwoNamesakesIsChosen()
{
    TestDesk desk;
    desk.printers.deviceNames = {"Laser", "Thermal", "Thermal"};
    desk.start();
    desk.write("printlabels.txt", job(1));
    runPrintOpt(desk, [](QDialog* d) {
        d->findChild<QComboBox*>("Combo1")->setCurrentIndex(2);
        click(d, "Command1");
    });
    QCOMPARE(desk.printers.made.size(), 1);
    QCOMPARE(desk.printers.made.first().printerIndex, 1);
    QCOMPARE(desk.printers.printed().size(), 1);

    // The choice stays current for later printing.
    QCOMPARE(desk.printers.DeviceName(), QStringLiteral("Thermal"));
}

void TestPrintOpt::stockOnTheListChoosesTheLayout_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("pages");
    // Four labels: one A4 sheet of four, or a page each.
    QTest::newRow("A4 four") << 0 << 2 << 1;
    QTest::newRow("4 x 5 thermal") << 1 << 2 << 4;
    QTest::newRow("A4 single") << 2 << 2 << 4;
    QTest::newRow("4 x 6 thermal") << 3 << 2 << 4;
}

void TestPrintOpt::stockOnTheListChoosesTheLayout()
{
    QFETCH(int, stock);
    QFETCH(int, orientation);
    QFETCH(int, pages);
    TestDesk desk;
    desk.start();
    desk.write("printlabels.txt", job(4));
    desk.screens().openMaximized("Flex");
    desk.screens()
        .ifOpen<Flex>()
        ->findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(stock))
        ->click();
    runPrintOpt(desk, [](QDialog* d) { click(d, "Command1"); });
    const auto printed = desk.printers.printed();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().pages.size(), pages);
    QCOMPARE(printed.first().orientation, orientation);
    // Kept for a reprint from the history, which has no dispatch list to take it from.
    QCOMPARE(lastLabelStock(desk.screens()), stock);
}

void TestPrintOpt::singleLabelOnThePaperThePrinterTakes_data()
{
    QTest::addColumn<QList<QPageSize>>("takes");
    QTest::addColumn<int>("paper");

    const QPageSize a4(QPageSize::A4), letter(QPageSize::Letter), legal(QPageSize::Legal);
    const QPageSize labels(QSizeF(4, 6), QPageSize::Inch);
    QTest::newRow("Letter and A4: Letter") << QList{a4, legal, letter} << 1;
    QTest::newRow("A4, not Letter: A4") << QList{legal, a4} << 9;
    QTest::newRow("Letter, not A4: Letter") << QList{letter} << 1;
    QTest::newRow("neither: Letter") << QList{labels} << 1;
    QTest::newRow("the printer does not say: Letter") << QList<QPageSize>{} << 1;
    // Named otherwise by the queue, the same sheet all the same.
    QTest::newRow("Letter under another name")
        << QList{a4, QPageSize(QSizeF(8.5, 11), QPageSize::Inch, QStringLiteral("US Letter"))} << 1;
}

// "A4 or Letter" goes to the paper the chosen printer takes, drawn the same on either.
void TestPrintOpt::singleLabelOnThePaperThePrinterTakes()
{
    QFETCH(QList<QPageSize>, takes);
    QFETCH(int, paper);
    TestDesk desk;
    desk.printers.deviceNames = {"Laser", "Office"};
    desk.printers.papers.insert("Office", takes);
    desk.start();
    desk.write("printlabels.txt", job(2));
    desk.screens().openMaximized("Flex");
    click(desk.screens().ifOpen<Flex>(), "Option1(2)");
    runPrintOpt(desk, [](QDialog* d) {
        auto* combo = d->findChild<QComboBox*>("Combo1");
        combo->setCurrentIndex(combo->findText("Office"));
        click(d, "Command1");
    });

    const auto printed = desk.printers.printed();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().paperSize, paper);
    QCOMPARE(printed.first().orientation, int(PrintSurface::Landscape));
    RecordingSurface plain;
    printLabelStock(2, plain, desk.file("printlabels.txt"), currentCompanyDetails(desk.screens()));
    QCOMPARE(plain.printed().first().paperSize, int(PrintSurface::PaperLetter));
    QCOMPARE(printed.first().pages, plain.printed().first().pages);
}

void TestPrintOpt::startLabelOnAPartUsedSheet_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("downs");    // Down presses on "Start at label"
    QTest::addColumn<bool>("offered"); // the choice can be made at all
    QTest::addColumn<QList<int>>("perPage");
    // Five labels.
    QTest::newRow("A4 four from label 3") << 0 << 2 << true << QList<int>{2, 3};
    QTest::newRow("A4 four from label 1") << 0 << 0 << true << QList<int>{4, 1};
    QTest::newRow("thermal: not offered") << 1 << 2 << false << QList<int>{1, 1, 1, 1, 1};
}

// Picked with the keyboard, as a user does; the sheet's empty positions come first.
void TestPrintOpt::startLabelOnAPartUsedSheet()
{
    QFETCH(int, stock);
    QFETCH(int, downs);
    QFETCH(bool, offered);
    QFETCH(QList<int>, perPage);
    TestDesk desk;
    desk.start();
    desk.write("printlabels.txt", job(5));
    desk.screens().openMaximized("Flex");
    desk.screens()
        .ifOpen<Flex>()
        ->findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(stock))
        ->click();
    bool enabled = false;
    runPrintOpt(desk, [&](QDialog* d) {
        auto* start = d->findChild<QComboBox*>("StartLabel");
        QVERIFY(!start->isEditable());
        enabled = start->isEnabled();
        QCOMPARE(start->currentIndex(), 0);
        start->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(start, Qt::Key_Down);
        click(d, "Command1");
    });
    QCOMPARE(enabled, offered);
    const auto printed = desk.printers.printed();
    QCOMPARE(printed.size(), 1);
    QList<int> counts;
    for (const RecordedPage& page : printed.first().pages) {
        int labels = 0;
        for (const RecordedCall& c : page)
            labels += c.op == QLatin1String("Print") && c.text == QLatin1String("Acme Ltd");
        counts << labels;
    }
    QCOMPARE(counts, perPage);
    if (stock == 0 && downs == 2) {
        // The third position's frame is the first thing on the sheet.
        const RecordedCall first = printed.first().pages.first().first();
        QCOMPARE(first.coords, (QList<double>{500, 6500, 7500, 10500}));
    }
}

// Set in the dialog for one printer: its labels move by exactly that much, another printer's
// do not, and the dialog shows the kept values when opened again.
void TestPrintOpt::adjustMovesThatPrinterOnly()
{
    TestDesk desk;
    desk.printers.deviceNames = {"Office", "Laser"};
    desk.start();
    desk.write("printlabels.txt", job(1));
    QString shown;
    runPrintOpt(desk, [&](QDialog* d) {
        choose(d, "Laser");
        whenDialogShows("PrinterAdjust", [&](QDialog* adjust) {
            QCOMPARE(adjust->findChild<QLabel*>("PrinterName")->text(), QStringLiteral("Laser"));
            type(adjust, "Horizontal", "2.0");
            type(adjust, "Vertical", "-1.5");
            click(adjust, "AdjustOK");
        });
        click(d, "Adjust");
        click(d, "Command1");
    });
    runPrintOpt(desk, [&](QDialog* d) {
        choose(d, "Office");
        click(d, "Command1");
    });
    runPrintOpt(desk, [&](QDialog* d) {
        choose(d, "Laser");
        whenDialogShows("PrinterAdjust", [&](QDialog* adjust) {
            shown = adjust->findChild<QDoubleSpinBox*>("Horizontal")->text() + " / " +
                    adjust->findChild<QDoubleSpinBox*>("Vertical")->text();
            click(adjust, "AdjustCancel");
        });
        click(d, "Adjust");
        d->reject();
    });

    QCOMPARE(PrinterOffsets(desk.file("Printers.ini")).of("Laser"),
             std::optional(PrinterOffset{2.0, -1.5}));
    QVERIFY(!PrinterOffsets(desk.file("Printers.ini")).of("Office"));
    QCOMPARE(shown, QStringLiteral("2.0 mm / -1.5 mm"));
    const auto printed = desk.printers.printed();
    QCOMPARE(printed.size(), 2);
    const QList<double> laser = firstDrawn(printed[0]);
    QCOMPARE(firstDrawn(printed[1]), (QList<double>{500, 500, 7500, 4500}));
    const QList<double> moved{500 + mm(2), 500 - mm(1.5), 7500 + mm(2), 4500 - mm(1.5)};
    for (int i = 0; i < 4; ++i)
        QVERIFY(qAbs(laser[i] - moved[i]) < 1e-6);
}

// The test page tries the offsets as typed, on the printer chosen; Cancel keeps nothing.
void TestPrintOpt::testPageWithTheOffsetsShown()
{
    TestDesk desk;
    desk.printers.deviceNames = {"Laser", "Office"};
    desk.start();
    runPrintOpt(desk, [&](QDialog* d) {
        choose(d, "Office");
        whenDialogShows("PrinterAdjust", [&](QDialog* adjust) {
            type(adjust, "Horizontal", "1.0");
            type(adjust, "Vertical", "-0.5");
            click(adjust, "TestPage");
            click(adjust, "AdjustCancel");
        });
        click(d, "Adjust");
        d->reject();
    });
    QVERIFY(!PrinterOffsets(desk.file("Printers.ini")).of("Office"));
    QCOMPARE(desk.printers.made.size(), 1);
    QCOMPARE(desk.printers.made.first().printerIndex, 1);
    const auto printed = desk.printers.printed();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().pages.size(), 1);
    QCOMPARE(printed.first().paperSize, int(PrintSurface::PaperA4));
    // The top-left corner mark, 10 mm in from the edges, moved.
    const QList<double> corner = firstDrawn(printed.first());
    const QList<double> moved{mm(11), mm(9.5), mm(21), mm(9.5)};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(qAbs(corner[i] - moved[i]) < 1e-6, qPrintable(QString::number(corner[i])));
}

// One calibration page, through the real queue, comes out as one A4 page with its marks.
void TestPrintOpt::calibrationPageThroughTheQueue()
{
    REQUIRE_CUPS_QUEUE();
    QtPrinterFacility realPrinters;
    TestDesk desk;
    desk.realPrinters = &realPrinters;
    desk.start();
    const QStringList before = cupspdf::files();
    runPrintOpt(desk, [&](QDialog* d) {
        choose(d, cupspdf::Queue);
        whenDialogShows("PrinterAdjust", [&](QDialog* adjust) {
            type(adjust, "Horizontal", "2.0");
            click(adjust, "TestPage");
            click(adjust, "AdjustCancel");
        });
        click(d, "Adjust");
        d->reject();
    });
    const QStringList out = cupspdf::waitForNew(before, 1);
    QCOMPARE(out.size(), 1);
    const auto cleanUp = qScopeGuard([&out] { QFile::remove(out.first()); });
    QCOMPARE(pdftools::pages(out.first()), 1);
    QCOMPARE(pdftools::pageSize(out.first()), QStringLiteral("595 x 842"));
    const QImage page = pdftools::renderPage(out.first(), 1);
    int dark = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            dark += pdftools::near(page.pixel(x, y), 0, 80);
    }
    QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
}

void TestPrintOpt::cancelPrintsNothing()
{
    TestDesk desk;
    desk.start();
    desk.write("printlabels.txt", job(2));
    runPrintOpt(desk, [](QDialog* d) { click(d, "Command2"); });
    QVERIFY(!desk.screens().isOpen("PrintOpt"));
    QVERIFY(desk.printers.made.isEmpty());
}

void TestPrintOpt::previewShowsTheLayout()
{
    TestDesk desk;
    desk.start();
    desk.write("printlabels.txt", job(5));
    int pages = 0;
    runPrintOpt(desk, [&](QDialog* d) {
        whenDialogShows([&](QDialog* preview) {
            auto* p = qobject_cast<QPrintPreviewDialog*>(preview);
            QVERIFY(p);
            if (auto* widget = p->findChild<QPrintPreviewWidget*>())
                pages = widget->pageCount();
            preview->reject();
            d->reject();
        });
        click(d, "Preview");
    });
    // Five labels on A4 four to a sheet: two sheets.
    QCOMPARE(pages, 2);
    QVERIFY(desk.printers.printed().isEmpty());
}

void TestPrintOpt::wholeRoadThroughTheQueue_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<QString>("paper"); // points, as the queue turns it portrait
    // Two packages: one A4 sheet of four, or a page each. The queue takes Letter, so the single
    // label keeps it; the thermal labels go on the paper it holds, A4.
    QTest::newRow("A4 four") << 0 << 1 << true << "595 x 842";
    QTest::newRow("4 x 5 thermal") << 1 << 2 << true << "595 x 842";
    QTest::newRow("A4 single") << 2 << 2 << false << "612 x 792";
    QTest::newRow("4 x 6 thermal") << 3 << 2 << true << "595 x 842";
}

// Typed in, added, printed on the real cups-pdf queue: the PDF that comes out holds the
// labels, and the history the consignment.
void TestPrintOpt::wholeRoadThroughTheQueue()
{
    QFETCH(int, stock);
    QFETCH(int, pages);
    QFETCH(bool, coloured);
    QFETCH(QString, paper);
    REQUIRE_CUPS_QUEUE();

    QtPrinterFacility realPrinters;
    TestDesk desk;
    desk.realPrinters = &realPrinters;
    desk.write("Address.txt", "\"Acme Parcels\",\"1 Mill Lane\",\"Leeds\",\"\",\"LS1 4AB\"\r\n");
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    const QList<QPair<const char*, QString>> typed = {
        {"del1", "Zebra Crossings"}, {"Del2", "5 Station Road"}, {"Del4", "York"},
        {"PostCode", "YO1 7AA"},     {"NoItems", "2"},           {"grossWeight", "12"},
        {"ConNumber", "C4711"},      {"Invoice", "INV-88"}};
    for (const auto& [name, text] : typed)
        type(quick, name, text);
    quick->findChild<QComboBox*>("PackageType")->setEditText("Box");
    quick->findChild<QComboBox*>("COD")->setEditText("5.00");
    quick->findChild<QComboBox*>("Combo2")->setCurrentIndex(0); // Red
    click(quick, "FlexButton");

    auto* flex = desk.screens().ifOpen<Flex>();
    flex->findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(stock))->click();
    const QStringList before = cupspdf::files();
    whenDialogShows([](QDialog* d) {
        choose(d, cupspdf::Queue);
        click(d, "Command1");
    });
    click(flex, "PrintLabels");

    const QList<DispatchRecord> history = recordsIn(desk.file("history.txt"));
    QVERIFY(!history.isEmpty());
    QCOMPARE(history.first().DeliverTo, QStringLiteral("Zebra Crossings"));

    const QStringList out = cupspdf::waitForNew(before, 1);
    QCOMPARE(out.size(), 1);
    const auto cleanUp = qScopeGuard([&out] { QFile::remove(out.first()); });
    QCOMPARE(pdftools::pages(out.first()), pages);
    QCOMPARE(pdftools::pageSize(out.first()), paper);
    // The queue's own PDF keeps no readable text; the same job through the PDF back end does.
    const QString pdf = desk.file("labels.pdf");
    {
        PdfSurface surface(pdf);
        printLabelStock(stock, surface, desk.file("printlabels.txt"),
                        currentCompanyDetails(desk.screens()));
    }
    QCOMPARE(pdftools::pages(pdf), pages);
    const QString text = pdftools::text(pdf);
    QVERIFY2(text.contains("Zebra Crossings"), qPrintable(text));
    QVERIFY(text.contains("Acme Parcels"));
    const QImage page = pdftools::renderPage(out.first(), 1);
    int red = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            red += pdftools::near(page.pixel(x, y), 255, 40);
    }
    QCOMPARE(red > 500, coloured);
}

void TestPrintOpt::saveAsPdfAtTheStockSize_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<QString>("size"); // points, as the labels are printed: landscape
    QTest::addColumn<int>("pages");
    QTest::newRow("A4 four") << 0 << "842 x 595" << 2;
    QTest::newRow("4 x 5 thermal") << 1 << "360 x 288" << 5;
    // A file takes any paper, so the single label goes on Letter as on such a printer.
    QTest::newRow("A4 single") << 2 << "792 x 612" << 5;
    QTest::newRow("4 x 6 thermal") << 3 << "432 x 288" << 5;
}

// The job goes into the named file at the stock's size, nothing to the printer; the next
// file dialog suggests a name with the day's date in the folder of that file.
void TestPrintOpt::saveAsPdfAtTheStockSize()
{
    QFETCH(int, stock);
    QFETCH(QString, size);
    QFETCH(int, pages);
    TestDesk desk;
    desk.start();
    desk.write("printlabels.txt", job(5));
    chooseStock(desk, stock);
    QTemporaryDir out;
    QString suggested;
    saveAsPdf(desk, out.filePath("labels.pdf"), &suggested);
    QVERIFY(!desk.screens().isOpen("PrintOpt"));
    const QString pdf = out.filePath("labels.pdf");
    QCOMPARE(pdftools::pages(pdf), pages);
    QCOMPARE(pdftools::pageSize(pdf), size);
    QVERIFY(pdftools::text(pdf).contains("Acme Ltd"));
    QVERIFY(desk.printers.printed().isEmpty());

    saveAsPdf(desk, QString(), &suggested);
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(out.path()).absoluteFilePath());
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("Labels 2026-12-14.pdf"));
    QVERIFY(desk.printers.printed().isEmpty());
}

// A file that cannot be written whole leaves the old one as it was, and the user is told.
void TestPrintOpt::saveAsPdfFailingLeavesNoFile()
{
    TestDesk desk;
    desk.start();
    desk.write("printlabels.txt", job(3));
    QTemporaryDir out;
    const QString pdf = out.filePath("labels.pdf");
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    desk.messages.clear();
    {
        const FileSizeLimit limit(300);
        saveAsPdf(desk, pdf);
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"labels.pdf"});
    QCOMPARE(readFile(pdf), QByteArray("old"));
    QCOMPARE(desk.messages.texts().size(), 1);
    QVERIFY(desk.messages.texts().first().startsWith("The PDF file could not be written"));
    QVERIFY(desk.printers.printed().isEmpty());
}

void TestPrintOpt::saveAsPdfAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept") << false;
    QTest::newRow("replaced") << true;
}

// The file dialog adds ".pdf" to the name typed before it checks for a file of that name, so
// its question covers the file written; it suggests "Labels" and the day's date in the
// folder of the last PDF.
void TestPrintOpt::saveAsPdfAsksBeforeReplacing()
{
    QFETCH(bool, replace);
    QTemporaryDir out;
    const QString pdf = out.filePath("labels.pdf");
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TestDesk desk;
    desk.systemFileDialogs = true;
    desk.write("pdf.ini", QStringLiteral("[Pdf]\nLastFolder=%1\n").arg(out.path()).toUtf8());
    desk.start();
    desk.write("printlabels.txt", job(3));
    desk.screens().openMaximized("Flex");
    QString suggested;
    QString folder;
    QString question;
    runPrintOpt(desk, [&](QDialog* d) {
        QPointer<QDialog> printOpt(d);
        whenDialogShows([&](QDialog* shown) {
            auto* files = qobject_cast<QFileDialog*>(shown);
            QVERIFY(files);
            const auto closeIt = qScopeGuard([files] {
                if (files->isVisible())
                    files->reject();
            });
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            suggested = name->text();
            folder = files->directory().absolutePath();
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("labels"));
            if (name->completer() && name->completer()->popup()->isVisible())
                QTest::keyClick(name->completer()->popup(), Qt::Key_Escape);
            answerNextMessageBox(replace ? QMessageBox::Yes : QMessageBox::No, &question);
            QTest::mouseClick(
                files->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save),
                Qt::LeftButton);
        });
        click(d, "SaveAsPdf");
        if (printOpt && printOpt->isVisible())
            printOpt->reject();
    });
    QCOMPARE(suggested, QStringLiteral("Labels 2026-12-14.pdf"));
    QCOMPARE(folder, QFileInfo(out.path()).absoluteFilePath());
    QVERIFY2(question.startsWith(QStringLiteral("labels.pdf already exists")),
             qPrintable(question));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"labels.pdf"});
    if (replace) {
        QCOMPARE(pdftools::pages(pdf), 1);
    } else {
        QCOMPARE(readFile(pdf), QByteArray("old"));
    }
}

// Without CUPS's lp on the PATH no document can reach a printer: "Print" says so and leaves
// the dialog open, where the labels can still be saved as a PDF.
void TestPrintOpt::printingWithoutThePrintClient()
{
    REQUIRE_CUPS_QUEUE();
    const QString needed = QStringLiteral("Printing needs the CUPS client (the lp command).");
    QTemporaryDir noTools;
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });
    qputenv("PATH", noTools.path().toLocal8Bit());

    QtPrinterFacility realPrinters;
    TestDesk desk;
    desk.realPrinters = &realPrinters;
    desk.start();
    desk.write("printlabels.txt", job(1));
    desk.screens().openMaximized("Flex");
    desk.messages.clear();
    bool stayed = false;
    runPrintOpt(desk, [&](QDialog* d) {
        choose(d, cupspdf::Queue);
        click(d, "Command1");
        stayed = d->isVisible();
        d->reject();
    });
    QCOMPARE(desk.messages.texts(), QStringList{needed});
    QVERIFY(stayed);
    QCOMPARE(realPrinters.cannotPrint(), needed);
    qputenv("PATH", path);
    QCOMPARE(realPrinters.cannotPrint(), QString());
}

// A cancel from the progress throws the document away: none of the pages done is printed,
// and nothing is drawn after it.
void TestPrintOpt::cancelledLongJobAbandonsTheDocument()
{
    QTemporaryDir dir;
    const QString jobPath = writeJob(dir, 10000);
    QCOMPARE(labelJobPages(0, jobPath), 2500);
    QCOMPARE(labelJobPages(1, jobPath), 10000);

    RecordingSurface recording;
    QList<int> told;
    ProgressSurface progress(recording, [&](int done) {
        told.append(done);
        return done < 3;
    });
    printLabelStock(0, progress, jobPath, {});
    QCOMPARE(told, (QList<int>{1, 2, 3}));
    QVERIFY(recording.printed().isEmpty());
    QCOMPARE(recording.documents().size(), 1);
    QCOMPARE(recording.documents().first().end, RecordedDocument::End::Abandoned);
    QVERIFY(!recording.DocumentOpen());
    QVERIFY(progress.cancelled());
    // A job that catches the cancel and goes on drawing starts no new document.
    QVERIFY_THROWS_EXCEPTION(JobCancelled, progress.Print("more"));
    progress.EndDoc();
    QCOMPARE(recording.documents().size(), 1);
    QVERIFY(recording.printed().isEmpty());
}

// The progress dialog of a long job, cancelled as the user would: no PDF is written, and a
// file of that name stays as it was.
void TestPrintOpt::cancelFromTheProgressDialog()
{
    QTemporaryDir dir;
    const QString jobPath = writeJob(dir, 10000);
    const QString pdf = dir.filePath("labels.pdf");
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    QString shownLabel;
    DialogWatcher watcher("JobProgress", [&](QDialog* d) {
        shownLabel = d->findChild<QProgressBar*>("ProgressBar")->text();
        click(d, "CancelButton");
    });
    {
        PdfSurface surface(pdf, labelStockDevice(1));
        // Shown from the first page on, rather than after a second.
        runWithProgress(
            nullptr, "Saving labels...", labelJobPages(1, jobPath), surface,
            [&](PrintSurface& s) { printLabelStock(1, s, jobPath, {}); }, 0);
    }
    QCOMPARE(watcher.shown(), 1);
    QVERIFY(shownLabel.startsWith("Page "));
    QVERIFY(shownLabel.endsWith(" of 10000"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    QCOMPARE(readFile(pdf), QByteArray("old"));
}

namespace
{

// Prints the job on the fake printer from the printer choice, paced so that the progress
// shows as it does for a long job; the watcher's action runs when it shows.
void printPaced(TestDesk& desk, int stock, const std::function<void(QDialog*)>& onProgress)
{
    desk.printers.onNewPage = [](int) { QThread::msleep(20); };
    chooseStock(desk, stock);
    DialogWatcher watcher("JobProgress", onProgress);
    runPrintOpt(desk, [](QDialog* d) { click(d, "Command1"); });
    desk.printers.onNewPage = nullptr;
    QCOMPARE(watcher.shown(), 1);
}

} // namespace

// Cancel on a job to a printer: nothing of it reaches the queue, and the user is told.
void TestPrintOpt::cancelOnThePrinterSendsNothing()
{
    TestDesk desk;
    desk.start();
    desk.write("printlabels.txt", job(200));
    desk.messages.clear();
    printPaced(desk, 1, [](QDialog* d) { click(d, "CancelButton"); });
    QVERIFY(desk.printers.printed().isEmpty());
    QCOMPARE(desk.printers.made.size(), 1);
    const RecordingSurface& surface = *desk.printers.made.first().surface;
    QVERIFY(!surface.DocumentOpen());
    QCOMPARE(surface.documents().size(), 1);
    QVERIFY(surface.documents().first().pages.size() >= 2);
    QCOMPARE(desk.messages.texts(),
             QStringList{"Printing was cancelled; nothing was sent to the printer."});
}

// The same through the real queue: Cancel part-way, once ten pages are done, sends no job to
// it. Other tests may print to the queue meanwhile, but none prints ten pages.
void TestPrintOpt::cancelThroughTheQueueSendsNothing()
{
    REQUIRE_CUPS_QUEUE();
    QtPrinterFacility realPrinters;
    TestDesk desk;
    desk.realPrinters = &realPrinters;
    desk.start();
    // Long enough for the progress to show (after a second) at full speed: labels print at
    // thousands a second.
    desk.write("printlabels.txt", job(30000));
    chooseStock(desk, 1);
    const QStringList before = cupspdf::files();
    desk.messages.clear();
    int pagesAtCancel = 0;
    DialogWatcher watcher("JobProgress", [&](QDialog* d) {
        auto* bar = d->findChild<QProgressBar*>("ProgressBar");
        auto* poll = new QTimer(d);
        QObject::connect(poll, &QTimer::timeout, d, [&, d, bar, poll] {
            if (bar->value() < 10)
                return;
            poll->stop();
            pagesAtCancel = bar->value();
            click(d, "CancelButton");
        });
        poll->start(1);
    });
    runPrintOpt(desk, [](QDialog* d) {
        choose(d, cupspdf::Queue);
        click(d, "Command1");
    });
    QVERIFY2(watcher.shown() == 1, qPrintable(desk.messages.texts().join(u'\n')));
    QVERIFY(pagesAtCancel >= 10);
    QCOMPARE(desk.messages.texts(),
             QStringList{"Printing was cancelled; nothing was sent to the printer."});
    QTest::qWait(5000);
    const QStringList now = cupspdf::files();
    for (const QString& file : now) {
        if (!before.contains(file))
            QVERIFY2(pdftools::pages(file) < 10, qPrintable(file));
    }
}

void TestPrintOpt::badColourSaysWhereTheJobStopped_data()
{
    QTest::addColumn<bool>("toPdf");
    QTest::addColumn<int>("bad"); // the label whose colour is not a number
    QTest::addColumn<int>("drawn");
    QTest::newRow("printer, label 3") << false << 3 << 2;
    QTest::newRow("PDF, label 1") << true << 1 << 0;
    QTest::newRow("PDF, label 6") << true << 6 << 5;
}

// A job file whose colour is not a number: the labels before it are printed, and the user is
// told where and why the job stopped.
void TestPrintOpt::badColourSaysWhereTheJobStopped()
{
    QFETCH(bool, toPdf);
    QFETCH(int, bad);
    QFETCH(int, drawn);
    TestDesk desk;
    desk.start();
    QByteArray file;
    for (int i = 1; i <= 8; ++i) {
        file += recordline::encode({"1", QStringLiteral("Name %1").arg(i), "1 Road", "", "Leeds",
                                    "", "LS1", "", "1", "", "Box", "C1", "Next Day", "14/12/2026",
                                    i == bad ? "red" : "255", "", ""});
    }
    desk.write("printlabels.txt", file);
    chooseStock(desk, 0);
    desk.messages.clear();
    QTemporaryDir out;
    const QString pdf = out.filePath("labels.pdf");
    if (toPdf)
        saveAsPdf(desk, pdf);
    else
        runPrintOpt(desk, [](QDialog* d) { click(d, "Command1"); });
    QCOMPARE(desk.messages.texts().size(), 1);
    const QString told = desk.messages.texts().first();
    QVERIFY2(told.startsWith(QStringLiteral("Printing stopped at label %1 of 8: ").arg(bad)),
             qPrintable(told));
    QVERIFY2(told.contains("red"), qPrintable(told));
    if (toPdf) {
        QCOMPARE(QFile::exists(pdf), drawn > 0);
        if (drawn > 0)
            QCOMPARE(pdftools::pages(pdf), (drawn + 3) / 4);
        return;
    }
    const QList<RecordedDocument> printed = desk.printers.printed();
    QCOMPARE(printed.size(), 1);
    int labels = 0;
    for (const RecordedPage& page : printed.first().pages) {
        for (const RecordedCall& call : page)
            labels += call.op == "Print" && call.text.startsWith("Name ");
    }
    QCOMPARE(labels, drawn);
}

void TestPrintOpt::historyHoldsWhatWentOut_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("toPdf");
    QTest::newRow("Print Labels., Print") << false << false;
    QTest::newRow("Print Labels., Save as PDF") << false << true;
    QTest::newRow("Print this label., Print") << true << false;
    QTest::newRow("Print this label., Save as PDF") << true << true;
}

// The printer choice cancelled or closed records nothing, however often; the labels printed
// or saved then record each consignment once.
void TestPrintOpt::historyHoldsWhatWentOut()
{
    QFETCH(bool, single);
    QFETCH(bool, toPdf);
    TestDesk desk;
    desk.start();
    desk.nameTheCompany();
    addConsignment(desk, "C1", "3");
    addConsignment(desk, "C2", "1");
    auto* flex = desk.screens().ifOpen<Flex>();
    const auto print = [&] {
        if (single) {
            clickCell(flex->grid(), 1, 3);
            click(flex, "Command1");
        } else {
            click(flex, "PrintLabels");
        }
    };
    desk.messages.clear();
    whenDialogShows([](QDialog* d) { click(d, "Command2"); });
    print();
    whenDialogShows([](QDialog* d) { d->close(); });
    print();
    QVERIFY(QFile::exists(desk.file("printlabels.txt")));
    QVERIFY(!QFile::exists(desk.file("history.txt")));
    QVERIFY(desk.printers.printed().isEmpty());

    QTemporaryDir out;
    if (toPdf) {
        desk.files.chooseNext(out.filePath("labels.pdf"));
        whenDialogShows([](QDialog* d) { click(d, "SaveAsPdf"); });
    } else {
        whenDialogShows([](QDialog* d) { click(d, "Command1"); });
    }
    print();
    QCOMPARE(QFile::exists(out.filePath("labels.pdf")), toPdf);
    QCOMPARE(desk.printers.printed().size(), toPdf ? 0 : 1);
    QCOMPARE(consignmentsIn(desk.file("history.txt")),
             single ? QStringList{"C1"} : QStringList({"C1", "C2"}));
    QVERIFY2(desk.messages.texts().isEmpty(), qPrintable(desk.messages.texts().join('\n')));
}

void TestPrintOpt::stoppedJobRecordsWhatPrintedWhole_data()
{
    QTest::addColumn<int>("stoppedAt");
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<QString>("said");
    // C1 takes labels 1 and 2, C2 3 and 4, C3 label 5; one label to a page, whose end fails.
    QTest::newRow("at the first label")
        << 1 << QStringList{} << "No consignment of this job went to the history.";
    QTest::newRow("inside the second consignment")
        << 4 << QStringList{"C1"} << "Only the consignments printed whole went to the history: C1.";
    QTest::newRow("at the last label")
        << 5 << QStringList{"C1", "C2"}
        << "Only the consignments printed whole went to the history: C1, C2.";
}

// The printer fails part-way: the history takes the consignments whose labels all went out,
// and the user is told where the job stopped and which consignments were recorded.
void TestPrintOpt::stoppedJobRecordsWhatPrintedWhole()
{
    QFETCH(int, stoppedAt);
    QFETCH(QStringList, recorded);
    QFETCH(QString, said);
    TestDesk desk;
    desk.start();
    desk.nameTheCompany();
    addConsignment(desk, "C1", "2");
    addConsignment(desk, "C2", "2");
    addConsignment(desk, "C3", "1");
    chooseStock(desk, 1);
    desk.printers.onNewPage = [stoppedAt](int pages) {
        if (pages == stoppedAt)
            throw JobFailure(QStringLiteral("The printer went away"));
    };
    desk.messages.clear();
    whenDialogShows([](QDialog* d) { click(d, "Command1"); });
    click(desk.screens().ifOpen<Flex>(), "PrintLabels");
    desk.printers.onNewPage = nullptr;
    QCOMPARE(
        desk.messages.texts(),
        (QStringList{QStringLiteral("Printing stopped at label %1 of 5: The printer went away.")
                         .arg(stoppedAt),
                     said}));
    QCOMPARE(consignmentsIn(desk.file("history.txt")), recorded);
}

// Numbers typed that print with no barcode, a number of spaces only among them: said once the
// job is out, each number once.
void TestPrintOpt::labelsWithoutBarcodeAreSaid()
{
    TestDesk desk;
    desk.start();
    desk.nameTheCompany();
    addConsignment(desk, "C1", "1");
    addConsignment(desk, QStringLiteral("CN€1"), "2");
    addConsignment(desk, "   ", "1");
    desk.messages.clear();
    whenDialogShows([](QDialog* d) {
        auto* check = child<QCheckBox>(d, "BarcodeCheck");
        check->setFocus(Qt::TabFocusReason);
        QTest::keyClick(check, Qt::Key_Space);
        click(d, "Command1");
    });
    click(desk.screens().ifOpen<Flex>(), "PrintLabels");
    QCOMPARE(desk.messages.texts(),
             QStringList{QStringLiteral("3 labels were printed without a barcode: CN€1 (a barcode "
                                        "cannot hold \"€\"), \"   \" (no consignment number).")});
    QCOMPARE(consignmentsIn(desk.file("history.txt")), (QStringList{"C1", "CN€1", "   "}));
}

QTEST_MAIN(TestPrintOpt)
#include "test_print_opt.moc"
