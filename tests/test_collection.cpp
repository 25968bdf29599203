/*
 * Drives the collection check screen on a started test desk. Each test writes a history of
 * consignments, opens the screen and types scans into its scan box the way a scanner sends them.
 * It then reads back the list rows, the total label and the message label. The helpers find the
 * screen's children by object name and read only the first three list columns. Scans are kept in
 * CollectionScans.txt in the desk folder, which the restart, next-day and unwritable-file cases
 * read, check or block. One case prints a label to PDF and reads its barcode back with an external
 * reader, and another needs a shared PostgreSQL database.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "core/common/font_substitutes.h"
#include "core/dispatch/label_job.h"
#include "core/history/file_history.h"
#include "core/history/shared_history.h"
#include "core/printing/label_stock.h"
#include "core/printing/pdf_surface.h"
#include "core/settings/company_details.h"
#include "dialog_hook.h"
#include "file_tools.h"
#include "pdf_tools.h"
#include "postgres_cluster.h"
#include "screen_tools.h"
#include "screens/common/msflexgrid.h"
#include "screens/courier/collection_check.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/quick.h"
#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

using namespace screentools;

namespace
{

// Builds a one-line history record with only the fields these tests read or match on; No and Kgs
// are fixed at "1" because no check here reads them.
DispatchRecord consignment(const QString& consigNo, const QString& name, const QString& items,
                           const QString& date)
{
    DispatchRecord r;
    r.No = "1";
    r.DeliverTo = name;
    r.Items = items;
    r.Kgs = "1";
    r.ConsigNo = consigNo;
    r.Date = date;
    return r;
}

// Today's history at a desk: three consignments of six parcels, one of them printed twice,
// and one from the day before.
void writeHistory(TestDesk& desk)
{
    // Dates come from the desk's seams locale in short format, so the written dates follow the
    // locale the program under test was started with.
    const QLocale& locale = desk.screens().seams().locale;
    const QString today = locale.toString(QDate(2026, 12, 14), QLocale::ShortFormat);
    const QString yesterday = locale.toString(QDate(2026, 12, 13), QLocale::ShortFormat);
    // Expected list from this history: CN0999 is left out as another day's, and the repeated
    // CN1001 is shown once. That gives 3 + 1 + 2 = 6 parcels.
    desk.write("history.txt",
               recordLines(QList<DispatchRecord>{consignment("CN0999", "Old Co", "1", yesterday),
                                                 consignment("CN1001", "Acme Ltd", "3", today),
                                                 consignment("CN1002", "Beta Co", "1", today),
                                                 consignment("CN1001", "Acme Ltd", "3", today),
                                                 consignment("CN1003", "Gamma", "2", today)}));
}

// Opens the screen through the screen manager and returns it, or null if it is not open; opening
// again after closeIfOpen gives a fresh screen that loads its state again.
CollectionCheck* openCheck(TestDesk& desk)
{
    desk.screens().openMaximized("CollectionCheck");
    return desk.screens().ifOpen<CollectionCheck>();
}

QLineEdit* scanBox(CollectionCheck* check)
{
    return child<QLineEdit>(check, "ScanBox");
}

// As a scanner sends it: the characters at once, then Enter (or Tab).
void scan(CollectionCheck* check, const QString& text, Qt::Key end = Qt::Key_Return)
{
    // Enter and Tab both end a scan; after a Tab the scan box must keep focus so the next scan
    // lands in it.
    QTest::keyClicks(scanBox(check), text);
    QTest::keyClick(scanBox(check), end);
}

// "CN1001 Acme Ltd 1 of 3", row by row.
QStringList rows(CollectionCheck* check)
{
    // Only columns 0 to 2 are read and joined by spaces, so a row reads as consignment, name and
    // its "n of m" count.
    auto* view = child<QTableView>(check, "CollectionList");
    QStringList shown;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells << view->model()->index(r, c).data().toString();
        shown << cells.join(u' ');
    }
    return shown;
}

bool green(CollectionCheck* check, int row)
{
    auto* view = child<QTableView>(check, "CollectionList");
    // A row counts as complete only when column 0 has a background brush of exactly this colour;
    // no brush or any other colour reads as not green.
    const QVariant back = view->model()->index(row, 0).data(Qt::BackgroundRole);
    return back.canConvert<QBrush>() && back.value<QBrush>().color() == QColor(0x90, 0xEE, 0x90);
}

QString total(CollectionCheck* check)
{
    return child<QLabel>(check, "TotalLabel")->text();
}

QString said(CollectionCheck* check)
{
    return child<QLabel>(check, "ScanMessage")->text();
}

bool saidInRed(CollectionCheck* check)
{
    auto* l = child<QLabel>(check, "ScanMessage");
    // Red needs both a filled background and a red Window role; a red palette with
    // autoFillBackground off does not count.
    return l->autoFillBackground() && l->palette().color(QPalette::Window) == QColor(Qt::red);
}

void clickRow(CollectionCheck* check, int row)
{
    auto* view = child<QTableView>(check, "CollectionList");
    // Clicks the centre of the row's column 1 cell, which selects the row so Undo has a
    // consignment to act on.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 1)).center());
}

} // namespace

class TestCollection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerFontSubstitutes(); }
    void scansCountUndoAndSurviveARestart();
    void sheetAsksAboutParcelsNotScanned();
    void printedBarcodeTicksItsConsignment();
    void scansThatCannotBeKeptAreSaid();
    void sharedDatabaseListsThisDesksOwn();
};

// Scans typed as a scanner types them count one parcel each; a parcel too many or a number
// not on the list is said in red and counts nothing; a scan can be taken back; the count is
// read back after a restart, and not on another day.
void TestCollection::scansCountUndoAndSurviveARestart()
{
    TestDesk desk;
    desk.nameTheCompany();
    desk.start();
    // The history is written after start-up but before the screen opens, since opening the screen
    // is what reads it.
    writeHistory(desk);
    QVERIFY(QTest::qWaitForWindowActive(desk.app->mainWindow()));
    CollectionCheck* check = openCheck(desk);
    QCOMPARE(check->windowTitle(), QStringLiteral("Collection Check."));
    QCOMPARE(rows(check), (QStringList{"CN1001 Acme Ltd 0 of 3", "CN1002 Beta Co 0 of 1",
                                       "CN1003 Gamma 0 of 2"}));
    QCOMPARE(total(check), QStringLiteral("0 of 6 parcels scanned"));
    // QTRY_ because focus reaches the scan box only once the maximized screen is shown and active.
    QTRY_COMPARE(QApplication::focusWidget(), scanBox(check));

    // Traced: CN1001 goes to 1 of 3, and CN1002 to 1 of 1, which completes its row and turns it
    // green. The total is 2 of 6.
    scan(check, "CN1001");
    scan(check, "CN1002", Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), scanBox(check));
    QCOMPARE(rows(check), (QStringList{"CN1001 Acme Ltd 1 of 3", "CN1002 Beta Co 1 of 1",
                                       "CN1003 Gamma 0 of 2"}));
    QVERIFY(!green(check, 0));
    QVERIFY(green(check, 1));
    QCOMPARE(total(check), QStringLiteral("2 of 6 parcels scanned"));
    QVERIFY(!saidInRed(check));

    // Two rejected scans: CN1002 is already at 1 of 1, and CN0999 is only in the previous day's
    // history. Both leave the total at 2 and the scan box empty.
    scan(check, "CN1002");
    QCOMPARE(said(check),
             QStringLiteral("CN1002 has 1 parcel, already scanned. Nothing was counted."));
    QVERIFY(saidInRed(check));
    scan(check, "CN0999");
    QCOMPARE(said(check), QStringLiteral("CN0999 is not on today's list. Nothing was counted."));
    QVERIFY(saidInRed(check));
    QCOMPARE(total(check), QStringLiteral("2 of 6 parcels scanned"));
    QCOMPARE(scanBox(check)->text(), QString());

    // Taking back needs a row.
    click(check, "UndoScan");
    // With no row selected, Undo only shows a message box and changes no count.
    QCOMPARE(desk.messages.texts(),
             QStringList{"Select the consignment whose last scan is to be taken back."});
    clickRow(check, 1);
    // Undo takes back the selected consignment's last scan: Beta Co drops to 0 of 1, loses its
    // green, and the total falls to 1 of 6.
    click(check, "UndoScan");
    QCOMPARE(rows(check).at(1), QStringLiteral("CN1002 Beta Co 0 of 1"));
    QVERIFY(!green(check, 1));
    QCOMPARE(total(check), QStringLiteral("1 of 6 parcels scanned"));
    // Two scans complete CN1003, so before the restart the counts are 1, 0 and 2, a total of 3.
    scan(check, "CN1003");
    scan(check, "CN1003");

    // A restart mid-collection: the count comes back from the file.
    desk.screens().closeIfOpen("CollectionCheck");
    check = openCheck(desk);
    QCOMPARE(rows(check), (QStringList{"CN1001 Acme Ltd 1 of 3", "CN1002 Beta Co 0 of 1",
                                       "CN1003 Gamma 2 of 2"}));
    QVERIFY(green(check, 2));
    QCOMPARE(total(check), QStringLiteral("3 of 6 parcels scanned"));
    // The scan file holds the day on its first line, then one line per kept scan, + for a scan and
    // - for an undo; the rejected scans were never written.
    QCOMPARE(desk.read("CollectionScans.txt"),
             QByteArray("2026-12-14\n+CN1001\n+CN1002\n-CN1002\n+CN1003\n+CN1003\n"));

    // Tomorrow is another collection.
    desk.screens().closeIfOpen("CollectionCheck");
    // On the next day the list is empty, since the history has nothing for it, and the previous
    // day's scan file no longer exists after the screen opens.
    desk.clock.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    check = openCheck(desk);
    QCOMPARE(rows(check), QStringList{});
    QCOMPARE(total(check), QStringLiteral("0 of 0 parcels scanned"));
    QVERIFY(!QFile::exists(desk.file("CollectionScans.txt")));
}

// With parcels not scanned the sheet says which and asks first: back, the scanned ones only,
// or all; with every parcel scanned it goes straight to the printer choice.
void TestCollection::sheetAsksAboutParcelsNotScanned()
{
    TestDesk desk;
    desk.nameTheCompany();
    desk.start();
    writeHistory(desk);
    CollectionCheck* check = openCheck(desk);
    scan(check, "CN1001");
    scan(check, "CN1001");
    scan(check, "CN1002");

    {
        // The watcher cancels the printer choice if it shows; answering Go Back must stop before
        // it, so it is shown 0 times.
        DialogWatcher printerChoice("selectprinter", [](QDialog* d) { click(d, "Cancel"); });
        desk.messages.chooseNext("Go Back");
        click(check, "PrintSheet");
        // Not scanned: one CN1001 parcel and both CN1003 parcels, 1 + 2 = 3. CN1002 is complete,
        // so it is not named.
        QCOMPARE(desk.messages.texts(),
                 QStringList{"3 parcels not scanned: CN1001 (2 of 3), CN1003 (0 of 2).\n\nPrint "
                             "the dispatch sheet with the scanned parcels only, with all of "
                             "them, or go back?"});
        QCOMPARE(desk.messages.shown().last().choices,
                 (QStringList{"Scanned Only", "All", "Go Back"}));
        QCOMPARE(printerChoice.shown(), 0);
    }

    QTemporaryDir out;
    // Each answer prints to its own PDF. The message answer and file name are queued, the printer
    // choice is answered with Save as PDF, and the PDF's text is returned.
    const auto sheet = [&](const QString& answer) {
        const QString pdf = out.filePath(answer + ".pdf");
        desk.messages.chooseNext(answer);
        desk.files.chooseNext(pdf);
        whenDialogShows("selectprinter", [](QDialog* d) { click(d, "SaveAsPdf"); });
        click(check, "PrintSheet");
        return pdftools::text(pdf);
    };
    // Scanned Only lists CN1001 and CN1002 and totals the scanned parcels, 2 + 1 = 3, not the
    // history's counts.
    const QString scanned = sheet("Scanned Only");
    QVERIFY(scanned.contains("Consignment No. CN1001"));
    QVERIFY(scanned.contains("Consignment No. CN1002"));
    QVERIFY(!scanned.contains("CN1003"));
    QVERIFY(scanned.contains("Total No Packages = 3"));
    // All lists every consignment of the day with its full 6 parcels.
    const QString all = sheet("All");
    QVERIFY(all.contains("Consignment No. CN1003"));
    QVERIFY(all.contains("Total No Packages = 6"));

    // These bring CN1001 to 3 of 3 and CN1003 to 2 of 2, so nothing is unscanned and no question
    // comes before the printer choice.
    scan(check, "CN1001");
    scan(check, "CN1003");
    scan(check, "CN1003");
    desk.messages.clear();
    DialogWatcher printerChoice("selectprinter", [](QDialog* d) { click(d, "Cancel"); });
    click(check, "PrintSheet");
    QCOMPARE(desk.messages.texts(), QStringList{});
    QCOMPARE(printerChoice.shown(), 1);
}

// A label printed with its barcode, read off the PDF by a barcode reader, and the text it
// gives typed into the scan box: that consignment is ticked.
void TestCollection::printedBarcodeTicksItsConsignment()
{
    // Without zbarimg on the path the test is skipped, unless CI is "true", where it fails
    // instead, so a CI run cannot pass by skipping.
    if (QStandardPaths::findExecutable("zbarimg").isEmpty()) {
        const char* why = "no zbarimg (package zbar-tools; scripts/setup.sh test installs it)";
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL(why);
        QSKIP(why);
    }
    TestDesk desk;
    desk.nameTheCompany();
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    type(quick, "del1", "Acme Ltd");
    type(quick, "NoItems", "2");
    type(quick, "grossWeight", "4");
    type(quick, "PackageType", "Box");
    // The consignment number typed here is the text the printed barcode must give back.
    type(quick, "ConNumber", "TAV-2026-000123");
    type(quick, "COD", "5.00");
    type(quick, "Invoice", "INV1");
    type(quick, "Combo2", "Red");
    click(quick, "FlexButton");
    // The list's label job, as "Print Labels." runs it: the job file and today's history.
    const QString job = desk.file("printlabels.txt");
    // Builds the label job file and today's history from the Flex grid the Flex button filled, so
    // the collection list has this one consignment.
    labeljob::runListJob(*desk.screens().ifOpen<Flex>()->grid()->gridModel(), job,
                         desk.file("history.txt"));
    const QString pdf = desk.file("label.pdf");
    {
        PdfSurface surface(pdf);
        const CompanyDetails sender{"Sender Ltd", "1 Road", "Town", "County", "AB1 2CD"};
        // The call is expected to return false; the inner scope ends the PDF surface before the
        // file is read back.
        QVERIFY(!printLabelStock(2, surface, job, sender, 1, true));
    }
    // Barcodes are read from page 1 only, and exactly one must come back, equal to the typed
    // consignment number.
    const QStringList read = pdftools::barcodes(pdf, 1);
    QCOMPARE(read, QStringList{"TAV-2026-000123"});

    CollectionCheck* check = openCheck(desk);
    QCOMPARE(rows(check), QStringList{"TAV-2026-000123 Acme Ltd 0 of 2"});
    // The decoded text is scanned as it came, so the printed barcode must match the list entry: 0
    // of 2 becomes 1 of 2.
    scan(check, read.first());
    QCOMPARE(rows(check), QStringList{"TAV-2026-000123 Acme Ltd 1 of 2"});
    QCOMPARE(total(check), QStringLiteral("1 of 2 parcels scanned"));
}

// A scan file that cannot be read or written is said in plain words, and a scan that could
// not be kept counts nothing.
void TestCollection::scansThatCannotBeKeptAreSaid()
{
    TestDesk desk;
    desk.nameTheCompany();
    desk.start();
    writeHistory(desk);
    // A folder where the file should be: neither read nor written.
    QVERIFY(QDir(desk.folder.path()).mkdir("CollectionScans.txt"));
    // Opening reports the unreadable file in one message box; QTRY_ allows it to come after the
    // screen shows.
    CollectionCheck* check = openCheck(desk);
    QTRY_COMPARE(desk.messages.texts().size(), 1);
    QVERIFY2(
        desk.messages.texts().first().startsWith("The scans kept so far today could not be read: "),
        qPrintable(desk.messages.texts().first()));
    desk.messages.clear();
    // The scan cannot be kept either, so its message names the file, and the counts stay at 0 of 3
    // and 0 of 6.
    scan(check, "CN1001");
    QCOMPARE(desk.messages.texts().size(), 1);
    QVERIFY2(desk.messages.texts().first().startsWith("The scan of CN1001 could not be kept in " +
                                                      desk.file("CollectionScans.txt")),
             qPrintable(desk.messages.texts().first()));
    QVERIFY(desk.messages.texts().first().endsWith(
        "It was not counted; scan it again once the file can be written."));
    QCOMPARE(rows(check).first(), QStringLiteral("CN1001 Acme Ltd 0 of 3"));
    QCOMPARE(total(check), QStringLiteral("0 of 6 parcels scanned"));
}

// On the shared database the list is this desk's consignments of today, those still waiting
// in its outbox included; another desk's are not collected here.
void TestCollection::sharedDatabaseListsThisDesksOwn()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    TestDesk desk;
    SharedSettings here = pg.newDatabase();
    here.desk = QStringLiteral("Front Desk");
    // Both desks share one fresh database and differ only in desk name.
    SharedSettings there = here;
    there.desk = QStringLiteral("Back Desk");
    QString error;
    // The shared settings are saved into the desk folder before start-up, so the program starts on
    // the shared database as Front Desk.
    QVERIFY2(here.save(desk.folder.path(), &error), qPrintable(error));
    desk.nameTheCompany();
    desk.start();
    const QLocale& locale = desk.screens().seams().locale;
    const QString today = locale.toString(QDate(2026, 12, 14), QLocale::ShortFormat);
    const QString yesterday = locale.toString(QDate(2026, 12, 13), QLocale::ShortFormat);
    // Front Desk writes through its outbox path; F-0 is from the day before, so it stays off the
    // list.
    const QString outbox = SharedHistory::outboxPath(desk.folder.path());
    SharedHistory(here, outbox)
        .append({consignment("F-1", "Front One", "2", today),
                 consignment("F-0", "Front Old", "1", yesterday)});
    // Back Desk writes into the same database through an outbox of its own, so B-1 is there but
    // belongs to another desk.
    SharedHistory(there, desk.file("elsewhere.txt"))
        .append({consignment("B-1", "Back One", "1", today)});
    // F-2 is written straight into the outbox file as a plain history, standing for a record still
    // waiting there; the list must show it too.
    FileHistory(outbox).append({consignment("F-2", "Front Two", "1", today)});

    CollectionCheck* check = openCheck(desk);
    QCOMPARE(rows(check), (QStringList{"F-1 Front One 0 of 2", "F-2 Front Two 0 of 1"}));
    scan(check, "B-1");
    QCOMPARE(said(check), QStringLiteral("B-1 is not on today's list. Nothing was counted."));
    // A scan that is not on the list is reported on the screen only; no message box appears.
    QCOMPARE(desk.messages.texts(), QStringList{});
}

QTEST_MAIN(TestCollection)
#include "test_collection.moc"
